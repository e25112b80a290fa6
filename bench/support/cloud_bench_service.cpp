/*
 * Runs the tarvo-cloud executable as a child process and talks to it over one blocking HTTP/1.1
 * connection. CloudUnderTest::start() prepares a database with user-add and product-add runs, then
 * starts the server on port 0 and reads the chosen port from its output. startAndLogIn() wraps
 * that start with a BlockingHttp login. BlockingHttp keeps its socket and a buffer of received
 * bytes between calls, reconnects whenever the socket is not connected, and drops both after a
 * timeout. The CloudUnderTest destructor stops the server.
 */
#include "cloud_bench_service.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>

namespace cloud_bench {

QString cloudExecutable() {
    const QString chosen = qEnvironmentVariable("TARVO_BENCH_CLOUD");
    // TARVO_CLOUD_EXE is fixed at build time; a non-empty environment variable takes its place.
    return chosen.isEmpty() ? QStringLiteral(TARVO_CLOUD_EXE) : chosen;
}

BlockingHttp::BlockingHttp(quint16 port) : m_port(port) {
    // With no proxy, a proxy setting of the application or environment cannot divert the local
    // connection.
    m_socket.setProxy(QNetworkProxy::NoProxy);
}

std::optional<std::pair<int, QByteArray>>
BlockingHttp::exchange(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                       const QByteArray& token, const Headers& headers) {
    // A connection closed by the server or aborted after a timeout is reopened here. The buffer is
    // emptied because bytes from the old connection answer no request on the new one.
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
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // Every request carries a Content-Length, even for an empty body, so the server can find where
    // it ends on the kept-alive connection.
    request +=
        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n\r\n" + body;
    m_socket.write(request);
    while (true) {
        // The buffer is checked before any wait, because an earlier read may already hold this
        // whole reply.
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = m_buffer.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // The head is lowercased so the header matches in any case; 15 is the length of
            // "content-length:". A reply without the header has an empty body. For example,
            // "content-length: 42\r" gives 42 after trimming.
            const qsizetype length =
                at < 0 ? 0
                       : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (m_buffer.size() >= headEnd + 4 + length) {
                // The three status digits follow "HTTP/1.1 ", which is 9 bytes long.
                const int status = m_buffer.mid(9, 3).toInt();
                QByteArray replyBody = m_buffer.mid(headEnd + 4, length);
                // Only this reply is taken off; any bytes after it stay for the next exchange.
                m_buffer.remove(0, headEnd + 4 + length);
                // The next exchange finds the socket disconnected and opens a new connection.
                if (head.contains("connection: close"))
                    m_socket.disconnectFromHost();
                return std::make_pair(status, replyBody);
            }
        }
        if (!m_socket.waitForReadyRead(waitMs)) {
            // Whatever comes later on this connection answers this request: the next one
            // starts on a new connection, as a client that gave up does.
            m_socket.abort();
            m_buffer.clear();
            return std::nullopt;
        }
        m_buffer += m_socket.readAll();
    }
}

QByteArray BlockingHttp::login(const QByteArray& email, const QByteArray& password) {
    const auto reply =
        exchange("POST", "/api/v1/login",
                 QJsonDocument(QJsonObject{{"email", QString::fromUtf8(email)},
                                           {"password", QString::fromUtf8(password)}})
                     .toJson(QJsonDocument::Compact));
    if (!reply || reply->first != 200)
        return {};
    // A 200 reply without data.token also gives an empty token, because missing JSON keys convert
    // to empty values.
    return QJsonDocument::fromJson(reply->second)
        .object()["data"]
        .toObject()["token"]
        .toString()
        .toLatin1();
}

bool CloudUnderTest::start(const QStringList& options, const QByteArray& productsJson) {
    const QString db = m_dir.filePath(QStringLiteral("cloud.db"));
    QProcess add;
    add.start(cloudExecutable(), {"--db", db, "user-add", "--email", email, "--name", "Kasir",
                                  "--level", "2", "--store", "Toko"});
    // user-add reads the password from standard input; closing the channel ends that input before
    // the wait.
    add.write(QByteArray(password) + '\n');
    add.closeWriteChannel();
    if (!add.waitForFinished(waitMs) || add.exitCode() != 0)
        return false;
    QFile products(m_dir.filePath(QStringLiteral("products.json")));
    if (!products.open(QIODevice::WriteOnly) || products.write(productsJson) < 0)
        return false;
    products.close();
    QProcess addProducts;
    addProducts.start(cloudExecutable(), {"--db", db, "product-add", "--store", "Toko", "--json",
                                          products.fileName()});
    if (!addProducts.waitForFinished(waitMs) || addProducts.exitCode() != 0)
        return false;

    // The server's errors pass through to the benchmark's stderr, while standard output stays
    // readable for the listening line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server runs without TARVO_CLOUD_FAST_HASH even when the caller's environment sets it,
    // and with the http info logging category turned off.
    environment.remove(QStringLiteral("TARVO_CLOUD_FAST_HASH"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("tarvo.cloud.http.info=false"));
    m_process.setProcessEnvironment(environment);
    m_process.start(cloudExecutable(), QStringList{"--db", db, "--port", "0"} + options);
    // Port 0 lets the server choose a free port, which it announces on a line with this prefix. If
    // no such line arrives before a wait times out, the start fails.
    while (m_process.waitForReadyRead(waitMs)) {
        const QByteArray line = m_process.readLine().trimmed();
        const QByteArray prefix = "tarvo-cloud listening on http://127.0.0.1:";
        if (line.startsWith(prefix)) {
            m_port = static_cast<quint16>(line.sliced(prefix.size()).toUInt());
            // A port text that does not parse gives 0 and counts as a failed start.
            return m_port != 0;
        }
    }
    return false;
}

LoggedInTill startAndLogIn(CloudUnderTest& cloud, const QStringList& options,
                           const QByteArray& productsJson) {
    LoggedInTill till;
    if (!cloud.start(options, productsJson)) {
        till.error = "tarvo-cloud did not start";
        return till;
    }
    till.http = std::make_unique<BlockingHttp>(cloud.port());
    till.token = till.http->login(CloudUnderTest::email, CloudUnderTest::password);
    if (till.token.isEmpty())
        till.error = "the till could not log in";
    return till;
}

// terminate asks the server to stop, and a kill follows after 10 s; the last wait collects the
// ended process.
CloudUnderTest::~CloudUnderTest() {
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

} // namespace cloud_bench
