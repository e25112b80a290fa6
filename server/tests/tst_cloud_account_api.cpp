// The account endpoints through the real HTTP stack, with the service running in this process
// so the clock can be moved instead of waited for.

#include "cloud_test_database.h"
#include "http_test_client.h"
#include "raw_http_connection.h"

#include "auth/password_hasher.h"
#include "auth/session_tokens.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QMap>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace tarvo::cloud;

namespace {

// A Clock whose time moves only when a test calls advanceSeconds. Session lifetimes and throttle
// windows can then be crossed to the exact second without sleeping, and now() returns the same
// instant until the next advance.
class ManualClock final : public Clock {
public:
    QDateTime now() const override { return m_now; }
    // Every call in these tests passes zero or a positive count, so time only ever moves forward
    // within one test.
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    // A fixed UTC start gives every test the same instant, and no daylight-saving shift can change
    // the second counts the tests rely on.
    QDateTime m_now = QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
};

// Tells addUser and changeAccount how to set the user's store. Existing links the store created in
// init, None leaves storeId unset, and Missing points 1000 ids past it, where no store row exists
// because init creates only the one.
enum class StoreSetup { Existing, None, Missing };

// The second account's password doubles as a wrong password for the first account in
// loginRefusesWrongCredentials.
const QString aniEmail = QStringLiteral("ani@toko.test");
const QString aniPassword = QStringLiteral("rahasia-ani");
const QString budiEmail = QStringLiteral("budi@toko.test");
const QString budiPassword = QStringLiteral("rahasia-budi");
// The server's reply messages, compared exactly in the tests, so any change of wording in the
// server must be copied here.
const QString sessionExpiredText = QStringLiteral("Sesi berakhir, silakan login kembali");
const QString invalidJsonText = QStringLiteral("Format JSON tidak valid");
const QString wrongCredentialsText = QStringLiteral("Email atau password salah");
const QString throttledText =
    QStringLiteral("Terlalu banyak percobaan login. Coba lagi dalam 15 menit.");

// Short local names for the HttpTestClient helpers, so the JSON login body and Authorization value
// are built the same way everywhere.
QByteArray loginBody(const QString& email, const QString& password) {
    return HttpTestClient::loginBody(email, password);
}

QByteArray bearer(const QString& token) {
    return HttpTestClient::bearer(token);
}

using Reply = HttpTestClient::Reply;

} // namespace

// These declarations let AccountState and StoreSetup be QTest data columns, since addColumn and
// QFETCH only take registered types.
Q_DECLARE_METATYPE(AccountState)
Q_DECLARE_METATYPE(StoreSetup)

class TestCloudAccountApi final : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after every test function and every data row. Each row
    // therefore gets a fresh directory, database, clock at its start instant, server on a new port
    // and store, and no state carries over between rows.
    void init();
    void cleanup();

    // Each *_data slot fills the rows for the slot of the same name. Three tests share their rows
    // through accountCases.
    void loginReturnsTokenAndUser_data();
    void loginReturnsTokenAndUser();
    void loginRefusesWrongCredentials_data();
    void loginRefusesWrongCredentials();
    void loginRefusesAccountThatCannotWork_data() { accountCases(); }
    void loginRefusesAccountThatCannotWork();
    void loginHidesAccountStateWithoutPassword_data() { accountCases(); }
    void loginHidesAccountStateWithoutPassword();
    void meRefusesAccountChangedAfterLogin_data() { accountCases(); }
    void meRefusesAccountChangedAfterLogin();

    void loginIsThrottledAfterFiveFailures();
    void throttleCountsOnlyTheLastFifteenMinutes();
    void successfulLoginResetsFailureCount();

    void meAcceptsOnlyLiveBearerToken_data();
    void meAcceptsOnlyLiveBearerToken();
    void logoutRevokesOnlyThatToken();
    void logoutWorksForBlockedAccount();
    void logoutRefusesWithoutLiveToken_data();
    void logoutRefusesWithoutLiveToken();

    void malformedBodiesAreRefused_data();
    void malformedBodiesAreRefused();
    void oversizedBodiesAreRefused_data();
    void oversizedBodiesAreRefused();
    void bodyAtTheLimitIsAccepted();
    void connectionBufferingTooMuchIsCutOff();
    void garbageOnTheWireIsRefused_data();
    void garbageOnTheWireIsRefused();
    void unknownRoutesAnswerJson404_data();
    void unknownRoutesAnswerJson404();

    void tokenIsStoredOnlyAsItsHash();

    void loginRefusesEmailThatIsNoAddress_data();
    void loginRefusesEmailThatIsNoAddress();
    void failedLoginsKeepNoEmailOrAddressText();
    void loginIsThrottledPerAddress();
    void guessesUnderWayCountAgainstTheLimit();
    void meIsAnsweredWhileLoginsWait();
    void postBodiesMustBeJson_data();
    void postBodiesMustBeJson();
    void foreignHostIsRefused_data();
    void foreignHostIsRefused();
    void noCrossOriginHeaders();
    void oversizedHeadsAreRefusedWith431_data();
    void oversizedHeadsAreRefusedWith431();

private:
    // A test may call this again to restart the server with other settings; the old client and
    // server are dropped first.
    void startServer(const CloudServerSettings& settings = {});
    // The port the OS gave the current server, read back from the origin that startServer stores.
    quint16 port() const { return static_cast<quint16>(m_origin.port()); }
    qint64 storedLoginFailures() const;
    QByteArray databaseFileBytes() const;
    void accountCases();
    qint64 addUser(const QString& email, const QString& password,
                   AccountState state = AccountState::Active,
                   StoreSetup store = StoreSetup::Existing);
    void changeAccount(const QString& email, AccountState state, StoreSetup store);
    Reply send(const QByteArray& verb, const QString& path, const QByteArray& body = {},
               const QByteArray& authorization = {}) {
        return m_client->send(verb, path, body, authorization);
    }
    Reply login(const QString& email, const QString& password) {
        return m_client->login(email, password);
    }
    QString loginToken(const QString& email, const QString& password) {
        return m_client->loginToken(email, password);
    }

    // The server is built from references to the database, hasher and clock. cleanup and
    // startServer therefore always destroy the server before any of those objects is freed or
    // replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CloudDatabase> m_database;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<PasswordHasher> m_hasher;
    std::unique_ptr<CloudServer> m_server;
    std::unique_ptr<HttpTestClient> m_client;
    QUrl m_origin;
    // Id of the single store that init creates. StoreSetup::Missing offsets from it.
    qint64 m_storeId = 0;
};

void TestCloudAccountApi::init() {
    // The directory and every file in it are removed when cleanup resets this pointer.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_database = std::make_unique<CloudDatabase>(cloud_test_database::create(m_dir->path()));
    m_database->open();
    m_clock = std::make_unique<ManualClock>();
    // The cheapest hashing strength keeps the many logins in these tests fast.
    // meIsAnsweredWhileLoginsWait swaps in the real cost.
    m_hasher = std::make_unique<PasswordHasher>(PasswordHasher::Strength::Minimal);
    // The server must exist before the store is created, because the store is made through the
    // server's account store.
    startServer();
    m_storeId = m_server->accounts().ensureStore(QStringLiteral("Toko Ani"), m_clock->now());
}

void TestCloudAccountApi::startServer(const CloudServerSettings& settings) {
    // The client is dropped first because it points at the old origin. The server is dropped
    // before the new one is built, so two servers never exist at once.
    m_client.reset();
    m_server.reset();
    m_server = std::make_unique<CloudServer>(*m_database, *m_hasher, *m_clock, settings);
    // Port 0 lets the OS choose a free port. listen returns 0 on failure, and errorString then
    // explains why.
    const quint16 listening = m_server->listen(QHostAddress::LocalHost, 0);
    QVERIFY2(listening != 0, qPrintable(m_server->errorString()));
    // The origin uses the numeric loopback address, which is one of the Host values
    // foreignHostIsRefused shows the service accepts.
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(listening));
    m_client = std::make_unique<HttpTestClient>();
    m_client->setOrigin(m_origin);
}

qint64 TestCloudAccountApi::storedLoginFailures() const {
    QSqlQuery count = m_database->exec(QStringLiteral("SELECT COUNT(*) FROM login_failures"));
    // Returns -1 when the query yields no row, so a broken query never looks like "no failures
    // stored".
    return count.next() ? count.value(0).toLongLong() : -1;
}

// Everything the database keeps (see cloud_test_database::storedBytes).
QByteArray TestCloudAccountApi::databaseFileBytes() const {
    return cloud_test_database::storedBytes(m_database->location());
}

// Teardown runs in reverse order of construction, so the server is gone before the database,
// hasher and clock it was built with.
void TestCloudAccountApi::cleanup() {
    m_client.reset();
    m_server.reset();
    m_hasher.reset();
    m_clock.reset();
    m_database.reset();
    m_dir.reset();
}

// Inserts a user directly through the account store and returns its id, or 0 when insertUser gives
// nothing, which is why callers check for a value above 0. The fixed name, level and member POS id
// are the values loginReturnsTokenAndUser expects back.
qint64 TestCloudAccountApi::addUser(const QString& email, const QString& password,
                                    AccountState state, StoreSetup store) {
    UserRecord user;
    user.email = email;
    user.name = QStringLiteral("Ani Lestari");
    user.level = 2;
    user.memberPosId = 7;
    user.state = state;
    if (store == StoreSetup::Existing)
        user.storeId = m_storeId;
    else if (store == StoreSetup::Missing)
        user.storeId = m_storeId + 1000;
    // The hash comes from the same hasher the server was given, so the server can verify this
    // password at login.
    user.passwordHash = m_hasher->hash(password);
    return m_server->accounts().insertUser(user, m_clock->now()).value_or(0);
}

void TestCloudAccountApi::changeAccount(const QString& email, AccountState state,
                                        StoreSetup store) {
    // value() throws std::bad_optional_access for an unknown e-mail, so this is only called for
    // accounts a test has already added.
    UserRecord user = m_server->accounts().findUserByEmail(email).value();
    user.state = state;
    // Clearing the store first is what makes StoreSetup::None take effect; without it an earlier
    // store id would stay.
    user.storeId.reset();
    if (store == StoreSetup::Existing)
        user.storeId = m_storeId;
    else if (store == StoreSetup::Missing)
        user.storeId = m_storeId + 1000;
    // The change goes straight into storage, not through HTTP. The next request shows whether the
    // server reads the account again.
    m_server->accounts().updateUser(user);
}

// A typed e-mail is matched regardless of letter case and surrounding spaces.
void TestCloudAccountApi::loginReturnsTokenAndUser_data() {
    QTest::addColumn<QString>("typedEmail");
    QTest::newRow("exact e-mail") << aniEmail;
    QTest::newRow("other letter case") << QStringLiteral("ANI@Toko.Test");
    QTest::newRow("surrounding spaces") << QStringLiteral("  ani@toko.test ");
}

void TestCloudAccountApi::loginReturnsTokenAndUser() {
    QFETCH(QString, typedEmail);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);

    const Reply reply = login(typedEmail, aniPassword);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArrayLiteral("application/json"));
    QCOMPARE(reply.body.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
    QCOMPARE(reply.body.value(QStringLiteral("message")).toString(),
             QStringLiteral("Login berhasil"));

    const QJsonObject data = reply.body.value(QStringLiteral("data")).toObject();
    const QString token = data.value(QStringLiteral("token")).toString();
    // A token is exactly 64 lowercase hex characters. The failure message prints whatever arrived.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch(),
             qPrintable(token));
    // QJsonObject equality is exact, so the user object may carry these four fields and nothing
    // more, such as an id or a password hash.
    const QJsonObject expectedUser{{QStringLiteral("email"), aniEmail},
                                   {QStringLiteral("name"), QStringLiteral("Ani Lestari")},
                                   {QStringLiteral("level"), 2},
                                   {QStringLiteral("member_pos_id"), 7}};
    QCOMPARE(data.value(QStringLiteral("user")).toObject(), expectedUser);

    // The token handed out is the one that opens /me.
    const Reply me = send("GET", QStringLiteral("/api/v1/me"), {}, bearer(token));
    QCOMPARE(me.status, 200);
    QCOMPARE(me.body.value(QStringLiteral("data")).toObject(), expectedUser);
}

// Every row fails for a different reason, yet all must produce the identical reply.
void TestCloudAccountApi::loginRefusesWrongCredentials_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << aniEmail << QStringLiteral("salah");
    QTest::newRow("password in other letter case") << aniEmail << aniPassword.toUpper();
    QTest::newRow("unknown e-mail") << QStringLiteral("siapa@toko.test") << aniPassword;
    QTest::newRow("empty password") << aniEmail << QString();
    QTest::newRow("another account's password") << aniEmail << budiPassword;
    // 4 + 245 + 5 makes a 254-character address. It passes the format check and ends as a plain
    // 401, while the 255-character row in loginRefusesEmailThatIsNoAddress is refused earlier with
    // 400.
    QTest::newRow("unknown e-mail of 254 characters")
        << QStringLiteral("ani@") + QString(245, u'd') + QStringLiteral(".test") << aniPassword;
}

void TestCloudAccountApi::loginRefusesWrongCredentials() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    QVERIFY(addUser(budiEmail, budiPassword) > 0);

    const Reply reply = login(email, password);
    QCOMPARE(reply.status, 401);
    const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                               {QStringLiteral("message"), wrongCredentialsText}};
    // The body is compared whole, so an unknown e-mail and a wrong password give no extra field,
    // such as a code, that would tell them apart.
    QCOMPARE(reply.body, expected);
}

// Rows shared by three tests: an account state, a store setup, and the code and message the server
// must answer with when that account tries to work.
void TestCloudAccountApi::accountCases() {
    QTest::addColumn<AccountState>("state");
    QTest::addColumn<StoreSetup>("store");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("inactive") << AccountState::Inactive << StoreSetup::Existing
                              << QStringLiteral("ACCOUNT_INACTIVE")
                              << QStringLiteral("Akun Anda tidak aktif. Hubungi administrator.");
    QTest::newRow("blocked") << AccountState::Blocked << StoreSetup::Existing
                             << QStringLiteral("ACCOUNT_BLOCKED")
                             << QStringLiteral("Akun Anda diblokir. Hubungi administrator.");
    QTest::newRow("no store") << AccountState::Active << StoreSetup::None
                              << QStringLiteral("NO_STORE")
                              << QStringLiteral("Akun belum terhubung dengan toko.");
    QTest::newRow("store row missing")
        << AccountState::Active << StoreSetup::Missing << QStringLiteral("STORE_NOT_FOUND")
        << QStringLiteral("Toko tidak ditemukan.");
    // The state is reported before the store when both are wrong.
    QTest::newRow("blocked without store")
        << AccountState::Blocked << StoreSetup::None << QStringLiteral("ACCOUNT_BLOCKED")
        << QStringLiteral("Akun Anda diblokir. Hubungi administrator.");
}

// With the right password, an account that cannot work gets 403, carrying the row's code and
// message and nothing else.
void TestCloudAccountApi::loginRefusesAccountThatCannotWork() {
    QFETCH(AccountState, state);
    QFETCH(StoreSetup, store);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QVERIFY(addUser(aniEmail, aniPassword, state, store) > 0);

    const Reply reply = login(aniEmail, aniPassword);
    QCOMPARE(reply.status, 403);
    const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                               {QStringLiteral("code"), code},
                               {QStringLiteral("message"), message}};
    QCOMPARE(reply.body, expected);
}

// With a wrong password, the same accounts get the ordinary 401 with no code field. An account's
// state is only disclosed to someone who knows its password.
void TestCloudAccountApi::loginHidesAccountStateWithoutPassword() {
    QFETCH(AccountState, state);
    QFETCH(StoreSetup, store);
    QVERIFY(addUser(aniEmail, aniPassword, state, store) > 0);

    const Reply reply = login(aniEmail, QStringLiteral("tebakan"));
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.body.value(QStringLiteral("message")).toString(), wrongCredentialsText);
    QVERIFY(!reply.body.contains(QStringLiteral("code")));
}

// The account is fine at login and is broken afterwards. /me must look at the account again on
// every request rather than trusting the session.
void TestCloudAccountApi::meRefusesAccountChangedAfterLogin() {
    QFETCH(AccountState, state);
    QFETCH(StoreSetup, store);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString token = loginToken(aniEmail, aniPassword);
    QVERIFY(!token.isEmpty());
    QCOMPARE(send("GET", QStringLiteral("/api/v1/me"), {}, bearer(token)).status, 200);

    changeAccount(aniEmail, state, store);

    const Reply reply = send("GET", QStringLiteral("/api/v1/me"), {}, bearer(token));
    QCOMPARE(reply.status, 403);
    QCOMPARE(reply.body.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
    QCOMPARE(reply.body.value(QStringLiteral("code")).toString(), code);
    QCOMPARE(reply.body.value(QStringLiteral("message")).toString(), message);

    // Put right again, the same token works: the refusal did not end the session.
    changeAccount(aniEmail, AccountState::Active, StoreSetup::Existing);
    QCOMPARE(send("GET", QStringLiteral("/api/v1/me"), {}, bearer(token)).status, 200);
}

// The clock moves 10 s before each failure, so the five failures fall at 10, 20, 30, 40 and 50 s
// after the start.
void TestCloudAccountApi::loginIsThrottledAfterFiveFailures() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    QVERIFY(addUser(budiEmail, budiPassword) > 0);

    for (int attempt = 1; attempt <= 5; ++attempt) {
        m_clock->advanceSeconds(10);
        QCOMPARE(login(aniEmail, QStringLiteral("salah-%1").arg(attempt)).status, 401);
    }

    // The right password no longer helps, whatever the letter case of the e-mail.
    for (const QString& email : {aniEmail, QStringLiteral("ANI@TOKO.TEST")}) {
        const Reply refused = login(email, aniPassword);
        QCOMPARE(refused.status, 429);
        const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                                   {QStringLiteral("message"), throttledText}};
        QCOMPARE(refused.body, expected);
    }

    // Another e-mail is not affected.
    QCOMPARE(login(budiEmail, QStringLiteral("salah")).status, 401);
    QCOMPARE(login(budiEmail, budiPassword).status, 200);

    // Fifteen minutes after the last failure the account can log in again.
    m_clock->advanceSeconds(15 * 60);
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

// Trace: four failures at 0 s and a fifth at 600 s make five in the window, so 429. At 899 s the
// first four are 899 s old and still count, so 429. At 900 s they drop out, leaving one, so 200.
void TestCloudAccountApi::throttleCountsOnlyTheLastFifteenMinutes() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    for (int attempt = 0; attempt < 4; ++attempt)
        QCOMPARE(login(aniEmail, QStringLiteral("salah")).status, 401);

    m_clock->advanceSeconds(10 * 60);
    QCOMPARE(login(aniEmail, QStringLiteral("salah")).status, 401);
    QCOMPARE(login(aniEmail, aniPassword).status, 429);

    // Just under 15 minutes after the first four they still count...
    m_clock->advanceSeconds(5 * 60 - 1);
    QCOMPARE(login(aniEmail, aniPassword).status, 429);
    // ...and once they are 15 minutes old only one failure is left.
    m_clock->advanceSeconds(1);
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

// Without a reset, the second round would bring the count to eight and the final login would get
// 429. The success in between clears the first four, so each round stays at four.
void TestCloudAccountApi::successfulLoginResetsFailureCount() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    for (int attempt = 0; attempt < 4; ++attempt)
        QCOMPARE(login(aniEmail, QStringLiteral("salah")).status, 401);
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
    for (int attempt = 0; attempt < 4; ++attempt)
        QCOMPARE(login(aniEmail, QStringLiteral("salah")).status, 401);
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

// The data rows hold placeholder text, and the test replaces it with the real token.
void TestCloudAccountApi::meAcceptsOnlyLiveBearerToken_data() {
    // {token} stands for the token of a fresh login, {TOKEN} for it in upper case.
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<qint64>("laterSeconds");
    QTest::addColumn<int>("status");
    const qint64 day = 24 * 60 * 60;
    QTest::newRow("fresh token") << QStringLiteral("Bearer {token}") << qint64(0) << 200;
    QTest::newRow("scheme in lower case") << QStringLiteral("bearer {token}") << qint64(0) << 200;
    // A session still works after 29 days and is refused at exactly 30 days, which places the
    // lifetime boundary between them.
    QTest::newRow("29 days later") << QStringLiteral("Bearer {token}") << 29 * day << 200;
    QTest::newRow("30 days later") << QStringLiteral("Bearer {token}") << 30 * day << 401;
    QTest::newRow("no header") << QString() << qint64(0) << 401;
    QTest::newRow("other scheme") << QStringLiteral("Basic {token}") << qint64(0) << 401;
    QTest::newRow("bare token") << QStringLiteral("{token}") << qint64(0) << 401;
    QTest::newRow("empty bearer") << QStringLiteral("Bearer ") << qint64(0) << 401;
    QTest::newRow("not a token") << QStringLiteral("Bearer abc") << qint64(0) << 401;
    // A well-formed token that was never issued.
    QTest::newRow("unknown token")
        << QStringLiteral("Bearer ") + QString(64, u'0') << qint64(0) << 401;
    // The scheme word is matched regardless of case, but the token itself is not: its upper-case
    // form is refused.
    QTest::newRow("token in upper case") << QStringLiteral("Bearer {TOKEN}") << qint64(0) << 401;
    QTest::newRow("token with extra character")
        << QStringLiteral("Bearer {token}0") << qint64(0) << 401;
}

void TestCloudAccountApi::meAcceptsOnlyLiveBearerToken() {
    QFETCH(QString, authorization);
    QFETCH(qint64, laterSeconds);
    QFETCH(int, status);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString token = loginToken(aniEmail, aniPassword);
    QVERIFY(!token.isEmpty());
    m_clock->advanceSeconds(laterSeconds);

    // The fetched text is copied before replace, and both placeholders are filled in. A row
    // without placeholders stays as written.
    const QString header = QString(authorization)
                               .replace(QStringLiteral("{token}"), token)
                               .replace(QStringLiteral("{TOKEN}"), token.toUpper());
    const Reply reply = send("GET", QStringLiteral("/api/v1/me"), {}, header.toLatin1());
    QCOMPARE(reply.status, status);
    if (status == 200) {
        QCOMPARE(reply.body.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
        QCOMPARE(reply.body.value(QStringLiteral("data"))
                     .toObject()
                     .value(QStringLiteral("email"))
                     .toString(),
                 aniEmail);
    } else {
        // Every refused row gets the same body, so a client cannot tell a missing header from an
        // expired or unknown token.
        const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                                   {QStringLiteral("message"), sessionExpiredText}};
        QCOMPARE(reply.body, expected);
    }
}

// Two logins create two independent sessions, and logout ends only the one whose token it carries.
void TestCloudAccountApi::logoutRevokesOnlyThatToken() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString first = loginToken(aniEmail, aniPassword);
    const QString second = loginToken(aniEmail, aniPassword);
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(first != second);

    const Reply loggedOut = send("POST", QStringLiteral("/api/v1/logout"), {}, bearer(first));
    QCOMPARE(loggedOut.status, 200);
    const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("success")},
                               {QStringLiteral("message"), QStringLiteral("Logout berhasil")}};
    QCOMPARE(loggedOut.body, expected);

    const Reply revoked = send("GET", QStringLiteral("/api/v1/me"), {}, bearer(first));
    QCOMPARE(revoked.status, 401);
    QCOMPARE(revoked.body.value(QStringLiteral("message")).toString(), sessionExpiredText);
    // A revoked token cannot log out a second time; it gets the same 401 as any dead token.
    QCOMPARE(send("POST", QStringLiteral("/api/v1/logout"), {}, bearer(first)).status, 401);

    QCOMPARE(send("GET", QStringLiteral("/api/v1/me"), {}, bearer(second)).status, 200);
}

// Logout must work while the account is blocked, even though /me would answer 403. The 401 after
// reactivating shows the session itself is gone, not just hidden by the account state.
void TestCloudAccountApi::logoutWorksForBlockedAccount() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString token = loginToken(aniEmail, aniPassword);
    QVERIFY(!token.isEmpty());
    changeAccount(aniEmail, AccountState::Blocked, StoreSetup::Existing);

    QCOMPARE(send("POST", QStringLiteral("/api/v1/logout"), {}, bearer(token)).status, 200);
    changeAccount(aniEmail, AccountState::Active, StoreSetup::Existing);
    QCOMPARE(send("GET", QStringLiteral("/api/v1/me"), {}, bearer(token)).status, 401);
}

void TestCloudAccountApi::logoutRefusesWithoutLiveToken_data() {
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("no header") << QByteArray();
    QTest::newRow("unknown token") << "Bearer " + QByteArray(64, 'a');
    QTest::newRow("not a token") << QByteArrayLiteral("Bearer xyz");
}

// No account is needed: without a live token, logout fails before any account is looked at.
void TestCloudAccountApi::logoutRefusesWithoutLiveToken() {
    QFETCH(QByteArray, authorization);
    const Reply reply = send("POST", QStringLiteral("/api/v1/logout"), {}, authorization);
    QCOMPARE(reply.status, 401);
    const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                               {QStringLiteral("message"), sessionExpiredText}};
    QCOMPARE(reply.body, expected);
}

// Each body is unusable in its own way, from non-JSON text to wrong field types. All must produce
// the same 400 reply.
void TestCloudAccountApi::malformedBodiesAreRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << QByteArrayLiteral("email=ani&password=x");
    QTest::newRow("cut short") << QByteArrayLiteral("{\"email\":\"ani@toko.test\",\"pass");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("array") << QByteArrayLiteral("[\"ani@toko.test\",\"rahasia-ani\"]");
    QTest::newRow("string") << QByteArrayLiteral("\"ani@toko.test\"");
    QTest::newRow("number") << QByteArrayLiteral("42");
    QTest::newRow("null") << QByteArrayLiteral("null");
    QTest::newRow("e-mail is a number")
        << QByteArrayLiteral("{\"email\":42,\"password\":\"rahasia-ani\"}");
    QTest::newRow("password is null")
        << QByteArrayLiteral("{\"email\":\"ani@toko.test\",\"password\":null}");
    QTest::newRow("password is an object")
        << QByteArrayLiteral("{\"email\":\"ani@toko.test\",\"password\":{}}");
    QTest::newRow("e-mail missing") << QByteArrayLiteral("{\"password\":\"rahasia-ani\"}");
    QTest::newRow("password missing") << QByteArrayLiteral("{\"email\":\"ani@toko.test\"}");
    QTest::newRow("trailing garbage")
        << QByteArrayLiteral("{\"email\":\"ani@toko.test\",\"password\":\"rahasia-ani\"} x");
    // 100000 opening brackets must still produce the 400, and the service must keep answering, as
    // the closing login in the test checks.
    QTest::newRow("deep nesting") << QByteArray(100000, '[');
    QTest::newRow("invalid UTF-8")
        << QByteArrayLiteral("{\"email\":\"\xff\xfe\",\"password\":\"\xc3\"}");
}

void TestCloudAccountApi::malformedBodiesAreRefused() {
    QFETCH(QByteArray, body);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);

    const Reply reply = send("POST", QStringLiteral("/api/v1/login"), body);
    QCOMPARE(reply.status, 400);
    const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                               {QStringLiteral("message"), invalidJsonText}};
    QCOMPARE(reply.body, expected);

    // The refused body leaves the account and the service able to complete a normal login.
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

// Sizes are derived from CloudServer::maxBodyBytes, so the rows follow any change of that limit.
// The GET row shows the limit applies to every route, not only to login.
void TestCloudAccountApi::oversizedBodiesAreRefused_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qsizetype>("size");
    const qsizetype limit = CloudServer::maxBodyBytes;
    QTest::newRow("login, one byte over")
        << QByteArray("POST") << QStringLiteral("/api/v1/login") << limit + 1;
    QTest::newRow("login, 3 MiB") << QByteArray("POST") << QStringLiteral("/api/v1/login")
                                  << 3 * limit;
    QTest::newRow("logout") << QByteArray("POST") << QStringLiteral("/api/v1/logout") << 2 * limit;
    QTest::newRow("me with a body")
        << QByteArray("GET") << QStringLiteral("/api/v1/me") << 2 * limit;
}

void TestCloudAccountApi::oversizedBodiesAreRefused() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(qsizetype, size);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);

    // A valid login padded with spaces: only its size is wrong.
    QByteArray body = loginBody(aniEmail, aniPassword);
    // Trailing spaces are allowed after a JSON value, so the padded body is still a valid login
    // and only its size can be at fault. bodyAtTheLimitIsAccepted pads the same way up to the
    // limit and gets 200.
    body.append(QByteArray(size - body.size(), ' '));
    const Reply reply = send(verb, path, body);
    QCOMPARE(reply.status, 413);
    const QJsonObject expected{
        {QStringLiteral("status"), QStringLiteral("error")},
        {QStringLiteral("message"), QStringLiteral("Permintaan terlalu besar")}};
    QCOMPARE(reply.body, expected);

    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

void TestCloudAccountApi::bodyAtTheLimitIsAccepted() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    QByteArray body = loginBody(aniEmail, aniPassword);
    // A body of exactly maxBodyBytes is accepted, so the limit is inclusive.
    body.append(QByteArray(CloudServer::maxBodyBytes - body.size(), ' '));
    QCOMPARE(body.size(), CloudServer::maxBodyBytes);
    QCOMPARE(send("POST", QStringLiteral("/api/v1/login"), body).status, 200);
}

// A raw socket is used because the normal client would never announce a length it does not send.
void TestCloudAccountApi::connectionBufferingTooMuchIsCutOff() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);

    // A client announcing a huge body and sending more than the service buffers for one
    // request: it must be cut off instead of being read into memory without end.
    QTcpSocket socket;
    // Without NoProxy, a system proxy setting could intercept the loopback connection.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_origin.port()));
    QVERIFY(socket.waitForConnected(10000));
    socket.write(QByteArrayLiteral("POST /api/v1/login HTTP/1.1\r\n"
                                   "Host: 127.0.0.1\r\n"
                                   "Content-Type: application/json\r\n"
                                   "Content-Length: 1073741824\r\n\r\n"));
    // This is 1 MiB beyond what the service buffers per request. QTcpSocket queues the bytes and
    // sends them while the event loop runs.
    socket.write(QByteArray(CloudServer::maxBufferedBytes + 1024 * 1024, ' '));

    QByteArray received;
    // QTRY_VERIFY_WITH_TIMEOUT runs the event loop, which keeps the writes going and fills
    // received until the service closes the connection, for at most 30 s.
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState, 30000);
    // Collects any bytes still unread after the socket reached the unconnected state.
    received += socket.readAll();
    // The 413 reply may be lost when the connection is reset under a still-sending client; if
    // anything arrived, it is that reply.
    if (!received.isEmpty()) {
        QVERIFY2(received.startsWith("HTTP/1.1 413"), received.left(200).constData());
        QVERIFY(received.contains("Permintaan terlalu besar"));
    }

    // The cut-off connection did not harm the service; a normal login still succeeds.
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

void TestCloudAccountApi::garbageOnTheWireIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray noise;
    // 1024 bytes cycling through every byte value four times. The blank line after them ends a
    // head, so the service has something complete to judge.
    for (int i = 0; i < 1024; ++i)
        noise.append(static_cast<char>(i % 256));
    QTest::newRow("binary noise") << noise + "\r\n\r\n";
    QTest::newRow("not HTTP") << QByteArrayLiteral("HELLO\r\n\r\n");
    QTest::newRow("unknown HTTP version") << QByteArrayLiteral("GET /api/v1/me HTTP/9\r\n\r\n");
    QTest::newRow("header without colon")
        << QByteArrayLiteral("GET /api/v1/me HTTP/1.1\r\nthis is no header\r\n\r\n");
    QTest::newRow("negative length")
        << QByteArrayLiteral("POST /api/v1/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n");
    // The announced length has more digits than a 64-bit integer can hold.
    QTest::newRow("absurd length") << QByteArrayLiteral(
        "POST /api/v1/login HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n{}");
    QTest::newRow("bad chunk size") << QByteArrayLiteral(
        "POST /api/v1/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n\r\n");
    QTest::newRow("huge header line")
        << "GET /api/v1/me HTTP/1.1\r\nX-Pad: " + QByteArray(200000, 'a') + "\r\n\r\n";
    QTest::newRow("unknown method") << QByteArrayLiteral("BREW /api/v1/login HTTP/1.1\r\n\r\n");
    // sizeof minus one drops only the terminating NUL. Building the QByteArray from the pointer
    // alone would stop at the NUL inside the path.
    static constexpr char kNulInPath[] = "GET /api/v1/me\0 HTTP/1.1\r\n\r\n";
    QTest::newRow("NUL in the path") << QByteArray(kNulInPath, sizeof kNulInPath - 1);
}

void TestCloudAccountApi::garbageOnTheWireIsRefused() {
    QFETCH(QByteArray, bytes);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);

    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_origin.port()));
    QVERIFY(socket.waitForConnected(10000));
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    socket.write(bytes);

    // Either the service hangs up, or it answers with a whole reply.
    const auto replyComplete = [&] {
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("Content-Length: (\\d+)"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(received.left(headerEnd)));
        return length.hasMatch() &&
               received.size() >= headerEnd + 4 + length.captured(1).toLongLong();
    };
    // Either the service hangs up or it has sent a whole reply, whichever comes first within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QAbstractSocket::UnconnectedState || replyComplete(),
                             10000);
    // A hang-up with no reply at all is acceptable. Any reply must be a 4xx with a JSON body whose
    // status is error.
    if (!received.isEmpty()) {
        QVERIFY2(QRegularExpression(QStringLiteral("^HTTP/1\\.1 4\\d\\d "))
                     .match(QString::fromLatin1(received.left(20)))
                     .hasMatch(),
                 received.left(100).constData());
        const QJsonObject body =
            QJsonDocument::fromJson(received.sliced(received.indexOf("\r\n\r\n") + 4)).object();
        QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
    }

    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

// A known path used with the wrong method gets the same 404 as an unknown path. So do a trailing
// slash, a sub-path and another API version.
void TestCloudAccountApi::unknownRoutesAnswerJson404_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << QByteArray("GET") << QStringLiteral("/");
    QTest::newRow("api base") << QByteArray("GET") << QStringLiteral("/api/v1");
    QTest::newRow("unknown endpoint") << QByteArray("GET") << QStringLiteral("/api/v1/nothing");
    QTest::newRow("login with GET") << QByteArray("GET") << QStringLiteral("/api/v1/login");
    QTest::newRow("me with POST") << QByteArray("POST") << QStringLiteral("/api/v1/me");
    QTest::newRow("logout with DELETE") << QByteArray("DELETE") << QStringLiteral("/api/v1/logout");
    QTest::newRow("below me") << QByteArray("GET") << QStringLiteral("/api/v1/me/extra");
    QTest::newRow("trailing slash") << QByteArray("POST") << QStringLiteral("/api/v1/login/");
    QTest::newRow("old api version") << QByteArray("POST") << QStringLiteral("/api/v0/login");
}

void TestCloudAccountApi::unknownRoutesAnswerJson404() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    // Every row carries a valid login body, so only the verb and path differ from a real login.
    const Reply reply = send(verb, path, loginBody(aniEmail, aniPassword));
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.contentType, QByteArrayLiteral("application/json"));
    const QJsonObject expected{{QStringLiteral("status"), QStringLiteral("error")},
                               {QStringLiteral("message"), QStringLiteral("Tidak ditemukan")}};
    QCOMPARE(reply.body, expected);
}

// The session table may hold only storageHash of the token; neither the token nor its upper-case
// form may appear anywhere.
void TestCloudAccountApi::tokenIsStoredOnlyAsItsHash() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString token = loginToken(aniEmail, aniPassword);
    QVERIFY(!token.isEmpty());

    {
        // A second, separately named connection reads the table. The block ends its query and
        // handle before removeDatabase, which Qt requires to drop the connection cleanly.
        QSqlDatabase reader =
            cloud_test_database::connect(m_database->location(), QStringLiteral("reader"));
        QVERIFY(reader.isOpen());
        QSqlQuery rows(QStringLiteral("SELECT * FROM sessions"), reader);
        int count = 0;
        while (rows.next()) {
            ++count;
            const QSqlRecord record = rows.record();
            // Every column, read as text, is searched for the token regardless of case. A failure
            // names the column.
            for (int column = 0; column < record.count(); ++column)
                QVERIFY2(!record.value(column).toString().contains(token, Qt::CaseInsensitive),
                         qPrintable(record.fieldName(column)));
            QCOMPARE(record.value(QStringLiteral("token_hash")).toString(),
                     session_tokens::storageHash(token));
        }
        // One login must leave exactly one session row.
        QCOMPARE(count, 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));

    // Not anywhere in what the database keeps either, nor the password.
    const QByteArray stored = databaseFileBytes();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(token.toLatin1()));
    QVERIFY(!stored.contains(token.toUpper().toLatin1()));
    QVERIFY(!stored.contains(aniPassword.toUtf8()));
}

void TestCloudAccountApi::loginRefusesEmailThatIsNoAddress_data() {
    QTest::addColumn<QString>("email");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces only") << QStringLiteral("   ");
    QTest::newRow("password typed in") << aniPassword;
    QTest::newRow("two @") << QStringLiteral("ani@@toko.test");
    QTest::newRow("space inside") << QStringLiteral("ani lestari@toko.test");
    QTest::newRow("nothing before @") << QStringLiteral("@toko.test");
    QTest::newRow("nothing after @") << QStringLiteral("ani@");
    QTest::newRow("control character") << QStringLiteral("ani\u0001@toko.test");
    // The row names give the lengths: a 65-character local part, and 4 + 246 + 5 = 255 characters
    // in total.
    QTest::newRow("local part of 65") << QString(65, u'a') + QStringLiteral("@toko.test");
    QTest::newRow("255 characters")
        << QStringLiteral("ani@") + QString(246, u'd') + QStringLiteral(".test");
    QTest::newRow("1 MiB") << QStringLiteral("ani@") + QString(1024 * 1024 - 100, u'd');
}

void TestCloudAccountApi::loginRefusesEmailThatIsNoAddress() {
    QFETCH(QString, email);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    // The stored size is measured before the attempts, to bound how much they add.
    const qsizetype sizeBefore = databaseFileBytes().size();

    // Ten attempts, twice the five that throttle a real e-mail, all get 400 and never 429. The
    // format check runs before the throttle and records nothing.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const Reply reply = login(email, QStringLiteral("salah"));
        QCOMPARE(reply.status, 400);
        const QJsonObject expected{
            {QStringLiteral("status"), QStringLiteral("error")},
            {QStringLiteral("message"), QStringLiteral("Format email tidak valid")}};
        QCOMPARE(reply.body, expected);
    }
    // Nothing was stored (and so nothing counts against a real account).
    QCOMPARE(storedLoginFailures(), 0);
    // A 64 KiB bound rather than zero growth; storing even one copy of the 1 MiB e-mail would
    // exceed it.
    QVERIFY2(databaseFileBytes().size() - sizeBefore < 64 * 1024,
             qPrintable(QString::number(databaseFileBytes().size() - sizeBefore)));
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

void TestCloudAccountApi::failedLoginsKeepNoEmailOrAddressText() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString typo = QStringLiteral("ani.salah-ketik@toko.test");
    QCOMPARE(login(typo, aniPassword).status, 401);
    QCOMPARE(login(aniEmail, QStringLiteral("salah")).status, 401);

    // One row for the e-mail and one for the address of each failure, each a keyed hash.
    QCOMPARE(storedLoginFailures(), 4);
    QSqlQuery keys = m_database->exec(QStringLiteral("SELECT throttle_key FROM login_failures"));
    while (keys.next())
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(keys.value(0).toString())
                    .hasMatch());
    // The stored bytes are lowered once, so each search below finds its text in any letter case.
    const QByteArray files = databaseFileBytes().toLower();
    QVERIFY(!files.contains(typo.toUtf8()));
    QVERIFY(!files.contains("salah-ketik"));
    QVERIFY(!files.contains("127.0.0.1"));

    // The throttle still counts the e-mail whatever its letter case.
    for (int attempt = 0; attempt < 4; ++attempt)
        QCOMPARE(login(QStringLiteral("ANI@TOKO.TEST"), QStringLiteral("salah")).status, 401);
    QCOMPARE(login(aniEmail, aniPassword).status, 429);
}

void TestCloudAccountApi::loginIsThrottledPerAddress() {
    CloudServerSettings settings;
    // The per-address limit is lowered to three, so it is reached before the per-e-mail limit of
    // five could apply.
    settings.maxFailedLoginsPerAddress = 3;
    startServer(settings);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);

    // Each e-mail fails once only, so the per-e-mail limit never applies...
    for (int attempt = 0; attempt < 3; ++attempt)
        QCOMPARE(login(QStringLiteral("tebak%1@toko.test").arg(attempt), aniPassword).status, 401);
    // ...but this address is done guessing, even with the right password.
    QCOMPARE(login(QStringLiteral("tebak9@toko.test"), aniPassword).status, 429);
    const Reply refused = login(aniEmail, aniPassword);
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.body.value(QStringLiteral("message")).toString(), throttledText);

    // Another address is not affected.
    RawHttpConnection other(port(), QHostAddress(QStringLiteral("127.0.0.2")));
    QVERIFY(other.waitForConnected());
    other.send(RawHttpConnection::request("POST", "/api/v1/login",
                                          {"Content-Type: application/json"},
                                          loginBody(aniEmail, aniPassword)));
    const auto fromOther = other.nextReply();
    QVERIFY(fromOther);
    QCOMPARE(fromOther->status, 200);

    // Fifteen minutes later the address may try again.
    m_clock->advanceSeconds(15 * 60);
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

void TestCloudAccountApi::guessesUnderWayCountAgainstTheLimit() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    // Eight guesses sent at once: each counts from the moment it arrives, not once its
    // password has been checked, so only five of them are checked at all.
    std::vector<std::unique_ptr<RawHttpConnection>> guesses;
    // All eight connections are opened before any request is sent, so the guesses reach the
    // service close together.
    for (int i = 0; i < 8; ++i) {
        auto guess = std::make_unique<RawHttpConnection>(port());
        QVERIFY(guess->waitForConnected());
        guesses.push_back(std::move(guess));
    }
    for (int i = 0; i < 8; ++i)
        guesses.at(static_cast<std::size_t>(i))
            ->send(RawHttpConnection::request(
                "POST", "/api/v1/login", {"Content-Type: application/json"},
                loginBody(aniEmail, QStringLiteral("tebakan-%1").arg(i))));
    QMap<int, int> statuses;
    for (const auto& guess : guesses) {
        const auto reply = guess->nextReply();
        QVERIFY(reply);
        ++statuses[reply->status];
    }
    // Exactly five guesses are checked and refused with 401. The other three get 429, because
    // guesses still in progress already count toward the limit.
    QCOMPARE(statuses, (QMap<int, int>{{401, 5}, {429, 3}}));
    // The five counted failures throttle the account even for the right password.
    QCOMPARE(login(aniEmail, aniPassword).status, 429);
}

void TestCloudAccountApi::meIsAnsweredWhileLoginsWait() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    const QString token = loginToken(aniEmail, aniPassword);
    QVERIFY(!token.isEmpty());

    // Real password cost and a single worker: each login below takes tens of milliseconds
    // of Argon2id, one after the other.
    m_client.reset();
    m_server.reset();
    m_hasher = std::make_unique<PasswordHasher>(PasswordHasher::Strength::Interactive);
    CloudServerSettings settings;
    settings.passwordWorkers = 1;
    startServer(settings);

    // Each login uses its own unknown e-mail, so no single e-mail collects more than one failure.
    constexpr int logins = 8;
    std::vector<std::unique_ptr<RawHttpConnection>> waiting;
    for (int i = 0; i < logins; ++i) {
        auto connection = std::make_unique<RawHttpConnection>(port());
        QVERIFY(connection->waitForConnected());
        connection->send(RawHttpConnection::request(
            "POST", "/api/v1/login", {"Content-Type: application/json"},
            loginBody(QStringLiteral("tamu%1@toko.test").arg(i), QStringLiteral("salah"))));
        waiting.push_back(std::move(connection));
    }
    // The 50 ms pause gives all eight logins time to arrive before /me is sent.
    QTest::qWait(50); // every login has arrived and is queued

    const Reply me = send("GET", QStringLiteral("/api/v1/me"), {}, bearer(token));
    QCOMPARE(me.status, 200);
    std::vector<std::optional<RawHttpConnection::Reply>> replies;
    for (const auto& connection : waiting)
        replies.push_back(connection->nextReply(0));
    const auto answered = std::count_if(replies.cbegin(), replies.cend(),
                                        [](const auto& reply) { return reply.has_value(); });
    // The cheap request did not wait for the queue of password checks.
    QVERIFY2(answered <= logins / 2, qPrintable(QString::number(answered)));

    // The remaining replies may take up to 60 s each. Every login must end in 401.
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (!replies.at(i))
            replies.at(i) = waiting.at(i)->nextReply(60000);
        QVERIFY(replies.at(i));
        QCOMPARE(replies.at(i)->status, 401);
    }
}

// Only application/json is accepted, in any letter case and with or without parameters. A missing
// Content-Type is refused like a wrong one.
void TestCloudAccountApi::postBodiesMustBeJson_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::newRow("text/plain") << QByteArray("text/plain") << 415;
    QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded") << 415;
    QTest::newRow("multipart") << QByteArray("multipart/form-data; boundary=x") << 415;
    QTest::newRow("JSON-looking text") << QByteArray("text/json") << 415;
    QTest::newRow("none") << QByteArray() << 415;
    QTest::newRow("JSON") << QByteArray("application/json") << 200;
    QTest::newRow("JSON with charset") << QByteArray("application/json; charset=utf-8") << 200;
    QTest::newRow("JSON in capitals") << QByteArray("Application/JSON") << 200;
}

void TestCloudAccountApi::postBodiesMustBeJson() {
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    // Each call opens a fresh connection and adds a Content-Type field only when the row has one.
    const auto post = [&](const QString& password) {
        RawHttpConnection connection(port());
        QList<QByteArray> fields;
        if (!contentType.isEmpty())
            fields.append("Content-Type: " + contentType);
        connection.send(RawHttpConnection::request("POST", "/api/v1/login", fields,
                                                   loginBody(aniEmail, password)));
        return connection.nextReply();
    };

    const auto reply = post(aniPassword);
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    // For the accepted types, the first login succeeding is all this test checks.
    if (status != 415)
        return;
    QCOMPARE(reply->json().value(QStringLiteral("message")).toString(),
             QStringLiteral("Isi permintaan harus application/json"));
    // A web page posting wrong passwords cannot lock the owner out.
    for (int attempt = 0; attempt < 6; ++attempt)
        QCOMPARE(post(QStringLiteral("salah")).value().status, 415);
    QCOMPARE(storedLoginFailures(), 0);
    QCOMPARE(login(aniEmail, aniPassword).status, 200);
}

// Accepted Host values reach /me and get 401 for the missing token. Refused ones get 421,
// including names that merely begin with or contain a loopback address.
void TestCloudAccountApi::foreignHostIsRefused_data() {
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("status");
    QTest::newRow("127.0.0.1") << QByteArray("127.0.0.1") << 401;
    QTest::newRow("127.0.0.1 with port") << QByteArray("127.0.0.1:8787") << 401;
    QTest::newRow("localhost with port") << QByteArray("LocalHost:8787") << 401;
    QTest::newRow("other loopback address") << QByteArray("127.1.2.3") << 401;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:8787") << 401;
    QTest::newRow("a web site's name") << QByteArray("evil.example") << 421;
    QTest::newRow("a web site's name with port") << QByteArray("evil.example:8787") << 421;
    QTest::newRow("loopback as a subdomain") << QByteArray("127.0.0.1.evil.example") << 421;
    QTest::newRow("localhost as a prefix") << QByteArray("localhost.evil.example") << 421;
    QTest::newRow("LAN address") << QByteArray("192.168.1.10:8787") << 421;
    QTest::newRow("port that is no number") << QByteArray("127.0.0.1:x") << 421;
}

void TestCloudAccountApi::foreignHostIsRefused() {
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    RawHttpConnection connection(port());
    // The request is written by hand, so its only Host field is the row's value.
    connection.send("GET /api/v1/me HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    const auto reply = connection.nextReply();
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    if (status == 421)
        QCOMPARE(reply->json().value(QStringLiteral("message")).toString(),
                 QStringLiteral("Host tidak dikenal"));
}

// A cross-origin preflight finds no route and gets 404. The real login still succeeds, and neither
// reply may carry any Access-Control- header.
void TestCloudAccountApi::noCrossOriginHeaders() {
    QVERIFY(addUser(aniEmail, aniPassword) > 0);
    RawHttpConnection connection(port());
    // A browser's preflight finds nothing, and a reply to a page's request never invites it
    // to read it.
    connection.send(RawHttpConnection::request("OPTIONS", "/api/v1/login",
                                               {"Origin: http://evil.example",
                                                "Access-Control-Request-Method: POST",
                                                "Access-Control-Request-Headers: content-type"}));
    const auto preflight = connection.nextReply();
    QVERIFY(preflight);
    QCOMPARE(preflight->status, 404);
    connection.send(RawHttpConnection::request(
        "POST", "/api/v1/login", {"Origin: http://evil.example", "Content-Type: application/json"},
        loginBody(aniEmail, aniPassword)));
    const auto login = connection.nextReply();
    QVERIFY(login);
    QCOMPARE(login->status, 200);
    // Both replies are copied into the list and checked header by header, with the name matched
    // regardless of case.
    for (const auto& reply : {*preflight, *login}) {
        for (const auto& header : reply.headers)
            QVERIFY2(!header.first.toLower().startsWith("access-control-"),
                     header.first.constData());
    }
}

void TestCloudAccountApi::oversizedHeadsAreRefusedWith431_data() {
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::addColumn<int>("status");
    QList<QByteArray> hundred;
    // 99 fields plus the Host that request() adds make 100, which is still accepted and answered
    // with 401 for the missing token. One more field gives 431.
    for (int i = 0; i < 99; ++i) // and Host
        hundred.append("X-Field-" + QByteArray::number(i) + ": 1");
    QTest::newRow("100 fields") << hundred << 401;
    QTest::newRow("101 fields") << hundred + QList<QByteArray>{"X-One-More: 1"} << 431;
    QTest::newRow("one field of 20 KiB")
        << QList<QByteArray>{"X-Pad: " + QByteArray(20000, 'a')} << 431;
    QList<QByteArray> wide;
    // 90 lines of roughly 210 bytes each, together about 19 000 bytes. That is below the field
    // count of the accepted row but refused for its total size.
    for (int i = 0; i < 90; ++i)
        wide.append("X-Wide-" + QByteArray::number(i) + ": " + QByteArray(200, 'b'));
    QTest::newRow("90 fields of 200 bytes") << wide << 431;
    // An Authorization field among 150 others does not get the request past the head limits; the
    // reply is 431, not 401.
    QTest::newRow("a token among 150 fields")
        << QList<QByteArray>(150, "X-Noise: 1") + QList<QByteArray>{"Authorization: Bearer x"}
        << 431;
}

void TestCloudAccountApi::oversizedHeadsAreRefusedWith431() {
    QFETCH(QList<QByteArray>, fields);
    QFETCH(int, status);
    RawHttpConnection connection(port());
    connection.send(RawHttpConnection::request("GET", "/api/v1/me", fields));
    const auto reply = connection.nextReply();
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    if (status != 431)
        return;
    QCOMPARE(reply->json().value(QStringLiteral("message")).toString(),
             QStringLiteral("Header permintaan terlalu besar"));
    // After a 431, the service also closes the connection.
    QVERIFY(connection.waitForClosed());
}

TARVO_CLOUD_TEST_MAIN(TestCloudAccountApi)
#include "tst_cloud_account_api.moc"
