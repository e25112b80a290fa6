// tarvo-cloud as a provider runs it: --help and --version, the health check, the access log
// and stopping on SIGTERM without cutting off the requests under way.

#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "http_test_client.h"
#include "raw_http_connection.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/types.h>

namespace {

const QString demoPassword = QStringLiteral("demo-rahasia-123");

// The service as its own process with standard output and standard error kept apart, so a
// test can read the access log and the lines the service prints while it stops.
class ServiceProcess final {
public:
    ~ServiceProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool start(const QStringList& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVO_CLOUD_FAST_HASH"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TARVO_DEMO_PASSWORD"), demoPassword);
        m_process.setProcessEnvironment(environment);
        m_process.start(CloudServerProcess::executablePath(),
                        QStringList{QStringLiteral("--db"), m_database, QStringLiteral("--port"),
                                    QStringLiteral("0"), QStringLiteral("--demo")} +
                            extra);
        const QByteArray line = waitForLine("tarvo-cloud listening on ");
        if (line.isEmpty())
            return false;
        m_port =
            static_cast<quint16>(QUrl(QString::fromUtf8(line.trimmed().split(' ').last())).port());
        return m_port != 0;
    }

    // Waits for a line of standard output that starts with `prefix`; empty when none came.
    QByteArray waitForLine(const QByteArray& prefix, int timeoutMs = 10000) {
        QByteArray found;
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                while (m_process.canReadLine()) {
                    const QByteArray line = m_process.readLine();
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return found;
    }

    bool signal(int number) {
        return ::kill(static_cast<pid_t>(m_process.processId()), number) == 0;
    }
    // The event loop of the waits above may already have seen the end, and waitForFinished
    // answers false for a process that has ended.
    bool waitForExit() {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(15000);
    }
    int exitCode() const {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QByteArray standardError() { return m_process.readAllStandardError(); }

    quint16 port() const { return m_port; }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_database = cloud_test_database::create(m_dir.path());
    QProcess m_process;
    quint16 m_port = 0;
};

QList<QJsonObject> jsonLines(const QByteArray& text) {
    QList<QJsonObject> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        lines.append(document.isObject() ? document.object()
                                         : QJsonObject{{"unparsed", QString::fromUtf8(line)}});
    }
    return lines;
}

QByteArray loginRequestBody() {
    return HttpTestClient::loginBody(QStringLiteral("demo@tarvo.local"), demoPassword);
}

} // namespace

class TestCloudOperations final : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoDatabase_data();
    void helpAndVersionNeedNoDatabase();
    void healthAnswersWithoutSession();
    void accessLogHasOneJsonLinePerRequestAndNoSecrets();
    void accessLogHasRefusedRequests();
    void accessLogGoesToStandardErrorByDefault();
    void unwritableAccessLogStopsTheStart();
    void terminationFinishesRequestsUnderWay();
    void secondTerminationStopsAtOnce();
};

void TestCloudOperations::helpAndVersionNeedNoDatabase_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("--help") << "--help"
                            << R"(Usage: .*--db <file>.*--tls-cert <file>.*--tls-key <file>.*)"
                               R"(--access-log <file>.*user-add)";
    QTest::newRow("-h") << "-h"
                        << R"(Usage: .*--access-log <file>)";
    QTest::newRow("--version") << "--version"
                               << R"(^tarvo-cloud \d+\.\d+\.\d+\n$)";
}

void TestCloudOperations::helpAndVersionNeedNoDatabase() {
    QFETCH(QString, option);
    QFETCH(QString, pattern);
    const CloudServerProcess::Run result = CloudServerProcess::runToEnd({option});
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
                 .match(result.out)
                 .hasMatch(),
             qPrintable(result.out));
    QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
}

void TestCloudOperations::healthAnswersWithoutSession() {
    ServiceProcess service;
    QVERIFY(service.start());
    HttpTestClient client;
    client.setOrigin(service.origin());
    const HttpTestClient::Reply reply = client.send("GET", QStringLiteral("/health"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, (QJsonObject{{"status", "ok"}}));
    // Only GET: anything else is the usual refusal.
    QCOMPARE(client.send("POST", QStringLiteral("/health"), "{}").status, 404);
}

void TestCloudOperations::accessLogHasOneJsonLinePerRequestAndNoSecrets() {
    ServiceProcess service;
    const QString logFile = service.path(QStringLiteral("access.log"));
    QVERIFY(service.start({QStringLiteral("--access-log"), logFile}));

    HttpTestClient client;
    client.setOrigin(service.origin());
    const QString token = client.loginToken(QStringLiteral("demo@tarvo.local"), demoPassword);
    QVERIFY(!token.isEmpty());
    QCOMPARE(client
                 .send("GET", QStringLiteral("/api/v1/me?token=query-rahasia"), {},
                       HttpTestClient::bearer(token))
                 .status,
             200);
    QCOMPARE(client.send("GET", QStringLiteral("/api/v1/me"), {}, "Bearer salah-token-xyz").status,
             401);
    QCOMPARE(client.send("GET", QStringLiteral("/tidak-ada")).status, 404);

    QVERIFY(service.signal(SIGTERM));
    QVERIFY(service.waitForExit());
    QCOMPARE(service.exitCode(), 0);

    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QList<QJsonObject> lines = jsonLines(text);
    QCOMPARE(lines.size(), 4);
    const QList<std::pair<QString, int>> expected{
        {"/api/v1/login", 200}, {"/api/v1/me", 200}, {"/api/v1/me", 401}, {"/tidak-ada", 404}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject& line = lines.at(i);
        QCOMPARE(line.value("path").toString(), expected.at(i).first);
        QCOMPARE(line.value("status").toInt(), expected.at(i).second);
        QCOMPARE(line.value("method").toString(), i == 0 ? QStringLiteral("POST") : "GET");
        QCOMPARE(line.value("client").toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(QDateTime::fromString(line.value("time").toString(), Qt::ISODateWithMs).isValid());
        QVERIFY(line.value("duration_ms").isDouble() && line.value("duration_ms").toDouble() >= 0);
        QVERIFY(line.value("bytes").toInt() > 0);
    }
    // Neither the password, the tokens, the query nor any header reaches the log.
    for (const QByteArray& secret :
         {demoPassword.toUtf8(), token.toUtf8(), QByteArray("salah-token-xyz"),
          QByteArray("query-rahasia"), QByteArray("Bearer"), QByteArray("Authorization")})
        QVERIFY2(!text.contains(secret), secret.constData());
}

void TestCloudOperations::accessLogHasRefusedRequests() {
    ServiceProcess service;
    const QString logFile = service.path(QStringLiteral("access.log"));
    QVERIFY(service.start({QStringLiteral("--access-log"), logFile}));

    // Refused by the connection before any handler: a body over the limit, a head too large.
    RawHttpConnection tooLarge(service.port());
    QVERIFY(tooLarge.waitForConnected());
    tooLarge.send(RawHttpConnection::request(
        "POST", "/api/v1/login",
        {"Content-Type: application/json", "Expect: 100-continue", "Content-Length: 5000000"}));
    QCOMPARE(tooLarge.nextReply()->status, 413);
    RawHttpConnection hugeHead(service.port());
    QVERIFY(hugeHead.waitForConnected());
    hugeHead.send(
        RawHttpConnection::request("GET", "/health", {"X-Filler: " + QByteArray(20 * 1024, 'a')}));
    QCOMPARE(hugeHead.nextReply()->status, 431);

    QVERIFY(service.signal(SIGTERM));
    QVERIFY(service.waitForExit());
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QJsonObject> lines = jsonLines(file.readAll());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).value("status").toInt(), 413);
    QCOMPARE(lines.at(1).value("status").toInt(), 431);
    for (const QJsonObject& line : lines) {
        QCOMPARE(line.value("method").toString(), QStringLiteral("-"));
        QCOMPARE(line.value("client").toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(line.value("bytes").toInt() > 0);
    }
}

void TestCloudOperations::accessLogGoesToStandardErrorByDefault() {
    ServiceProcess service;
    QVERIFY(service.start());
    HttpTestClient client;
    client.setOrigin(service.origin());
    QCOMPARE(client.send("GET", QStringLiteral("/health")).status, 200);
    QVERIFY(service.signal(SIGTERM));
    QVERIFY(service.waitForExit());
    bool found = false;
    for (const QJsonObject& line : jsonLines(service.standardError()))
        found = found || (line.value("path") == QStringLiteral("/health") &&
                          line.value("status").toInt() == 200);
    QVERIFY(found);
}

void TestCloudOperations::unwritableAccessLogStopsTheStart() {
    QTemporaryDir dir;
    const CloudServerProcess::Run result = CloudServerProcess::runToEnd(
        {QStringLiteral("--db"), cloud_test_database::create(dir.path()), QStringLiteral("--port"),
         QStringLiteral("0"), QStringLiteral("--access-log"),
         dir.filePath(QStringLiteral("no/such/folder/access.log"))});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("cannot open the access log")),
             qPrintable(result.err));
    QVERIFY(!result.out.contains(QStringLiteral("listening")));
}

void TestCloudOperations::terminationFinishesRequestsUnderWay() {
    ServiceProcess service;
    QVERIFY(service.start());

    // A kept-alive connection that has finished a request: closed at the stop.
    RawHttpConnection idle(service.port());
    QVERIFY(idle.waitForConnected());
    idle.send(RawHttpConnection::request("GET", "/health"));
    QCOMPARE(idle.nextReply()->status, 200);

    // A login whose head the service has read (it asked for the body) when the stop comes.
    const QByteArray body = loginRequestBody();
    RawHttpConnection busy(service.port());
    QVERIFY(busy.waitForConnected());
    busy.send(RawHttpConnection::request("POST", "/api/v1/login",
                                         {"Content-Type: application/json", "Expect: 100-continue",
                                          "Content-Length: " + QByteArray::number(body.size())}));
    const auto goAhead = busy.nextReply();
    QVERIFY(goAhead.has_value());
    QCOMPARE(goAhead->status, 100);

    QVERIFY(service.signal(SIGTERM));
    QVERIFY(!service.waitForLine("tarvo-cloud stopping").isEmpty());
    QVERIFY(idle.waitForClosed(5000));

    // No new connections are taken while the last requests finish.
    RawHttpConnection late(service.port());
    QVERIFY(!late.waitForConnected(2000) || late.waitForClosed(5000));

    // The login under way still gets its whole answer, then the service ends normally.
    busy.socket().write(body);
    const auto reply = busy.nextReply();
    QVERIFY(reply.has_value());
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->json().value("status").toString(), QStringLiteral("success"));
    QCOMPARE(reply->header("connection"), QByteArray("close"));
    QVERIFY(service.waitForExit());
    QCOMPARE(service.exitCode(), 0);
}

void TestCloudOperations::secondTerminationStopsAtOnce() {
    ServiceProcess service;
    QVERIFY(service.start());
    // A client that never sends its body would hold the stop for the body deadline.
    RawHttpConnection busy(service.port());
    QVERIFY(busy.waitForConnected());
    busy.send(RawHttpConnection::request(
        "POST", "/api/v1/login",
        {"Content-Type: application/json", "Expect: 100-continue", "Content-Length: 10"}));
    QCOMPARE(busy.nextReply()->status, 100);

    QVERIFY(service.signal(SIGTERM));
    QVERIFY(!service.waitForLine("tarvo-cloud stopping").isEmpty());
    QVERIFY(busy.isOpen());
    QVERIFY(service.signal(SIGTERM));
    QVERIFY(service.waitForExit());
    QCOMPARE(service.exitCode(), 0);
}

TARVO_CLOUD_TEST_MAIN(TestCloudOperations)
#include "tst_cloud_operations.moc"
