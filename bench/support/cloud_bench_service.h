#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

// The tarvo-cloud benchmarks' side of the wire: the service as its own process and a blocking
// HTTP/1.1 client. TARVO_BENCH_CLOUD=/path/to/tarvo-cloud measures another build.
namespace cloud_bench {

constexpr int waitMs = 60000;

QString cloudExecutable();

// One kept-alive HTTP/1.1 connection used with blocking calls, so that it works on any thread.
class BlockingHttp final {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit BlockingHttp(quint16 port);

    // The reply's status and body; nothing when the exchange failed.
    std::optional<std::pair<int, QByteArray>>
    exchange(const QByteArray& method, const QByteArray& path, const QByteArray& body,
             const QByteArray& token = {}, const Headers& headers = {});
    // Logs in and returns the bearer token; empty when the login failed.
    QByteArray login(const QByteArray& email, const QByteArray& password);

private:
    quint16 m_port;
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// The service in a temporary folder with the production password cost: one store "Toko" with
// the cashier kasir@toko.test (password "rahasia-kasir") and the products of `productsJson`
// (product-add's format).
class CloudUnderTest final {
public:
    static constexpr const char* email = "kasir@toko.test";
    static constexpr const char* password = "rahasia-kasir";

    bool start(const QStringList& options, const QByteArray& productsJson);
    ~CloudUnderTest();
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A till logged in to a service just started: its connection and token, or why there is none.
struct LoggedInTill {
    std::unique_ptr<BlockingHttp> http;
    QByteArray token;
    const char* error = nullptr;
};
LoggedInTill startAndLogIn(CloudUnderTest& cloud, const QStringList& options,
                           const QByteArray& productsJson);

} // namespace cloud_bench
