// What a hostile or careless client can cost the running service: memory, connections and
// time. The service runs as its own process, with small limits set on its command line so that
// every deadline passes within seconds.

#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "raw_http_connection.h"

#include <QFile>
#include <QNetworkProxy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QByteArray loginHead = QByteArrayLiteral("POST /api/v1/login HTTP/1.1\r\n"
                                               "Host: 127.0.0.1\r\n"
                                               "Content-Type: application/json\r\n");

// Resident memory of a process in bytes, from /proc; the peak with `peak`.
qint64 residentBytes(qint64 processId, bool peak = false) {
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray field = peak ? QByteArrayLiteral("VmHWM:") : QByteArrayLiteral("VmRSS:");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.sliced(field.size()).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

QList<int> statusesUntilClosed(RawHttpConnection& connection) {
    QList<int> statuses;
    while (const auto reply = connection.nextReply(30000))
        statuses.append(reply->status);
    return statuses;
}

} // namespace

class TestCloudConnectionLimits final : public QObject {
    Q_OBJECT

private slots:
    void hostileConnectionsStayWithinMemoryBound();
    void deadlinesCloseConnections_data();
    void deadlinesCloseConnections();
    void tricklingClientsAreDropped();
    void connectionClosesAfterReplyWhenAsked_data();
    void connectionClosesAfterReplyWhenAsked();
    void connectionLimitsRefuseWith503();

private:
    quint16 startServer(CloudServerProcess& server, const QStringList& arguments);
};

quint16 TestCloudConnectionLimits::startServer(CloudServerProcess& server,
                                               const QStringList& arguments) {
    if (!server.start(arguments)) {
        qWarning("%s", qPrintable(server.errorString()));
        return 0;
    }
    return static_cast<quint16>(server.origin().port());
}

void TestCloudConnectionLimits::hostileConnectionsStayWithinMemoryBound() {
    // The per-address limit is lifted so that the total limit (its default) is what holds, as
    // it would against clients from many addresses.
    CloudServerProcess server;
    const quint16 port =
        startServer(server, {QStringLiteral("--max-connections-per-address"), "1000"});
    QVERIFY(port != 0);
    const qint64 before = residentBytes(server.processId());
    QVERIFY(before > 0);

    // A thousand clients announce a 1 MiB login body...
    constexpr int clients = 1000;
    const qint64 bodyBytes = 1024 * 1024;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < clients; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->setProxy(QNetworkProxy::NoProxy);
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write(loginHead + "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n\r\n");
        sockets.push_back(std::move(socket));
    }
    const auto open = [&] {
        return std::count_if(sockets.cbegin(), sockets.cend(), [](const auto& socket) {
            return socket->state() != QAbstractSocket::UnconnectedState;
        });
    };
    QTest::qWait(2000);

    // ...and those still connected send all of it but its last byte, so that the service
    // holds an unfinished body for each (at most 200 of them, to keep this test's own memory
    // in bounds when a service accepts them all).
    const QByteArray almostAll(bodyBytes - 1, ' ');
    int sending = 0;
    for (const auto& socket : sockets) {
        if (socket->state() == QAbstractSocket::ConnectedState && sending < 200) {
            socket->write(almostAll);
            ++sending;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.cbegin(), sockets.cend(),
                                         [](const auto& socket) {
                                             return socket->bytesToWrite() == 0 ||
                                                    socket->state() !=
                                                        QAbstractSocket::ConnectedState;
                                         }),
                             60000);
    QTest::qWait(2000);

    const qint64 after = residentBytes(server.processId());
    const qint64 peak = residentBytes(server.processId(), true);
    qInfo("%d connections opened, %lld still open, %d sent 1 MiB - 1 byte: service memory "
          "%.1f MiB before, %.1f MiB after, peak %.1f MiB",
          clients, static_cast<long long>(open()), sending, before / 1048576.0, after / 1048576.0,
          peak / 1048576.0);
    // AddressSanitizer's shadow memory and quarantine roughly double what a process holds; the
    // bound there still catches buffers that grow with every connection.
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 kBound = 600LL * 1000 * 1000;
#else
    constexpr qint64 kBound = 200LL * 1000 * 1000;
#endif
    QVERIFY2(peak < kBound, qPrintable(QString::number(peak)));
    QVERIFY(server.isRunning());

    // The service is still there for a well-behaved client once the hostile ones are gone.
    sockets.clear();
    const auto answered = [port] {
        RawHttpConnection client(port);
        client.send(RawHttpConnection::request("GET", "/api/v1/me"));
        const auto reply = client.nextReply(5000);
        return reply && reply->status == 401;
    };
    // The service notices the hostile clients leave as it gets to them; on a loaded machine
    // that can take a while.
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 90000);
}

void TestCloudConnectionLimits::deadlinesCloseConnections_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("statuses");
    QTest::newRow("silent connection") << QByteArray() << QList<int>{};
    QTest::newRow("idle after a reply")
        << RawHttpConnection::request("GET", "/api/v1/me") << QList<int>{401};
    QTest::newRow("half a head") << QByteArray(loginHead) << QList<int>{408};
    QTest::newRow("half a body") << loginHead + "Content-Length: 100\r\n\r\n{\"email\":"
                                 << QList<int>{408};
    QTest::newRow("announced length of 10^12")
        << loginHead + "Content-Length: 1000000000000\r\n\r\n{" << QList<int>{413};
    // The start of a TLS ClientHello.
    QTest::newRow("TLS handshake on the plain port")
        << QByteArray::fromHex("16030100c4010000c00303") + QByteArray(180, '\x01')
        << QList<int>{400};
}

void TestCloudConnectionLimits::deadlinesCloseConnections() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, statuses);
    CloudServerProcess server;
    const quint16 port = startServer(
        server, {"--header-timeout", "1", "--body-timeout", "2", "--idle-timeout", "2"});
    QVERIFY(port != 0);

    RawHttpConnection connection(port);
    QVERIFY(connection.waitForConnected());
    connection.send(bytes);
    QCOMPARE(statusesUntilClosed(connection), statuses);
    QVERIFY(connection.waitForClosed());
}

void TestCloudConnectionLimits::tricklingClientsAreDropped() {
    CloudServerProcess server;
    const quint16 port = startServer(server, {"--header-timeout", "2", "--max-connections", "600",
                                              "--max-connections-per-address", "600"});
    QVERIFY(port != 0);

    // 500 clients each send their request a byte at a time, a byte every 200 ms: never idle,
    // never done. The header deadline ends each one.
    const QByteArray request = RawHttpConnection::request("GET", "/api/v1/me");
    std::vector<std::unique_ptr<RawHttpConnection>> clients;
    for (int i = 0; i < 500; ++i)
        clients.push_back(std::make_unique<RawHttpConnection>(port));
    for (const auto& client : clients)
        QVERIFY(client->waitForConnected());
    qsizetype sent = 0;
    QTimer trickle;
    connect(&trickle, &QTimer::timeout, this, [&] {
        for (const auto& client : clients) {
            if (client->isOpen())
                client->send(request.mid(sent % request.size(), 1));
        }
        ++sent;
    });
    trickle.start(200);

    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(clients.cbegin(), clients.cend(),
                                          [](const auto& client) { return client->isOpen(); }),
                             60000);
    trickle.stop();
    QVERIFY(sent < request.size()); // none of them got its request through
    for (const auto& client : clients) {
        const auto reply = client->nextReply(1000);
        if (reply) // a reset may swallow the reply of a client that is still sending
            QCOMPARE(reply->status, 408);
    }
}

void TestCloudConnectionLimits::connectionClosesAfterReplyWhenAsked_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::addColumn<bool>("keptOpen");
    QTest::newRow("HTTP/1.1") << QByteArray("HTTP/1.1") << QList<QByteArray>{} << true;
    QTest::newRow("HTTP/1.1, Connection: close")
        << QByteArray("HTTP/1.1") << QList<QByteArray>{"Connection: close"} << false;
    QTest::newRow("HTTP/1.1, Connection: Keep-Alive, Close")
        << QByteArray("HTTP/1.1") << QList<QByteArray>{"Connection: Keep-Alive, Close"} << false;
    QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0") << QList<QByteArray>{} << false;
    QTest::newRow("HTTP/1.0, Connection: keep-alive")
        << QByteArray("HTTP/1.0") << QList<QByteArray>{"Connection: keep-alive"} << true;
}

void TestCloudConnectionLimits::connectionClosesAfterReplyWhenAsked() {
    QFETCH(QByteArray, version);
    QFETCH(QList<QByteArray>, fields);
    QFETCH(bool, keptOpen);
    CloudServerProcess server;
    const quint16 port = startServer(server, {});
    QVERIFY(port != 0);

    RawHttpConnection connection(port);
    QVERIFY(connection.waitForConnected());
    const QByteArray request = RawHttpConnection::request("GET", "/api/v1/me", fields, {}, version);
    connection.send(request);
    const auto reply = connection.nextReply();
    QVERIFY(reply);
    QCOMPARE(reply->status, 401);
    QCOMPARE(reply->header("connection"), keptOpen ? QByteArray("keep-alive") : "close");

    if (!keptOpen) {
        QVERIFY(connection.waitForClosed());
        return;
    }
    // Kept open: the next request on the same connection is answered too.
    QTest::qWait(200);
    QVERIFY(connection.isOpen());
    connection.send(request);
    const auto second = connection.nextReply();
    QVERIFY(second);
    QCOMPARE(second->status, 401);
}

void TestCloudConnectionLimits::connectionLimitsRefuseWith503() {
    CloudServerProcess server;
    const quint16 port =
        startServer(server, {"--max-connections", "3", "--max-connections-per-address", "2"});
    QVERIFY(port != 0);
    const auto connectFrom = [port](const char* address) {
        auto connection = std::make_unique<RawHttpConnection>(port, QHostAddress(address));
        return connection;
    };
    const auto answers = [](RawHttpConnection& connection) {
        connection.send(RawHttpConnection::request("GET", "/api/v1/me"));
        const auto reply = connection.nextReply();
        return reply ? reply->status : 0;
    };
    const auto refused = [](RawHttpConnection& connection) {
        const auto reply = connection.nextReply();
        return reply && reply->status == 503 &&
               reply->json().value("message").toString() ==
                   QStringLiteral("Server sedang sibuk, coba lagi nanti") &&
               connection.waitForClosed();
    };

    auto first = connectFrom("127.0.0.1");
    auto second = connectFrom("127.0.0.1");
    QCOMPARE(answers(*first), 401);
    QCOMPARE(answers(*second), 401);
    // A third from the same address is one too many for it...
    auto third = connectFrom("127.0.0.1");
    QVERIFY(refused(*third));
    // ...another address may still connect, until the total is reached.
    auto other = connectFrom("127.0.0.2");
    QCOMPARE(answers(*other), 401);
    auto oneTooMany = connectFrom("127.0.0.3");
    QVERIFY(refused(*oneTooMany));

    // A closed connection frees its place.
    first.reset();
    QTest::qWait(500);
    auto again = connectFrom("127.0.0.1");
    QCOMPARE(answers(*again), 401);
}

TARVO_CLOUD_TEST_MAIN(TestCloudConnectionLimits)
#include "tst_cloud_connection_limits.moc"
