// tarvo-cloud under a login flood: how long a logged-in till waits for calculate-payment while
// 20 clients send wrong passwords for random e-mails as fast as the service answers them. The
// service runs as its own process with its production password cost (Argon2id interactive).
//
//   TARVO_BENCH_CLOUD=/path/to/tarvo-cloud   measure another build of the service

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int flooders = 20;
constexpr int waitMs = 60000;

QString cloudExecutable() {
    const QString chosen = qEnvironmentVariable("TARVO_BENCH_CLOUD");
    return chosen.isEmpty() ? QStringLiteral(TARVO_CLOUD_EXE) : chosen;
}

// One kept-alive HTTP/1.1 connection used with blocking calls, so that it works on any thread.
class BlockingHttp final {
public:
    explicit BlockingHttp(quint16 port) : m_port(port) {
        m_socket.setProxy(QNetworkProxy::NoProxy);
    }

    // The reply's status and body; nothing when the exchange failed.
    std::optional<std::pair<int, QByteArray>> exchange(const QByteArray& method,
                                                       const QByteArray& path,
                                                       const QByteArray& body,
                                                       const QByteArray& token = {}) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_socket.abort();
            m_buffer.clear();
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (!m_socket.waitForConnected(waitMs))
                return std::nullopt;
        }
        QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!token.isEmpty())
            request += "Authorization: Bearer " + token + "\r\n";
        request +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\n\r\n" + body;
        m_socket.write(request);
        while (true) {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                const QByteArray head = m_buffer.left(headEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length = at < 0
                                             ? 0
                                             : head.mid(at + 15, head.indexOf('\r', at) - at - 15)
                                                   .trimmed()
                                                   .toLongLong();
                if (m_buffer.size() >= headEnd + 4 + length) {
                    const int status = m_buffer.mid(9, 3).toInt();
                    QByteArray replyBody = m_buffer.mid(headEnd + 4, length);
                    m_buffer.remove(0, headEnd + 4 + length);
                    if (head.contains("connection: close"))
                        m_socket.disconnectFromHost();
                    return std::make_pair(status, replyBody);
                }
            }
            if (!m_socket.waitForReadyRead(waitMs))
                return std::nullopt;
            m_buffer += m_socket.readAll();
        }
    }

private:
    quint16 m_port;
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// The service in a temporary folder: one store with one product and one cashier account.
class CloudUnderTest final {
public:
    bool start(const QStringList& options) {
        const QString db = m_dir.filePath(QStringLiteral("cloud.db"));
        QProcess add;
        add.start(cloudExecutable(), {"--db", db, "user-add", "--email", "kasir@toko.test",
                                      "--name", "Kasir", "--level", "2", "--store", "Toko"});
        add.write("rahasia-kasir\n");
        add.closeWriteChannel();
        if (!add.waitForFinished(waitMs) || add.exitCode() != 0)
            return false;
        QFile products(m_dir.filePath(QStringLiteral("products.json")));
        if (!products.open(QIODevice::WriteOnly) ||
            products.write(R"([{"id_produk":1,"id_kategori":1,"nama_produk":"Gula",)"
                           R"("harga_jual":15000}])") < 0)
            return false;
        products.close();
        QProcess addProducts;
        addProducts.start(cloudExecutable(), {"--db", db, "product-add", "--store", "Toko",
                                              "--json", products.fileName()});
        if (!addProducts.waitForFinished(waitMs) || addProducts.exitCode() != 0)
            return false;

        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TARVO_CLOUD_FAST_HASH"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("tarvo.cloud.http.info=false"));
        m_process.setProcessEnvironment(environment);
        m_process.start(cloudExecutable(), QStringList{"--db", db, "--port", "0"} + options);
        while (m_process.waitForReadyRead(waitMs)) {
            const QByteArray line = m_process.readLine().trimmed();
            const QByteArray prefix = "tarvo-cloud listening on http://127.0.0.1:";
            if (line.startsWith(prefix)) {
                m_port = static_cast<quint16>(line.sliced(prefix.size()).toUInt());
                return m_port != 0;
            }
        }
        return false;
    }
    ~CloudUnderTest() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// Arg 0: the service as started by default. Arg 1: the per-address limit on failed logins
// lifted, so that every flood request costs a password check.
void BM_CalculatePaymentUnderLoginFlood(benchmark::State& state) {
    CloudUnderTest cloud;
    const QStringList options = state.range(0) == 1
                                    ? QStringList{"--max-failed-logins-per-address", "1000000"}
                                    : QStringList{};
    if (!cloud.start(options)) {
        state.SkipWithError("tarvo-cloud did not start");
        return;
    }
    BlockingHttp till(cloud.port());
    const auto login = till.exchange("POST", "/api/v1/login",
                                     R"({"email":"kasir@toko.test","password":"rahasia-kasir"})");
    if (!login || login->first != 200) {
        state.SkipWithError("the till could not log in");
        return;
    }
    const QByteArray token = QJsonDocument::fromJson(login->second)
                                 .object()["data"]
                                 .toObject()["token"]
                                 .toString()
                                 .toLatin1();
    const QByteArray cart =
        R"({"diskon":0,"diterima":20000,"items":[{"id_produk":1,"jumlah":1,"harga_jual":15000}]})";

    std::atomic<bool> stop = false;
    std::atomic<long> floodReplies = 0;
    std::atomic<long> floodChecked = 0;
    std::vector<std::thread> flood;
    for (int i = 0; i < flooders; ++i) {
        flood.emplace_back([&, i] {
            BlockingHttp client(cloud.port());
            std::mt19937_64 random(static_cast<unsigned>(i));
            while (!stop) {
                const QByteArray body = R"({"email":"tamu)" + QByteArray::number(random()) +
                                        R"(@toko.test","password":"salah"})";
                const auto reply = client.exchange("POST", "/api/v1/login", body);
                if (!reply)
                    continue;
                ++floodReplies;
                if (reply->first == 401)
                    ++floodChecked;
            }
        });
    }
    // The flood is under way, and with the default limits the address has used up its
    // failed logins: what follows is the steady state an attack settles into.
    std::this_thread::sleep_for(std::chrono::seconds(5));

    std::vector<double> latenciesMs;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const auto reply = till.exchange("POST", "/api/v1/sync/calculate-payment", cart, token);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (!reply || reply->first != 200) {
            state.SkipWithError("calculate-payment failed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        latenciesMs.push_back(ms);
    }
    stop = true;
    for (std::thread& thread : flood)
        thread.join();

    if (latenciesMs.empty())
        return;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const auto percentile = [&](double p) {
        return latenciesMs.at(
            std::min(latenciesMs.size() - 1, static_cast<std::size_t>(p * latenciesMs.size())));
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = latenciesMs.back();
    state.counters["flood_replies"] = static_cast<double>(floodReplies);
    state.counters["flood_checked"] = static_cast<double>(floodChecked);
}

} // namespace

BENCHMARK(BM_CalculatePaymentUnderLoginFlood)
    ->Arg(0)
    ->Arg(1)
    // By time, not by count: a service that makes the till wait seconds still finishes.
    ->MinTime(5.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
