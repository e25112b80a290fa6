// tarvo-cloud as a program: serving, user-add, the demo accounts, refusals and stopping, driven
// through the same helper the program's integration tests use.

#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "http_test_client.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/types.h>

namespace {

// Runs the tarvo-cloud executable in two ways and checks what it does from outside. runTarvoCloud
// makes one blocking run with given arguments and standard input, for user-add and for refused
// command lines. CloudServerProcess keeps a server running for HttpTestClient to talk to, and its
// addUser is called both before and after start. Stores, password hashes and refusals are checked
// by opening the database file with QSqlDatabase, or by checking that the file was never written.
// EnvironmentGuard saves and restores TARVO_DEMO_PASSWORD around the demo tests, which change it
// in the test's own environment.
const QString fixtures = QStringLiteral(TARVO_CLOUD_TEST_FIXTURES);
// The certificate is also loaded as the client's trust anchor in servesHttpsWithCertificate, and
// the pair feeds the TLS rows of the usage-error table.
const QString certFile = fixtures + QStringLiteral("/tls/loopback_cert.pem");
const QString keyFile = fixtures + QStringLiteral("/tls/loopback_key.pem");

// finished stays false and exitCode stays -1 when the process never starts, because runTarvoCloud
// then returns early; callers therefore check finished before the exit code.
struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs tarvo-cloud to completion with `input` on its standard input.
RunResult runTarvoCloud(const QStringList& arguments, const QByteArray& input = {}) {
    // QProcess is a local, so every call makes a fresh process and nothing is shared between runs.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copy of the system environment gets TARVO_CLOUD_FAST_HASH=1; only the child sees it, and
    // the test's own environment is left unchanged.
    environment.insert(QStringLiteral("TARVO_CLOUD_FAST_HASH"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(CloudServerProcess::executablePath(), arguments);
    RunResult result;
    // If the program hasn't started within 10 seconds, the default result (finished false) is
    // returned without writing any input.
    if (!process.waitForStarted(10000))
        return result;
    // The input is written and the write channel then closed, so the child reads end of file right
    // after it; with an empty input it sees end of file at once, which is what the "user-add
    // without password" row needs.
    process.write(input);
    process.closeWriteChannel();
    // The run may take up to 30 seconds; after a time-out the process is killed and reaped, so
    // QProcess isn't destroyed while it still runs, and finished stays false so the caller's check
    // fails.
    result.finished = process.waitForFinished(30000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    // Both output channels are read only after the process has ended, so each holds everything the
    // run printed.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// QCOMPARE on QJsonObject needs exactly the same keys, so a reply whose user object has any extra
// or missing field fails against this object.
QJsonObject userObject(const QString& email, const QString& name, int level, int memberPosId) {
    return QJsonObject{{QStringLiteral("email"), email},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("member_pos_id"), memberPosId}};
}

// Restores an environment variable when the test ends, however it ends.
class EnvironmentGuard final {
public:
    // The variable's state is captured here, so the guard must be built before the test changes
    // the variable.
    explicit EnvironmentGuard(const char* name)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    // m_wasSet tells an unset variable from one set to an empty value; the first is unset again,
    // the second is put back as it was.
    ~EnvironmentGuard() {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    // Copying is deleted so that two guards can't both restore the same variable.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals the tests
    // pass do.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_value;
};

} // namespace

// Each private slot is a test; a slot ending in _data fills the table of rows for the slot of the
// same name, which QTest runs once per row.
class TestCloudCommandLine final : public QObject {
    Q_OBJECT

private slots:
    void servesOnAFreeLoopbackPort();
    void userAddAccountLogsInAndOut();
    void userAddSetsEveryField();
    void userAddStateAndStoreReachLogin_data();
    void userAddStateAndStoreReachLogin();
    void userAddRefusesDuplicateEmail_data();
    void userAddRefusesDuplicateEmail();
    void userAddCreatesEachStoreOnce();
    void sessionsSurviveRestart();

    void usageErrorsExitWithCode2_data();
    void usageErrorsExitWithCode2();
    void refusesNonLoopbackBindWithoutTls_data();
    void refusesNonLoopbackBindWithoutTls();
    void servesHttpsWithCertificate();

    void demoAccountsUsePasswordFromEnvironment();
    void demoWithoutPasswordAnnouncesRandomOne();
    void changedDemoPasswordEndsItsSessions();
    void demoAccountsHaveTheirOwnSalt();

    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();
};

// A server started with no extra arguments must pick its own port and bind only to the IPv4
// loopback address.
void TestCloudCommandLine::servesOnAFreeLoopbackPort() {
    CloudServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(server.origin().scheme(), QStringLiteral("http"));
    QCOMPARE(server.origin().host(), QStringLiteral("127.0.0.1"));
    QVERIFY(server.origin().port() > 0);
    // Without --demo the server prints nothing at startup; compare
    // demoWithoutPasswordAnnouncesRandomOne, where the single startup line carries the password.
    QVERIFY(server.startupOutput().isEmpty());

    HttpTestClient client;
    client.setOrigin(server.origin());
    // No Authorization header is sent, so /api/v1/me must answer 401 with the exact session-ended
    // message.
    const HttpTestClient::Reply reply = client.send("GET", QStringLiteral("/api/v1/me"));
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.body.value(QStringLiteral("message")).toString(),
             QStringLiteral("Sesi berakhir, silakan login kembali"));
}

void TestCloudCommandLine::userAddAccountLogsInAndOut() {
    CloudServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY2(server.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2,
                            QStringLiteral("rahasia ani")),
             qPrintable(server.errorString()));

    HttpTestClient client;
    client.setOrigin(server.origin());
    const HttpTestClient::Reply loggedIn =
        client.login(QStringLiteral("ani@toko.test"), QStringLiteral("rahasia ani"));
    QCOMPARE(loggedIn.status, 200);
    const QJsonObject data = loggedIn.body.value(QStringLiteral("data")).toObject();
    // addUser gets no member id here, yet the expected member_pos_id is 1.
    QCOMPARE(data.value(QStringLiteral("user")).toObject(),
             userObject(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2, 1));
    const QByteArray authorization =
        HttpTestClient::bearer(data.value(QStringLiteral("token")).toString());

    // The same bearer token is accepted, then logged out, then refused, so logout must end the
    // token's session.
    QCOMPARE(client.send("GET", QStringLiteral("/api/v1/me"), {}, authorization).status, 200);
    QCOMPARE(client.send("POST", QStringLiteral("/api/v1/logout"), {}, authorization).status, 200);
    QCOMPARE(client.send("GET", QStringLiteral("/api/v1/me"), {}, authorization).status, 401);
}

// user-add is run directly rather than through addUser, so that every option and the raw bytes on
// standard input are under the test's control.
void TestCloudCommandLine::userAddSetsEveryField() {
    QTemporaryDir dir;
    const QString db = cloud_test_database::create(dir.path());
    // The e-mail has leading and trailing spaces, and the later login uses it trimmed, so user-add
    // must store it trimmed.
    const RunResult added = runTarvoCloud(
        {QStringLiteral("--db"), db, QStringLiteral("user-add"), QStringLiteral("--email"),
         QStringLiteral("  pemilik@toko.test "), QStringLiteral("--name"),
         QStringLiteral("Pak Pemilik"), QStringLiteral("--level"), QStringLiteral("1"),
         QStringLiteral("--member-pos-id"), QStringLiteral("9"), QStringLiteral("--store"),
         QStringLiteral("Toko Maju")},
        QByteArrayLiteral("sandi dengan spasi \r\nbaris kedua diabaikan\n"));
    // A run that never ended or never started leaves finished false and fails here, before the
    // exit code is read.
    QVERIFY(added.finished);
    QCOMPARE(added.exitCode, 0);

    CloudServerProcess server;
    // The server is pointed at the same database file with --db, so the account written by
    // user-add must be there.
    QVERIFY2(server.start({QStringLiteral("--db"), db}), qPrintable(server.errorString()));
    HttpTestClient client;
    client.setOrigin(server.origin());
    // The password is the whole first line (inner and trailing spaces kept), without CR LF.
    QCOMPARE(client.login(QStringLiteral("pemilik@toko.test"), QStringLiteral("sandi dengan spasi"))
                 .status,
             401);
    // Only the first line counts: the trailing space before CR LF stays, and "baris kedua
    // diabaikan" is never part of the password.
    const HttpTestClient::Reply reply =
        client.login(QStringLiteral("pemilik@toko.test"), QStringLiteral("sandi dengan spasi "));
    QCOMPARE(reply.status, 200);
    // level 1 and member_pos_id 9 come from --level and --member-pos-id.
    QCOMPARE(reply.body.value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("user"))
                 .toObject(),
             userObject(QStringLiteral("pemilik@toko.test"), QStringLiteral("Pak Pemilik"), 1, 9));
}

// An empty store means addUser is given no store; the empty code for the active row stands for a
// reply with no "code" field.
void TestCloudCommandLine::userAddStateAndStoreReachLogin_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("store");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("active") << QStringLiteral("active") << QStringLiteral("Toko Test") << 200
                            << QString();
    QTest::newRow("inactive") << QStringLiteral("inactive") << QStringLiteral("Toko Test") << 403
                              << QStringLiteral("ACCOUNT_INACTIVE");
    QTest::newRow("blocked") << QStringLiteral("blocked") << QStringLiteral("Toko Test") << 403
                             << QStringLiteral("ACCOUNT_BLOCKED");
    QTest::newRow("no store") << QStringLiteral("active") << QString() << 403
                              << QStringLiteral("NO_STORE");
}

// state and store reach the account through addUser's trailing arguments, and the login reply must
// reflect them.
void TestCloudCommandLine::userAddStateAndStoreReachLogin() {
    QFETCH(QString, state);
    QFETCH(QString, store);
    QFETCH(int, status);
    QFETCH(QString, code);
    CloudServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY2(server.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2,
                            QStringLiteral("rahasia"), store, state),
             qPrintable(server.errorString()));

    HttpTestClient client;
    client.setOrigin(server.origin());
    const HttpTestClient::Reply reply =
        client.login(QStringLiteral("ani@toko.test"), QStringLiteral("rahasia"));
    QCOMPARE(reply.status, status);
    // For the 200 row the success body has no "code" key, so value().toString() yields an empty
    // string, which equals the row's QString().
    QCOMPARE(reply.body.value(QStringLiteral("code")).toString(), code);
}

void TestCloudCommandLine::userAddRefusesDuplicateEmail_data() {
    QTest::addColumn<QString>("secondEmail");
    QTest::newRow("same e-mail") << QStringLiteral("ani@toko.test");
    // A change of letter case alone must still count as the same address, so the comparison
    // ignores case.
    QTest::newRow("other letter case") << QStringLiteral("Ani@TOKO.test");
}

void TestCloudCommandLine::userAddRefusesDuplicateEmail() {
    QFETCH(QString, secondEmail);
    CloudServerProcess server;
    // addUser is called before start here, and the account it writes must be found by the server
    // started later.
    QVERIFY(server.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2,
                           QStringLiteral("pertama")));

    // The second attempt is run directly so its exit code and error text can be checked; exit code
    // 1 sets a refused operation apart from usage errors, which exit with 2.
    const RunResult second =
        runTarvoCloud({QStringLiteral("--db"), server.databasePath(), QStringLiteral("user-add"),
                       QStringLiteral("--email"), secondEmail, QStringLiteral("--name"),
                       QStringLiteral("Penyusup"), QStringLiteral("--level"), QStringLiteral("1")},
                      QByteArrayLiteral("kedua\n"));
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("already exists")), qPrintable(second.err));
    // The helper reports the same refusal as false.
    QVERIFY(!server.addUser(secondEmail, QStringLiteral("Penyusup"), 1, QStringLiteral("kedua")));

    // The first account is untouched.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client;
    client.setOrigin(server.origin());
    // The second attempt's password is refused, so the first account's password wasn't
    // overwritten.
    QCOMPARE(client.login(QStringLiteral("ani@toko.test"), QStringLiteral("kedua")).status, 401);
    const HttpTestClient::Reply reply =
        client.login(QStringLiteral("ani@toko.test"), QStringLiteral("pertama"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("user"))
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
             QStringLiteral("Ani"));
}

// Three accounts share two store names: two in "Toko Satu", one in "Toko Dua".
void TestCloudCommandLine::userAddCreatesEachStoreOnce() {
    CloudServerProcess server;
    QVERIFY(server.addUser(QStringLiteral("a@toko.test"), QStringLiteral("A"), 1,
                           QStringLiteral("x"), QStringLiteral("Toko Satu")));
    QVERIFY(server.addUser(QStringLiteral("b@toko.test"), QStringLiteral("B"), 2,
                           QStringLiteral("x"), QStringLiteral("Toko Satu")));
    QVERIFY(server.addUser(QStringLiteral("c@toko.test"), QStringLiteral("C"), 2,
                           QStringLiteral("x"), QStringLiteral("Toko Dua")));

    {
        // The connection and query live in this block so both are destroyed before removeDatabase,
        // which Qt otherwise reports as a connection still in use.
        QSqlDatabase db = cloud_test_database::connect(server.databasePath(), QStringLiteral("r"));
        QVERIFY(db.isOpen());
        // Counting users per store row would show a store created twice as two rows of "Toko
        // Satu=1" instead of one "Toko Satu=2".
        QSqlQuery query(QStringLiteral("SELECT s.name, COUNT(u.id) FROM stores s"
                                       " JOIN users u ON u.store_id = s.id"
                                       " GROUP BY s.id ORDER BY s.name"),
                        db);
        QStringList stores;
        while (query.next())
            stores << QStringLiteral("%1=%2").arg(query.value(0).toString(),
                                                  query.value(1).toString());
        // ORDER BY s.name puts "Toko Dua" before "Toko Satu".
        QCOMPARE(stores,
                 (QStringList{QStringLiteral("Toko Dua=1"), QStringLiteral("Toko Satu=2")}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("r"));
}

// A token issued by one server run must still be accepted by a later run on the same database.
void TestCloudCommandLine::sessionsSurviveRestart() {
    CloudServerProcess server;
    QVERIFY(server.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2,
                           QStringLiteral("rahasia")));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client;
    client.setOrigin(server.origin());
    const QString token =
        client.loginToken(QStringLiteral("ani@toko.test"), QStringLiteral("rahasia"));
    QVERIFY(!token.isEmpty());
    server.stop();

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Each start may pick a new port, so the client's origin is taken again from the restarted
    // server.
    client.setOrigin(server.origin());
    QCOMPARE(
        client.send("GET", QStringLiteral("/api/v1/me"), {}, HttpTestClient::bearer(token)).status,
        200);
}

void TestCloudCommandLine::usageErrorsExitWithCode2_data() {
    // {db} stands for a database file in a temporary folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // "{db}" is replaced in usageErrorsExitWithCode2 by a path in that row's own temporary folder.
    const QString db = QStringLiteral("{db}");
    // The base user-add command has no --level; rows append a level, or leave it out to test that
    // it is required.
    const QStringList userAdd{QStringLiteral("--db"),     db,
                              QStringLiteral("user-add"), QStringLiteral("--email"),
                              QStringLiteral("a@b.test"), QStringLiteral("--name"),
                              QStringLiteral("A")};
    // One line with a newline, which user-add takes as the password.
    const QByteArray password = QByteArrayLiteral("rahasia\n");

    // The message column is a piece of text expected in standard error, in most rows the name of
    // the option at fault.
    QTest::newRow("no database") << QStringList{QStringLiteral("--port"), QStringLiteral("0")}
                                 << QByteArray() << QStringLiteral("--db");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--frobnicate")} << QByteArray()
        << QStringLiteral("frobnicate");
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("user-remove")} << QByteArray()
        << QStringLiteral("user-remove");
    // 70000 is above 65535, the largest TCP port.
    QTest::newRow("port too large")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--port"),
                       QStringLiteral("70000")}
        << QByteArray() << QStringLiteral("--port");
    QTest::newRow("port not a number")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--port"), QStringLiteral("abc")}
        << QByteArray() << QStringLiteral("--port");
    QTest::newRow("bind not an address")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--bind"),
                       QStringLiteral("toko.example")}
        << QByteArray() << QStringLiteral("--bind");
    // A certificate without a key must be refused, and the message names the missing --tls-key.
    QTest::newRow("certificate without key")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--tls-cert"), certFile}
        << QByteArray() << QStringLiteral("--tls-key");
    // README.md exists but is not a certificate, so it is the file that can't be read as one.
    QTest::newRow("unreadable certificate")
        << QStringList{QStringLiteral("--db"),       db,
                       QStringLiteral("--tls-cert"), fixtures + QStringLiteral("/tls/README.md"),
                       QStringLiteral("--tls-key"),  keyFile}
        << QByteArray() << QStringLiteral("certificate");
    QTest::newRow("user-add without level") << userAdd << password << QStringLiteral("--level");
    // Level 0 is refused, while levels 1 and 2 are accepted in other tests.
    QTest::newRow("user-add with level 0")
        << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("0")} << password
        << QStringLiteral("--level");
    QTest::newRow("user-add with unknown state")
        << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("2"),
                                 QStringLiteral("--state"), QStringLiteral("frozen")}
        << password << QStringLiteral("--state");
    QTest::newRow("user-add with bad member id")
        << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("2"),
                                 QStringLiteral("--member-pos-id"), QStringLiteral("x")}
        << password << QStringLiteral("--member-pos-id");
    // Empty input means end of file before any password line.
    QTest::newRow("user-add without password")
        << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("2")} << QByteArray()
        << QStringLiteral("password");
    // --port belongs to serving, so user-add with it is a usage error.
    QTest::newRow("user-add with a serving option")
        << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("2"),
                                 QStringLiteral("--port"), QStringLiteral("0")}
        << password << QStringLiteral("--port");
    // --email belongs to user-add, so a serving command line with it is a usage error.
    QTest::newRow("user-add option while serving")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--email"),
                       QStringLiteral("a@b.test")}
        << QByteArray() << QStringLiteral("--email");
    // The address has 2 + 248 + 5 = 255 characters ("a@", the b's, ".test"), and it must be
    // refused with a message naming --email.
    QTest::newRow("user-add with an e-mail of 255 characters")
        << QStringList{QStringLiteral("--db"),
                       db,
                       QStringLiteral("user-add"),
                       QStringLiteral("--email"),
                       QStringLiteral("a@") + QString(248, u'b') + QStringLiteral(".test"),
                       QStringLiteral("--name"),
                       QStringLiteral("A"),
                       QStringLiteral("--level"),
                       QStringLiteral("2")}
        << password << QStringLiteral("--email");
    // Each of the seven options gets three rows (value 0, the non-number "10s", and use with
    // user-add), so the loop adds 21 rows.
    for (const char* option : {"--max-connections", "--max-connections-per-address",
                               "--header-timeout", "--body-timeout", "--idle-timeout",
                               "--hash-workers", "--max-failed-logins-per-address"}) {
        // qPrintable points into a temporary that lasts until the end of the full expression,
        // which covers newRow's use of the name.
        QTest::newRow(qPrintable(QStringLiteral("%1 0").arg(option)))
            << QStringList{QStringLiteral("--db"), db, QString::fromLatin1(option),
                           QStringLiteral("0")}
            << QByteArray() << QString::fromLatin1(option);
        QTest::newRow(qPrintable(QStringLiteral("%1 not a number").arg(option)))
            << QStringList{QStringLiteral("--db"), db, QString::fromLatin1(option),
                           QStringLiteral("10s")}
            << QByteArray() << QString::fromLatin1(option);
        QTest::newRow(qPrintable(QStringLiteral("%1 with user-add").arg(option)))
            << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("2"),
                                     QString::fromLatin1(option), QStringLiteral("5")}
            << password << QString::fromLatin1(option);
    }
    // An assistant URL over plain http to a host other than loopback is refused.
    QTest::newRow("assistant over plain http to another machine")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--assistant-url"),
                       QStringLiteral("http://model.example:8080")}
        << QByteArray() << QStringLiteral("--assistant-url");
    // An ftp URL is refused even when it points to loopback.
    QTest::newRow("assistant url of another scheme")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--assistant-url"),
                       QStringLiteral("ftp://127.0.0.1/model")}
        << QByteArray() << QStringLiteral("--assistant-url");
    QTest::newRow("assistant time-out 0")
        << QStringList{QStringLiteral("--db"), db, QStringLiteral("--assistant-timeout"),
                       QStringLiteral("0")}
        << QByteArray() << QStringLiteral("--assistant-timeout");
    // A loopback http URL is refused here only because user-add doesn't take assistant options.
    QTest::newRow("assistant with user-add")
        << userAdd + QStringList{QStringLiteral("--level"), QStringLiteral("2"),
                                 QStringLiteral("--assistant-url"),
                                 QStringLiteral("http://127.0.0.1:8080")}
        << password << QStringLiteral("--assistant-url");
    QTest::newRow("demo with user-add")
        << userAdd +
               QStringList{QStringLiteral("--level"), QStringLiteral("2"), QStringLiteral("--demo")}
        << password << QStringLiteral("--demo");
}

// Every row must exit with code 2, print the row's message, never report listening, and leave the
// database file unwritten.
void TestCloudCommandLine::usageErrorsExitWithCode2() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString db = cloud_test_database::create(dir.path());
    // replaceInStrings replaces text inside each element, so only the "{db}" elements change.
    arguments.replaceInStrings(QStringLiteral("{db}"), db);

    // input is empty for the serving rows, so those runs see end of file at once.
    const RunResult result = runTarvoCloud(arguments, input);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // No "listening" on standard output shows the server never got as far as serving.
    QVERIFY(!result.out.contains(QStringLiteral("listening")));
    // Refused before the database was even created.
    QVERIFY(!QFile::exists(db));
}

void TestCloudCommandLine::refusesNonLoopbackBindWithoutTls_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("all IPv4 interfaces") << QStringLiteral("0.0.0.0");
    QTest::newRow("all IPv6 interfaces") << QStringLiteral("::");
    QTest::newRow("a network address") << QStringLiteral("192.0.2.10");
}

// No --tls-* options are given, so each address must be refused with a message about running
// without TLS.
void TestCloudCommandLine::refusesNonLoopbackBindWithoutTls() {
    QFETCH(QString, address);
    QTemporaryDir dir;
    const QString db = cloud_test_database::create(dir.path());
    const RunResult result =
        runTarvoCloud({QStringLiteral("--db"), db, QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--bind"), address});
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QStringLiteral("without TLS")), qPrintable(result.err));
    // Standard output must be completely empty, not just free of a listening line.
    QVERIFY(result.out.isEmpty());
    QVERIFY(!QFile::exists(db));
}

// With a certificate and key the origin turns to https while staying on 127.0.0.1.
void TestCloudCommandLine::servesHttpsWithCertificate() {
    CloudServerProcess server;
    QVERIFY(server.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2,
                           QStringLiteral("rahasia")));
    QVERIFY2(server.start(
                 {QStringLiteral("--tls-cert"), certFile, QStringLiteral("--tls-key"), keyFile}),
             qPrintable(server.errorString()));
    QCOMPARE(server.origin().scheme(), QStringLiteral("https"));
    QCOMPARE(server.origin().host(), QStringLiteral("127.0.0.1"));

    HttpTestClient client;
    client.setOrigin(server.origin());
    // Without trusting the test certificate the client refuses the connection...
    QCOMPARE(client.send("GET", QStringLiteral("/api/v1/me")).status, 0);

    // ...and with it, the service answers over TLS.
    client.setTrustedCertificates(QSslCertificate::fromPath(certFile));
    // After trusting the certificate the client logs in over TLS.
    const HttpTestClient::Reply reply =
        client.login(QStringLiteral("ani@toko.test"), QStringLiteral("rahasia"));
    // QVERIFY2 prints reply.error, which explains a TLS or network failure better than a bare
    // status compare would.
    QVERIFY2(reply.status == 200, qPrintable(reply.error));
    QCOMPARE(reply.body.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
}

void TestCloudCommandLine::demoAccountsUsePasswordFromEnvironment() {
    // The guard is built before qputenv, so the test's environment is put back after the test.
    const EnvironmentGuard guard("TARVO_DEMO_PASSWORD");
    // The variable is set in the test's own environment, and the started server must use it as the
    // password of both demo accounts.
    qputenv("TARVO_DEMO_PASSWORD", "demo-rahasia-123");
    CloudServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    // With a password given there is no startup line announcing one.
    QVERIFY(server.startupOutput().isEmpty());

    HttpTestClient client;
    client.setOrigin(server.origin());
    const HttpTestClient::Reply admin =
        client.login(QStringLiteral("demo@tarvo.local"), QStringLiteral("demo-rahasia-123"));
    QCOMPARE(admin.status, 200);
    // The admin demo account has level 1, the cashier level 2; both have member_pos_id 1.
    QCOMPARE(admin.body.value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("user"))
                 .toObject(),
             userObject(QStringLiteral("demo@tarvo.local"), QStringLiteral("Admin Demo"), 1, 1));
    const HttpTestClient::Reply cashier =
        client.login(QStringLiteral("kasir@tarvo.local"), QStringLiteral("demo-rahasia-123"));
    QCOMPARE(cashier.status, 200);
    QCOMPARE(cashier.body.value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("user"))
                 .toObject(),
             userObject(QStringLiteral("kasir@tarvo.local"), QStringLiteral("Kasir Demo"), 2, 1));
}

void TestCloudCommandLine::demoWithoutPasswordAnnouncesRandomOne() {
    // With the variable unset, the server must make up a password and announce it.
    const EnvironmentGuard guard("TARVO_DEMO_PASSWORD");
    qunsetenv("TARVO_DEMO_PASSWORD");
    const QString prefix = QStringLiteral("tarvo-cloud demo password: ");

    CloudServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    // Exactly one startup line, which starts with the prefix; the 16 characters after it are the
    // password.
    QCOMPARE(server.startupOutput().size(), 1);
    QVERIFY(server.startupOutput().constFirst().startsWith(prefix));
    // mid(prefix.size()) drops the prefix and keeps only the password.
    const QString first = server.startupOutput().constFirst().mid(prefix.size());
    QCOMPARE(first.size(), 16);

    HttpTestClient client;
    client.setOrigin(server.origin());
    QCOMPARE(client.login(QStringLiteral("demo@tarvo.local"), first).status, 200);
    QCOMPARE(client.login(QStringLiteral("kasir@tarvo.local"), first).status, 200);

    // A restart on the same database announces a new password, and only that one works.
    server.stop();
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    QCOMPARE(server.startupOutput().size(), 1);
    const QString second = server.startupOutput().constFirst().mid(prefix.size());
    // The second run's password must differ from the first's, and only the newer one is accepted.
    QVERIFY(second != first);
    client.setOrigin(server.origin());
    QCOMPARE(client.login(QStringLiteral("demo@tarvo.local"), first).status, 401);
    QCOMPARE(client.login(QStringLiteral("demo@tarvo.local"), second).status, 200);
}

void TestCloudCommandLine::changedDemoPasswordEndsItsSessions() {
    const EnvironmentGuard guard("TARVO_DEMO_PASSWORD");
    qputenv("TARVO_DEMO_PASSWORD", "lama-rahasia-1");
    CloudServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    HttpTestClient client;
    client.setOrigin(server.origin());
    const QString token =
        client.loginToken(QStringLiteral("kasir@tarvo.local"), QStringLiteral("lama-rahasia-1"));
    QVERIFY(!token.isEmpty());
    // The lambda captures client and token by reference, so after each setOrigin it talks to the
    // restarted server.
    const auto me = [&] {
        return client.send("GET", QStringLiteral("/api/v1/me"), {}, HttpTestClient::bearer(token))
            .status;
    };

    // Started again with the same password: the till stays logged in.
    server.stop();
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    client.setOrigin(server.origin());
    QCOMPARE(me(), 200);

    // With a new password, whoever logged in with the old one is logged out.
    server.stop();
    // The password is changed between stop and start, so only the restarted server sees the new
    // one.
    qputenv("TARVO_DEMO_PASSWORD", "baru-rahasia-2");
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    client.setOrigin(server.origin());
    // The token issued under the old password is now refused, while the new password logs in.
    QCOMPARE(me(), 401);
    QCOMPARE(
        client.login(QStringLiteral("kasir@tarvo.local"), QStringLiteral("baru-rahasia-2")).status,
        200);
}

void TestCloudCommandLine::demoAccountsHaveTheirOwnSalt() {
    const EnvironmentGuard guard("TARVO_DEMO_PASSWORD");
    // Both demo accounts get the same password, so any difference between their hashes comes from
    // the salt.
    qputenv("TARVO_DEMO_PASSWORD", "sama-rahasia-1");
    CloudServerProcess server;
    QVERIFY2(server.start({QStringLiteral("--demo")}), qPrintable(server.errorString()));
    server.stop();

    QStringList hashes;
    {
        // Same scoping as in userAddCreatesEachStoreOnce: the connection ends with the block,
        // before removeDatabase("salts").
        QSqlDatabase db = cloud_test_database::connect(server.databasePath(), "salts");
        QVERIFY(db.isOpen());
        QSqlQuery rows(QStringLiteral("SELECT password_hash FROM users ORDER BY email"), db);
        while (rows.next())
            hashes.append(rows.value(0).toString());
    }
    QSqlDatabase::removeDatabase("salts");
    // Exactly two rows: the two demo accounts.
    QCOMPARE(hashes.size(), 2);
    // The hash is in the PHC string form "$argon2id$v=...$m=...,t=...,p=...$salt$hash".
    QVERIFY(hashes.at(0).startsWith(QStringLiteral("$argon2id$")));
    // Same password, different hashes: each has its own salt.
    QVERIFY(hashes.at(0) != hashes.at(1));
    // Split on '$', field 0 is empty, 1 is "argon2id", 2 the version, 3 the parameters, so field 4
    // is the salt, and it must differ between the two accounts.
    QVERIFY(hashes.at(0).section(u'$', 4, 4) != hashes.at(1).section(u'$', 4, 4));
}

void TestCloudCommandLine::stopsCleanlyOnSignal_data() {
    // Each signal is sent in its own row.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestCloudCommandLine::stopsCleanlyOnSignal() {
    QFETCH(int, signalNumber);
    CloudServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.processId() > 0);

    // ::kill returns 0 when the signal has been sent to the server's process id.
    QCOMPARE(::kill(static_cast<pid_t>(server.processId()), signalNumber), 0);
    QVERIFY(server.waitForExit(10000));
    // NormalExit with code 0 means the program handled the signal and ended itself; a process
    // ended by the signal would report CrashExit.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

// The moc include below is needed because this Q_OBJECT class is declared in this .cpp file.
TARVO_CLOUD_TEST_MAIN(TestCloudCommandLine)
#include "tst_cloud_command_line.moc"
