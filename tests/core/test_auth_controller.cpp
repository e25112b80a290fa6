/*
 * Tests AuthController's handling of a session: the start-up check of a stored token against the
 * /me endpoint, throttled re-checks on resume, login and logout, forced logout on a later 401,
 * account errors raised as typed exceptions, and the emptying of local data when a different
 * account logs in. Each test builds a Fixture inside a TestEnv registry, which holds a manually
 * driven lifecycle, an ApiService aimed at a StubHttpServer (or at a closed origin) and a
 * DatabaseRestore. The controller is registered last, by Fixture::start() or by the test itself.
 * Coroutine results are polled through the objects that track() returns (done, value, error,
 * errorAs) with QTRY macros, while the env clock is moved by hand to cross time limits.
 */
#include "core/controllers/auth_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/services/api_service.h"
#include "core/services/database_restore.h"
#include "manual_app_lifecycle.h"
#include "stub_http_server.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Endpoint paths that the stub keys its replies and request counts by: the start-up and resume
// checks call kMe, and login() calls kLogin.
const QByteArray kMe = "/api/v1/me";
const QByteArray kLogin = "/api/v1/login";
// A user as kept in the secure store under "auth_user". It uses the key "name", while the
// controller's in-memory map uses "nama". Its level 1 and member_pos_id 3 let tests tell this
// stored user apart from server replies.
const QString kStoredUser =
    QStringLiteral(R"({"email":"ani@toko.id","name":"Ani Lama","level":1,"member_pos_id":3})");

// A successful /me body whose user differs from kStoredUser only in its name, so a test can tell
// from namaUser() whether the reply was applied.
QByteArray meReply(const QString& name) {
    return QJsonDocument(QJsonObject{{"status", "success"},
                                     {"data", QJsonObject{{"email", "ani@toko.id"},
                                                          {"name", name},
                                                          {"level", 1},
                                                          {"member_pos_id", 3}}}})
        .toJson(QJsonDocument::Compact);
}

// A successful login body. Tests pass partial user objects here so that the controller's defaults
// for missing fields are exercised.
QByteArray loginReply(const QString& token, const QJsonObject& user) {
    return QJsonDocument(QJsonObject{{"status", "success"},
                                     {"data", QJsonObject{{"token", token}, {"user", user}}}})
        .toJson(QJsonDocument::Compact);
}

// Parses "auth_user" back out of the secure store. When the key is absent, the empty string fails
// to parse and the result is an empty map.
QVariantMap storedUser(TestEnv& env) {
    return QJsonDocument::fromJson(env.secureStore().values().value("auth_user").toUtf8())
        .object()
        .toVariantMap();
}

// Writes exactly one row into every table in kAllTables, parents before children so the ids line
// up. It also gives the single setting row non-default values, so a reset shows up both as empty
// tables and as restored settings.
void fillEveryTable(QSqlDatabase db) {
    const QStringList statements{
        "INSERT INTO kategori (id_kategori, nama_kategori) VALUES (1, 'Minuman')",
        "INSERT INTO produk (id_kategori, nama_produk, harga_beli, harga_jual, stok) VALUES (1, "
        "'Kopi', 3000, 5000, 10)",
        "INSERT INTO member (nama) VALUES ('Sari')",
        "INSERT INTO supplier (nama) VALUES ('PT Kopi')",
        "INSERT INTO penjualan (id_penjualan, total_item, total_harga, bayar, diterima) VALUES "
        "(1, 1, 5000, 5000, 5000)",
        "INSERT INTO penjualan_detail (id_penjualan, id_produk, harga_jual, jumlah, subtotal) "
        "VALUES (1, 1, 5000, 1, 5000)",
        "INSERT INTO pembelian (id_pembelian, id_supplier) VALUES (1, 1)",
        "INSERT INTO pembelian_detail (id_pembelian, id_produk, harga_beli, jumlah, subtotal) "
        "VALUES (1, 1, 3000, 1, 3000)",
        "INSERT INTO pengeluaran (deskripsi, nominal) VALUES ('Listrik', 100000)",
        "INSERT INTO penjualan_draft (id_draft) VALUES (1)",
        "INSERT INTO penjualan_draft_detail (id_draft, id_produk, harga_jual, jumlah, subtotal) "
        "VALUES (1, 1, 5000, 1, 5000)",
        "INSERT INTO penjualan_return (id_return, id_penjualan) VALUES (1, 1)",
        "INSERT INTO penjualan_return_detail (id_return, id_produk, jumlah, harga_jual, subtotal) "
        "VALUES (1, 1, 1, 5000, 5000)",
        "INSERT INTO penjualan_deleted (id_penjualan_asli) VALUES (9)",
        "INSERT INTO penjualan_server (id_penjualan) VALUES (1)",
        "INSERT INTO penjualan_detail_server (id_penjualan_detail) VALUES (1)",
        "INSERT INTO pembelian_server (id_pembelian) VALUES (1)",
        "INSERT INTO pembelian_detail_server (id_pembelian_detail) VALUES (1)",
        "INSERT INTO pengeluaran_server (id_pengeluaran) VALUES (1)",
        "UPDATE setting SET nama_perusahaan = 'Toko Lama', alamat = 'Jl. Lama 1', telepon = "
        "'0812', path_logo = '/logo.png', tipe_nota = 2, ppn_aktif = 1, ppn_persen = 11, "
        "promo_kode = 'HEMAT10', promo_nilai = 10"};
    // Each statement runs on its own, with no transaction around the batch.
    for (const QString& statement : statements)
        sql::exec(db, statement);
}

// The tables a reset must empty and that verifyNothingWasReset expects to hold one row each.
// Children come before their parents. "setting" is left out because it keeps its one row either
// way.
const QStringList kAllTables{"penjualan_draft_detail",
                             "penjualan_draft",
                             "penjualan_return_detail",
                             "penjualan_return",
                             "penjualan_deleted",
                             "penjualan_detail",
                             "penjualan",
                             "pembelian_detail",
                             "pembelian",
                             "pengeluaran",
                             "produk",
                             "kategori",
                             "member",
                             "supplier",
                             "penjualan_server",
                             "penjualan_detail_server",
                             "pembelian_server",
                             "pembelian_detail_server",
                             "pengeluaran_server"};

// The table name is concatenated into the SQL, so callers pass only the fixed names used in this
// file. COUNT(*) is aliased "n" so the row map can be read by that key.
qint64 rowCount(QSqlDatabase db, const QString& table) {
    return sql::selectOne(db, "SELECT COUNT(*) AS n FROM " + table)->value("n").toLongLong();
}

// A registry with the lifecycle, the server client and (by start()) the session controller.
struct Fixture {
    // An empty origin means the local stub is started and used. A given origin, such as
    // closedOrigin(), leaves the stub stopped, so every request fails to connect. QVERIFY inside a
    // constructor only returns early from it, and the test then goes on with a stub that never
    // started.
    explicit Fixture(const QUrl& origin = {}) {
        if (origin.isEmpty())
            QVERIFY(stub.start());
        // put() hands back a reference to the AppLifecycle base; it is cast back so tests can call
        // resume(). The cast holds because the object just stored is a ManualAppLifecycle.
        lifecycle = &static_cast<ManualAppLifecycle&>(
            env.registry().put<AppLifecycle>(std::make_unique<ManualAppLifecycle>()));
        // The services go into the registry here, before any AuthController exists. The controller
        // is only created later, in start() or in a test.
        api = &env.registry().put(std::make_unique<ApiService>(
            env.registry(), origin.isEmpty() ? stub.origin() : origin));
        // The backups (the one before a login as another account empties the tables) go here.
        UserFolders folders;
        folders.platformDownloads = backupFolder();
        folders.documents = env.dir();
        // The folder is created up front, because the confirmed-reset test reads the backup file
        // straight out of it.
        QDir().mkpath(backupFolder());
        env.registry().put(std::make_unique<DatabaseRestore>(env.registry(), folders));
    }

    // Kept under the TestEnv directory, so each Fixture gets its own backup folder.
    QString backupFolder() const { return env.dir() + QStringLiteral("/Downloads"); }

    // Every table holds a row written under "lama@toko.id", and the service lets another
    // account log in: the login that has to empty the local data first.
    void prepareLoginOfAnotherAccount() {
        fillEveryTable(env.db());
        env.preferences().setValue("last_logged_email", "lama@toko.id");
        // The login reply's user carries no email, yet the tests that use this helper still expect
        // the reset to be offered.
        stub.setReply(kLogin, 200, loginReply("tok", QJsonObject{{"name", "Ani"}}));
    }

    // A refused or failed reset: still logged out, and every row and the last account kept.
    void verifyNothingWasReset() {
        QVERIFY(!auth->isLoggedIn());
        QVERIFY(!auth->isLoading());
        QVERIFY(!env.secureStore().values().contains("auth_token"));
        QCOMPARE(env.preferences().value("last_logged_email").toString(),
                 QStringLiteral("lama@toko.id"));
        // One row per table, exactly as fillEveryTable left them.
        for (const QString& table : kAllTables)
            QCOMPARE(rowCount(env.db(), table), 1);
    }

    // A stored login needs both keys. noStoredLoginOpensLoggedOut shows that either key alone
    // opens logged out.
    void storeLogin(const QString& token = QStringLiteral("tok-123")) {
        env.secureStore().values().insert("auth_token", token);
        env.secureStore().values().insert("auth_user", kStoredUser);
    }

    // Registers the controller (which starts the start-up check) and waits for the check.
    AuthController& start(std::chrono::milliseconds startupLimit = 2000ms) {
        // The limits are set before registering, because registering starts the start-up check
        // (see the comment above).
        auto controller = std::make_unique<AuthController>(env.registry());
        controller->setCheckLimits(startupLimit, 2000ms);
        // The spy must exist before put(). Otherwise a check that finishes at once could emit
        // sessionCheckFinished before anything is listening.
        finished =
            std::make_unique<QSignalSpy>(controller.get(), &AuthController::sessionCheckFinished);
        auth = &env.registry().put(std::move(controller));
        // QTest macros return on failure, and a bare return does not compile in a function
        // returning a reference, so the wait runs inside a lambda.
        [&] { QTRY_COMPARE(finished->count(), 1); }();
        return *auth;
    }

    TestEnv env;
    StubHttpServer stub;
    ManualAppLifecycle* lifecycle = nullptr;
    ApiService* api = nullptr;
    // Non-owning pointers into objects the registry owns. auth stays null until start() runs.
    AuthController* auth = nullptr;
    std::unique_ptr<QSignalSpy> finished;
};

// A confirmation of the reset that agrees and keeps what it was asked.
AuthController::ResetConfirmer agreeing(QList<LocalDataLoss>* asked) {
    // The coroutine captures the list pointer by value. A null pointer just skips the recording,
    // and the confirmer still answers yes.
    return [asked](LocalDataLoss loss) -> QCoro::Task<bool> {
        if (asked)
            *asked << loss;
        co_return true;
    };
}

} // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data supplies rows that its
// namesake reads with QFETCH.
class TestAuthController final : public QObject {
    Q_OBJECT
private slots:
    void defaultLimitsAreFiveAndEightSeconds() {
        QCOMPARE(AuthController::kStartupCheckLimit, 5000ms);
        QCOMPARE(AuthController::kResumeCheckLimit, 8000ms);
        // Built directly on the stack rather than put in the registry, with no server client
        // registered, so only the initial state is observed.
        TestEnv env;
        AuthController controller(env.registry());
        QVERIFY(controller.isCheckingSession()); // until the check has run
        QVERIFY(!controller.isLoggedIn());
        QVERIFY(!controller.lastTokenCheck().has_value());
    }

    // Each row leaves at least one of the two login keys missing, so none of them is a stored
    // login.
    void noStoredLoginOpensLoggedOut_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("user");
        QTest::newRow("nothing stored") << QString() << QString();
        QTest::newRow("token without user") << "tok-123" << QString();
        QTest::newRow("user without token") << QString() << kStoredUser;
    }

    void noStoredLoginOpensLoggedOut() {
        QFETCH(QString, token);
        QFETCH(QString, user);
        Fixture f;
        if (!token.isEmpty())
            f.env.secureStore().values().insert("auth_token", token);
        if (!user.isEmpty())
            f.env.secureStore().values().insert("auth_user", user);
        // "saved_password" is seeded so the final key list proves the controller clears only its
        // own two keys and leaves this one alone.
        f.env.secureStore().values().insert("saved_password", "pw");
        AuthController& auth = f.start();
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.isCheckingSession());
        QVERIFY(auth.user().isEmpty());
        // With no stored login, the server is never asked.
        QCOMPARE(f.stub.count(kMe), 0);
        QCOMPARE(f.env.secureStore().values().keys(), QStringList{"saved_password"});
    }

    // A successful check replaces the stored name, both in memory and in the store, and stamps
    // lastTokenCheck. The env clock is frozen, so comparing against now() is exact.
    void storedLoginConfirmedByTheServer() {
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, 200, meReply("Ani Baru"));
        AuthController& auth = f.start();
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani Baru"));
        QCOMPARE(storedUser(f.env).value("name").toString(), QStringLiteral("Ani Baru"));
        QCOMPARE(auth.lastTokenCheck(), std::optional<QDateTime>(f.env.clock().now()));
        QCOMPARE(f.stub.last().header("Authorization"), QByteArray("Bearer tok-123"));
    }

    // Every row fails to confirm the token, including a 401 and a success reply that carries no
    // data.
    void serverRefusalAtStartKeepsTheStoredUser_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not success") << 200 << QByteArray(R"({"status":"error"})");
        QTest::newRow("unauthorized during the check")
            << 401 << QByteArray(R"({"status":"error","message":"Token tidak valid"})");
        QTest::newRow("success without data") << 200 << QByteArray(R"({"status":"success"})");
        QTest::newRow("server error") << 500 << QByteArray("<html/>");
    }

    // During the start-up check a refusal keeps the stored login untouched and leaves
    // lastTokenCheck empty. Only a successful reply counts as a confirmation. Compare the next
    // test, where a 401 after start-up logs the user out.
    void serverRefusalAtStartKeepsTheStoredUser() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, status, body);
        AuthController& auth = f.start();
        QCOMPARE(f.stub.count(kMe), 1);
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani Lama"));
        QCOMPARE(auth.levelUser(), 1);
        QVERIFY(!auth.lastTokenCheck().has_value());
        QCOMPARE(f.env.secureStore().values().value("auth_token"), QStringLiteral("tok-123"));
        QCOMPARE(f.env.secureStore().values().value("auth_user"), kStoredUser);
    }

    // Once start-up is over, a 401 on any API call forces a logout. The caller of that call still
    // receives the server's body as a normal value, not as an error.
    void laterUnauthorizedForcesTheLogoutAndStillReturnsTheBody() {
        Fixture f;
        f.storeLogin();
        const QByteArray body = R"({"status":"error","message":"Token tidak valid"})";
        f.stub.setReply(kMe, 401, body);
        // The setting sync is made to answer 401 as well, so the pull below is the call that
        // triggers the logout.
        f.stub.setReply("/api/v1/sync/setting", 401, body);
        AuthController& auth = f.start();
        // The 401 from /me during start-up kept the login, as in the test above.
        QVERIFY(auth.isLoggedIn());
        f.env.secureStore().values().insert("saved_password", "pw");

        QSignalSpy loggedIn(&auth, &AuthController::isLoggedInChanged);
        auto reply = track(f.api->pullSetting());
        QTRY_VERIFY(reply->done);
        QVERIFY(!reply->error);
        QCOMPARE(reply->value->value("message").toString(), QStringLiteral("Token tidak valid"));
        QVERIFY(!auth.isLoggedIn());
        // The logout emits isLoggedInChanged exactly once.
        QCOMPARE(loggedIn.count(), 1);
        QVERIFY(auth.user().isEmpty());
        // "User" is the fallback name shown once no user is held.
        QCOMPARE(auth.namaUser(), QStringLiteral("User"));
        QCOMPARE(f.env.secureStore().values().keys(), QStringList{"saved_password"});
    }

    // A 401 from the login request itself is just a refused login. It returns false and emits
    // neither signal, because nobody was logged in.
    void unauthorizedWhileLoggedOutChangesNothing() {
        Fixture f;
        f.stub.setReply(kLogin, 401, R"({"status":"error","message":"Email atau password salah"})");
        AuthController& auth = f.start();
        QSignalSpy loggedIn(&auth, &AuthController::isLoggedInChanged);
        QSignalSpy user(&auth, &AuthController::userChanged);
        auto ok = track(auth.login("ani@toko.id", "salah"));
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->value, std::optional<bool>(false));
        QCOMPARE(loggedIn.count(), 0);
        QCOMPARE(user.count(), 0);
    }

    // When the server cannot be reached, the stored login is accepted offline. user() exposes the
    // stored "name" under the key "nama".
    void storedLoginWithServerUnreachable() {
        Fixture f(StubHttpServer::closedOrigin());
        f.storeLogin();
        AuthController& auth = f.start();
        QVERIFY(auth.isLoggedIn());
        QVERIFY(!auth.isCheckingSession());
        QCOMPARE(auth.user(), (QVariantMap{{"email", "ani@toko.id"},
                                           {"nama", "Ani Lama"},
                                           {"level", 1},
                                           {"member_pos_id", 3}}));
    }

    // The stub takes the request but never answers. With a 300 ms start-up limit, the check gives
    // up and keeps the stored user.
    void silentServerIsGivenUpAtTheLimit() {
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, 200, meReply("Tidak Datang"), StubHttpServer::Behaviour::NeverReply);
        AuthController& auth = f.start(300ms);
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani Lama"));
        // The request was ended, not left hanging: the server sees the connection close.
        QTRY_COMPARE(f.stub.closedConnections(), 1);
    }

    // Clearing isCheckingSession by hand lets the splash go on while the /me request is still
    // pending.
    void splashMayStopWaitingWhileTheCheckGoesOn() {
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, 200, meReply("Ani Baru"), StubHttpServer::Behaviour::NeverReply);
        auto controller = std::make_unique<AuthController>(f.env.registry());
        // Ten-second limits keep the check running for the whole test.
        controller->setCheckLimits(10s, 10s);
        AuthController& auth = f.env.registry().put(std::move(controller));
        QTRY_COMPARE(f.stub.count(kMe), 1);
        QVERIFY(auth.isLoggedIn()); // set before the server is asked
        QSignalSpy checking(&auth, &AuthController::isCheckingSessionChanged);
        auth.setCheckingSession(false);
        // The manual change emits isCheckingSessionChanged exactly once.
        QCOMPARE(checking.count(), 1);
        QVERIFY(!auth.isCheckingSession());
    }

    // The controller is removed while its /me request is still pending.
    void releasingTheControllerDuringTheCheckIsSafe() {
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, 200, meReply("Ani Baru"), StubHttpServer::Behaviour::NeverReply);
        auto controller = std::make_unique<AuthController>(f.env.registry());
        controller->setCheckLimits(200ms, 200ms);
        f.env.registry().put(std::move(controller));
        QTRY_COMPARE(f.stub.count(kMe), 1);
        // remove() returns true here, showing the controller was registered.
        QVERIFY(f.env.registry().remove<AuthController>());
        // The request ends at its limit and the check resumes without its controller.
        QTRY_COMPARE(f.stub.closedConnections(), 1);
        // The stored user is left exactly as it was written.
        QCOMPARE(f.env.secureStore().values().value("auth_user"), kStoredUser);
    }

    // Trace: confirmed at time T. A resume at T+60 000 ms is skipped. So is one at T+299 999 ms. A
    // resume at exactly T+300 s runs the check. The count of /me calls and the displayed name show
    // which resumes ran.
    void resumeChecksAtMostOnceInFiveMinutes() {
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, 200, meReply("Ani Lama"));
        AuthController& auth = f.start();
        const QDateTime confirmed = f.env.clock().now();
        QCOMPARE(auth.lastTokenCheck(), std::optional<QDateTime>(confirmed));
        QCOMPARE(f.stub.count(kMe), 1);

        // The stored name changes behind the controller's back: a resume that is let through
        // re-reads it at once, so the test sees without waiting whether the resume ran.
        const QString renamed =
            QStringLiteral(R"({"email":"ani@toko.id","name":"Ani Kedua","level":1})");
        f.env.secureStore().values().insert("auth_user", renamed);

        f.env.clock().advance(60'000);
        f.lifecycle->resume();
        f.env.clock().advance(3 * 60'000 + 59'999); // 4 min 59.999 s: still 4 whole minutes
        f.lifecycle->resume();
        // The old name is still shown, so neither skipped resume re-read the store.
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani Lama"));
        // A request sent after them arrives after anything they would have sent.
        auto marker = track(f.api->pullSetting());
        QTRY_VERIFY(marker->done);
        // Still one /me call after the marker request is done, so neither resume reached the
        // server.
        QCOMPARE(f.stub.count(kMe), 1);

        f.stub.setReply(kMe, 200, meReply("Ani Ketiga"));
        // Exactly five minutes after the confirmation: the first moment a resume is let through.
        f.env.clock().set(confirmed.addSecs(5 * 60));
        f.lifecycle->resume();
        // A resume that runs re-reads the stored user at once, before the server answers, so the
        // renamed user shows immediately.
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani Kedua"));
        // Then the /me reply arrives and its name replaces the stored one.
        QTRY_COMPARE(auth.namaUser(), QStringLiteral("Ani Ketiga"));
        QCOMPARE(f.stub.count(kMe), 2);
        // The confirmation time moves to the new clock value, which restarts the five-minute wait.
        QCOMPARE(auth.lastTokenCheck(), std::optional<QDateTime>(confirmed.addSecs(5 * 60)));
        QCOMPARE(storedUser(f.env).value("name").toString(), QStringLiteral("Ani Ketiga"));

        // Confirmed again just now: the next resume waits another five minutes.
        f.lifecycle->resume();
        // Same marker technique as above: once this reply is done, no second /me request has
        // arrived.
        auto marker2 = track(f.api->pullSetting());
        QTRY_VERIFY(marker2->done);
        QCOMPARE(f.stub.count(kMe), 2);
    }

    // With no confirmation on record, a resume checks at once, whatever the clock says.
    void resumeWithoutAnyConfirmationChecksAtOnce() {
        Fixture f(StubHttpServer::closedOrigin());
        f.storeLogin();
        AuthController& auth = f.start();
        QVERIFY(!auth.lastTokenCheck().has_value());
        // Logged in offline; now the server is back.
        QVERIFY(f.stub.start());
        // The client keeps its origin, so point a fresh one at the running stub.
        f.env.registry().put(std::make_unique<ApiService>(f.env.registry(), f.stub.origin()));
        // The reply is set before resume() so the very first check sees it.
        f.stub.setReply(kMe, 200, meReply("Ani Online"));
        f.lifecycle->resume();
        QTRY_COMPARE(auth.namaUser(), QStringLiteral("Ani Online"));
        QCOMPARE(f.stub.count(kMe), 1);
        // The offline start left lastTokenCheck empty; this check is the first one to set it.
        QCOMPARE(auth.lastTokenCheck(), std::optional<QDateTime>(f.env.clock().now()));
    }

    // While logged out, a resume sends nothing. The marker request makes sure any request a resume
    // might have sent would already have arrived.
    void resumeIsIgnoredWhileLoggedOut() {
        Fixture f;
        AuthController& auth = f.start();
        f.lifecycle->resume();
        auto marker = track(f.api->pullSetting());
        QTRY_VERIFY(marker->done);
        QCOMPARE(f.stub.count(kMe), 0);
        QVERIFY(!auth.isLoggedIn());
    }

    // A 401 on a resume check ends the login, unlike a 401 during the start-up check. The clock is
    // moved six minutes ahead so the resume is not throttled.
    void unauthorizedOnResumeEndsTheLogin() {
        Fixture f;
        f.storeLogin();
        f.stub.setReply(kMe, 200, meReply("Ani Lama"));
        AuthController& auth = f.start();
        f.stub.setReply(kMe, 401, R"({"status":"error","message":"Token kedaluwarsa"})");
        f.env.clock().advance(6 * 60'000);
        f.lifecycle->resume();
        QTRY_VERIFY(!auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("User"));
        QVERIFY(!f.env.secureStore().values().contains("auth_token"));
    }

    // The success path: the token, the user in storage format and the last email are all saved,
    // and the login counts as a token check.
    void loginStoresTokenAndUser() {
        Fixture f;
        f.stub.setReply(kLogin, 200,
                        loginReply("tok-baru", QJsonObject{{"email", "ani@toko.id"},
                                                           {"name", "Ani"},
                                                           {"level", 1},
                                                           {"member_pos_id", 4}}));
        AuthController& auth = f.start();
        QSignalSpy loading(&auth, &AuthController::isLoadingChanged);
        auto ok = track(auth.login("ani@toko.id", "rahasia"));
        // isLoading becomes true synchronously, as soon as login() is called and before any reply.
        QVERIFY(auth.isLoading());
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->value, std::optional<bool>(true));
        // Two changes: on when the request starts, off when it ends.
        QCOMPARE(loading.count(), 2);
        QVERIFY(!auth.isLoading());
        QVERIFY(auth.isLoggedIn());
        // The in-memory user uses the key "nama"; the stored copy below uses "name".
        QCOMPARE(
            auth.user(),
            (QVariantMap{
                {"email", "ani@toko.id"}, {"nama", "Ani"}, {"level", 1}, {"member_pos_id", 4}}));
        QCOMPARE(auth.levelUser(), 1);
        QCOMPARE(f.env.secureStore().values().value("auth_token"), QStringLiteral("tok-baru"));
        QCOMPARE(
            storedUser(f.env),
            (QVariantMap{
                {"email", "ani@toko.id"}, {"name", "Ani"}, {"level", 1}, {"member_pos_id", 4}}));
        QCOMPARE(f.env.preferences().value("last_logged_email").toString(),
                 QStringLiteral("ani@toko.id"));
        QCOMPARE(auth.lastTokenCheck(), std::optional<QDateTime>(f.env.clock().now()));
        // The password travels in the JSON body, and the login request carries no bearer header.
        QCOMPARE(json(f.stub.last().body).value("password").toString(), QStringLiteral("rahasia"));
        QVERIFY(!f.stub.last().hasHeader("Authorization"));
    }

    // None of these rows is an account error, so login() returns false rather than failing. A 403
    // with an unlisted code lands here too.
    void refusedLoginReturnsFalse_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("wrong password")
            << 401 << QByteArray(R"({"status":"error","message":"Email atau password salah"})");
        QTest::newRow("too many attempts")
            << 429 << QByteArray(R"({"status":"error","message":"Terlalu banyak percobaan"})");
        QTest::newRow("not success") << 200 << QByteArray(R"({"status":"gagal"})");
        QTest::newRow("other 403 code")
            << 403 << QByteArray(R"({"status":"error","code":"FORBIDDEN","message":"Tidak"})");
    }

    void refusedLoginReturnsFalse() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.stub.setReply(kLogin, status, body);
        AuthController& auth = f.start();
        auto ok = track(auth.login("ani@toko.id", "salah"));
        QTRY_VERIFY(ok->done);
        QVERIFY(!ok->error);
        QCOMPARE(ok->value, std::optional<bool>(false));
        QVERIFY(!auth.isLoading());
        QVERIFY(!auth.isLoggedIn());
        // Nothing is written on a refusal: the secure store stays empty and no last email is
        // recorded.
        QVERIFY(f.env.secureStore().values().isEmpty());
        QVERIFY(!f.env.preferences().contains("last_logged_email"));
    }

    // Server error codes and the exception type each must raise. Both store codes map to
    // NoStoreException.
    void accountErrorsReachTheCaller_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("type");
        QTest::newRow("inactive") << QByteArray("ACCOUNT_INACTIVE") << "inactive";
        QTest::newRow("blocked") << QByteArray("ACCOUNT_BLOCKED") << "blocked";
        QTest::newRow("no store") << QByteArray("NO_STORE") << "store";
        QTest::newRow("store not found") << QByteArray("STORE_NOT_FOUND") << "store";
    }

    void accountErrorsReachTheCaller() {
        QFETCH(QByteArray, code);
        QFETCH(QString, type);
        Fixture f;
        // Only the code changes between rows; the message stays the same so it can be checked
        // against the exception's text.
        f.stub.setReply(kLogin, 403,
                        R"({"status":"error","code":")" + code +
                            R"(","message":"Pesan dari server"})");
        AuthController& auth = f.start();
        auto ok = track(auth.login("ani@toko.id", "rahasia"));
        QTRY_VERIFY(ok->done);
        const bool rightType =
            type == "inactive"  ? ok->errorAs<AccountInactiveException>().has_value()
            : type == "blocked" ? ok->errorAs<AccountBlockedException>().has_value()
                                : ok->errorAs<NoStoreException>().has_value();
        QVERIFY(rightType);
        QCOMPARE(ok->errorAs<AccountException>()->message(), QStringLiteral("Pesan dari server"));
        QVERIFY(!auth.isLoading());
        QVERIFY(!auth.isLoggedIn());
    }

    // Transport failures and malformed success replies all end in the same AppError with a fixed
    // connection message, rather than in false.
    void otherLoginFailuresGiveTheConnectionText_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no reply") << false << QByteArray();
        QTest::newRow("success without token")
            << true << QByteArray(R"({"status":"success","data":{"user":{"name":"A"}}})");
        QTest::newRow("token not text")
            << true << QByteArray(R"({"status":"success","data":{"token":5,"user":{}}})");
        QTest::newRow("user not an object")
            << true << QByteArray(R"({"status":"success","data":{"token":"t","user":"A"}})");
        QTest::newRow("body not JSON") << true << QByteArray("<html/>");
        // Empty body here stands for a service that takes the request and never answers.
        QTest::newRow("never answers") << true << QByteArray();
    }

    void otherLoginFailuresGiveTheConnectionText() {
        QFETCH(bool, reachable);
        QFETCH(QByteArray, body);
        // Unreachable rows use the closed origin; all other rows use the running stub.
        Fixture f(reachable ? QUrl() : StubHttpServer::closedOrigin());
        // The status is 200 for every row. NeverReply is chosen only for the reachable row with an
        // empty body.
        f.stub.setReply(kLogin, 200, body,
                        reachable && body.isEmpty() ? StubHttpServer::Behaviour::NeverReply
                                                    : StubHttpServer::Behaviour::Reply);
        AuthController& auth = f.start();
        // A 300 ms login limit makes the never-answering row end quickly. The 10 s timeout below
        // bounds the whole wait.
        auth.setLoginLimit(300ms);
        auto ok = track(auth.login("ani@toko.id", "rahasia"));
        QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
        const auto error = ok->errorAs<AppError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->message(),
                 QStringLiteral("Tidak ada koneksi ke server. Periksa jaringan Anda."));
        QVERIFY(!auth.isLoading());
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!f.env.secureStore().values().contains("auth_token"));
    }

    // A reset happens only when a previous account is recorded and differs from the typed one
    // after case and surrounding spaces are ignored.
    void loginOfAnotherAccountEmptiesTheLocalData_data() {
        QTest::addColumn<QString>("lastEmail"); // null: never logged in here
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("reset");
        QTest::newRow("another account") << "lama@toko.id"
                                         << "baru@toko.id" << true;
        QTest::newRow("same account") << "ani@toko.id"
                                      << "ani@toko.id" << false;
        QTest::newRow("first login here") << QString() << "ani@toko.id" << false;
        // The same account typed another way must not wipe the shop's data.
        QTest::newRow("case differs") << "Ani@toko.id"
                                      << "ani@toko.id" << false;
        QTest::newRow("spaces around") << " ani@toko.id "
                                       << "ani@toko.id" << false;
    }

    void loginOfAnotherAccountEmptiesTheLocalData() {
        QFETCH(QString, lastEmail);
        QFETCH(QString, email);
        QFETCH(bool, reset);
        Fixture f;
        fillEveryTable(f.env.db());
        // isNull() rather than isEmpty() separates the "never logged in" row, which leaves the
        // preference unset.
        if (!lastEmail.isNull())
            f.env.preferences().setValue("last_logged_email", lastEmail);
        f.stub.setReply(kLogin, 200,
                        loginReply("tok", QJsonObject{{"email", email}, {"name", "Ani"}}));
        AuthController& auth = f.start();
        QList<LocalDataLoss> asked;
        // agreeing() records every question it is asked and always confirms.
        auto ok = track(auth.login(email, "rahasia", agreeing(&asked)));
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->value, std::optional<bool>(true));
        QCOMPARE(f.env.preferences().value("last_logged_email").toString(), email);
        // The one unsynced sale, purchase and expense were named before they went.
        QCOMPARE(asked.size(), reset ? 1 : 0);
        if (reset)
            QCOMPARE(asked.first().describe(),
                     QStringLiteral("1 penjualan, 1 pembelian, 1 pengeluaran"));

        for (const QString& table : kAllTables)
            QCOMPARE(rowCount(f.env.db(), table), reset ? 0 : 1);
        // The setting table keeps exactly one row either way.
        const auto setting = sql::select(f.env.db(), "SELECT * FROM setting");
        QCOMPARE(setting.size(), 1);
        const QVariantMap row = setting.first();
        if (reset) {
            // After a reset the default company name returns. The address becomes an empty string,
            // not null, while path_logo becomes null and tipe_nota returns to 1.
            QCOMPARE(row.value("nama_perusahaan").toString(), QStringLiteral("Tarvo POS"));
            QCOMPARE(row.value("alamat").toString(), QStringLiteral(""));
            QVERIFY(!row.value("alamat").isNull());
            QCOMPARE(row.value("telepon").toString(), QStringLiteral(""));
            QVERIFY(row.value("path_logo").isNull());
            QCOMPARE(row.value("tipe_nota").toLongLong(), 1);
        } else {
            QCOMPARE(row.value("nama_perusahaan").toString(), QStringLiteral("Toko Lama"));
            QCOMPARE(row.value("path_logo").toString(), QStringLiteral("/logo.png"));
            QCOMPARE(row.value("tipe_nota").toLongLong(), 2);
        }
        // Tax and promotion belong to the shop's server settings and stay either way.
        QCOMPARE(row.value("ppn_aktif").toLongLong(), 1);
        QCOMPARE(row.value("ppn_persen").toDouble(), 11.0);
        QCOMPARE(row.value("promo_kode").toString(), QStringLiteral("HEMAT10"));
        QCOMPARE(row.value("promo_nilai").toDouble(), 10.0);
    }

    // Confirming the reset never loses a sale for good: the data is saved first, where the
    // question said.
    void confirmedResetSavesTheLocalDataFirst() {
        Fixture f;
        // The clock is fixed, so the backup file name, which ends in the clock's date and time to
        // the minute, is known in advance.
        f.env.clock().set(QDateTime(QDate(2025, 6, 1), QTime(10, 5)));
        f.prepareLoginOfAnotherAccount();
        AuthController& auth = f.start();
        QList<LocalDataLoss> asked;
        auto ok = track(auth.login("baru@toko.id", "rahasia", agreeing(&asked)));
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->value, std::optional<bool>(true));
        const QString path =
            f.backupFolder() +
            QStringLiteral("/backup_tarvo_pos_sebelum_ganti_akun_20250601_1005.json");
        QCOMPARE(asked.size(), 1);
        // The question reports the path with native separators, so the expected path is converted
        // before comparing.
        QCOMPARE(asked.first().safetyBackupPath, QDir::toNativeSeparators(path));
        // The sales rows are gone, so the backup checked below was written before the reset.
        QCOMPARE(rowCount(f.env.db(), "penjualan"), 0);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The backup is a JSON object whose "data" maps each table name to an array of its rows.
        // The sale keeps is_synced 0, and the setting row is captured before it was reset.
        const QJsonObject data =
            QJsonDocument::fromJson(file.readAll()).object().value("data").toObject();
        const QJsonArray penjualan = data.value("penjualan").toArray();
        QCOMPARE(penjualan.size(), 1);
        QCOMPARE(penjualan.first().toObject().value("id_penjualan").toInt(), 1);
        QCOMPARE(penjualan.first().toObject().value("total_harga").toInt(), 5000);
        QCOMPARE(penjualan.first().toObject().value("is_synced").toInt(), 0);
        QCOMPARE(data.value("pengeluaran").toArray().size(), 1);
        QCOMPARE(data.value("setting").toArray().first().toObject().value("nama_perusahaan"),
                 QJsonValue("Toko Lama"));
    }

    // The confirmer agrees but first creates a directory at the backup path. Writing the backup
    // file then fails, the login is cancelled and nothing is deleted.
    void failedSafetyBackupDeletesNothingAndLogsNotIn() {
        Fixture f;
        f.prepareLoginOfAnotherAccount();
        AuthController& auth = f.start();
        // A folder where the backup file should go: the file cannot be written.
        AuthController::ResetConfirmer confirmer = [](LocalDataLoss loss) -> QCoro::Task<bool> {
            // safetyBackupPath uses native separators, so it is converted back before mkpath().
            QDir().mkpath(QDir::fromNativeSeparators(loss.safetyBackupPath));
            co_return true;
        };
        auto ok = track(auth.login("baru@toko.id", "rahasia", confirmer));
        QTRY_VERIFY(ok->done);
        const auto error = ok->errorAs<LocalBackupFailed>();
        QVERIFY(error.has_value());
        QVERIFY2(error->message().startsWith(QStringLiteral(
                     "Backup data lokal gagal, login dibatalkan dan data lokal tidak dihapus: ")),
                 qPrintable(error->message()));
        f.verifyNothingWasReset();
    }

    // Both a "no" answer and a missing confirmer count as declining.
    void declinedResetKeepsEverythingAndLogsNotIn_data() {
        QTest::addColumn<bool>("withConfirmer");
        QTest::newRow("user says no") << true;
        QTest::newRow("nobody to ask") << false;
    }

    void declinedResetKeepsEverythingAndLogsNotIn() {
        QFETCH(bool, withConfirmer);
        Fixture f;
        f.prepareLoginOfAnotherAccount();
        AuthController& auth = f.start();
        QList<LocalDataLoss> asked;
        // A default-constructed ResetConfirmer is empty and stands for "nobody to ask".
        AuthController::ResetConfirmer confirmer;
        if (withConfirmer)
            confirmer = [&asked](LocalDataLoss loss) -> QCoro::Task<bool> {
                asked << loss;
                co_return false;
            };
        auto ok = track(auth.login("baru@toko.id", "rahasia", confirmer));
        QTRY_VERIFY(ok->done);
        // Declining makes login() return false rather than raise an error.
        QCOMPARE(ok->value, std::optional<bool>(false));
        QCOMPARE(asked.size(), withConfirmer ? 1 : 0);
        f.verifyNothingWasReset();
    }

    // Synced transactions are in the cloud already: the reset goes on without asking, and the
    // store settings shown everywhere are read again.
    void resetOfSyncedDataAsksNothingAndReloadsTheSettings() {
        Fixture f;
        f.prepareLoginOfAnotherAccount();
        // Marking the only sale, purchase and expense as synced leaves nothing unsynced to count,
        // so no question is asked.
        for (const char* table : {"penjualan", "pembelian", "pengeluaran"})
            sql::exec(f.env.db(), QStringLiteral("UPDATE %1 SET is_synced = 1").arg(table));
        // SettingController is registered before the login, and the wait lets its first load show
        // the old company name.
        auto& settings =
            f.env.registry().put(std::make_unique<SettingController>(f.env.registry()));
        QTRY_COMPARE(settings.setting().nama_perusahaan, QStringLiteral("Toko Lama"));
        AuthController& auth = f.start();
        QList<LocalDataLoss> asked;
        auto ok = track(auth.login("baru@toko.id", "rahasia", agreeing(&asked)));
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->value, std::optional<bool>(true));
        QVERIFY(asked.isEmpty());
        QCOMPARE(rowCount(f.env.db(), "penjualan"), 0);
        // After the reset it shows the default name, so the settings were read again.
        QTRY_COMPARE(settings.setting().nama_perusahaan, QStringLiteral("Tarvo POS"));
    }

    // With one of the server tables dropped, the reset still succeeds and empties every other
    // table.
    void resetStillEmptiesTheRestWhenAServerCopyIsMissing() {
        Fixture f;
        f.prepareLoginOfAnotherAccount();
        sql::exec(f.env.db(), "DROP TABLE pembelian_server");
        AuthController& auth = f.start();
        // A null list: the confirmer agrees without recording anything.
        auto ok = track(auth.login("baru@toko.id", "rahasia", agreeing(nullptr)));
        QTRY_VERIFY(ok->done);
        QCOMPARE(ok->value, std::optional<bool>(true));
        for (const QString& table : kAllTables) {
            if (table != "pembelian_server")
                QCOMPARE(rowCount(f.env.db(), table), 0);
        }
    }

    // _mapUserData prefers "name" over "nama" and treats null as missing. Defaults: email "", name
    // "", level 2, member_pos_id 1. Present values are passed through unconverted, so the string
    // "3" stays a string.
    void mapUserDataFillsDefaults_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("nama instead of name")
            << QVariantMap{{"email", "s@toko.id"}, {"nama", "Sari"}}
            << QVariantMap{
                   {"email", "s@toko.id"}, {"nama", "Sari"}, {"level", 2}, {"member_pos_id", 1}};
        QTest::newRow("name wins over nama")
            << QVariantMap{{"name", "Nama A"}, {"nama", "Nama B"}, {"level", 1}}
            << QVariantMap{{"email", ""}, {"nama", "Nama A"}, {"level", 1}, {"member_pos_id", 1}};
        QTest::newRow("empty object")
            << QVariantMap{}
            << QVariantMap{{"email", ""}, {"nama", ""}, {"level", 2}, {"member_pos_id", 1}};
        QTest::newRow("null counts as missing")
            << QVariantMap{{"name", QVariant::fromValue(nullptr)},
                           {"nama", "Sari"},
                           {"level", QVariant::fromValue(nullptr)}}
            << QVariantMap{{"email", ""}, {"nama", "Sari"}, {"level", 2}, {"member_pos_id", 1}};
        QTest::newRow("values taken unchanged")
            << QVariantMap{{"level", "3"}, {"member_pos_id", 7}}
            << QVariantMap{{"email", ""}, {"nama", ""}, {"level", "3"}, {"member_pos_id", 7}};
    }

    void mapUserDataFillsDefaults() {
        QFETCH(QVariantMap, data);
        QFETCH(QVariantMap, expected);
        const QVariantMap mapped = AuthController::_mapUserData(data);
        // Values are compared as text, and separately on whether each one is a QString, so a
        // string "3" and an integer 3 are told apart.
        QCOMPARE(mapped.keys(), expected.keys());
        for (const QString& key : expected.keys()) {
            QCOMPARE(mapped.value(key).toString(), expected.value(key).toString());
            QCOMPARE(mapped.value(key).typeId() == QMetaType::QString,
                     expected.value(key).typeId() == QMetaType::QString);
        }
        // Storage format renames "nama" to "name", and mapping it back gives the same map.
        const QVariantMap stored = AuthController::_toStorageFormat(mapped);
        QCOMPARE(stored.keys(), (QStringList{"email", "level", "member_pos_id", "name"}));
        QCOMPARE(stored.value("name"), mapped.value("nama"));
        QCOMPARE(AuthController::_mapUserData(stored), mapped);
    }

    // When logged out, namaUser() and levelUser() give "User" and 2. Logout sends the bearer token
    // to the logout endpoint, clears the secure store and keeps last_logged_email.
    void namesAfterLogoutAndForceLogout() {
        Fixture f;
        f.stub.setReply(
            kLogin, 200,
            loginReply("tok-1",
                       QJsonObject{{"email", "ani@toko.id"}, {"name", "Ani"}, {"level", 1}}));
        f.stub.setReply("/api/v1/logout", 200, R"({"status":"success"})");
        AuthController& auth = f.start();
        QCOMPARE(auth.namaUser(), QStringLiteral("User"));
        QCOMPARE(auth.levelUser(), 2);

        auto first = track(auth.login("ani@toko.id", "rahasia"));
        QTRY_VERIFY(first->done);
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani"));
        QCOMPARE(auth.levelUser(), 1);

        auto out = track(auth.logout());
        QTRY_VERIFY(out->done);
        QCOMPARE(f.stub.last().path, QByteArray("/api/v1/logout"));
        QCOMPARE(f.stub.last().header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(!auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("User"));
        QCOMPARE(auth.levelUser(), 2);
        QVERIFY(f.env.secureStore().values().isEmpty());
        QCOMPARE(f.env.preferences().value("last_logged_email").toString(),
                 QStringLiteral("ani@toko.id"));

        auto second = track(auth.login("ani@toko.id", "rahasia"));
        QTRY_VERIFY(second->done);
        QVERIFY(auth.isLoggedIn());
        // forceLogout() drops the login at once. The store is cleared asynchronously, hence the
        // QTRY below.
        auth.forceLogout();
        QVERIFY(!auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("User"));
        QCOMPARE(auth.levelUser(), 2);
        QTRY_VERIFY(f.env.secureStore().values().isEmpty());
    }

    // Logout still clears the local login when its request cannot connect, and it reports no
    // error.
    void logoutWithTheServerDownStillLogsOut() {
        Fixture f(StubHttpServer::closedOrigin());
        f.storeLogin();
        AuthController& auth = f.start();
        QVERIFY(auth.isLoggedIn());
        auto out = track(auth.logout());
        QTRY_VERIFY(out->done);
        QVERIFY(!out->error);
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(f.env.secureStore().values().isEmpty());
    }

    // A level that is not a whole number gives levelUser() 2. The refusing /me reply keeps the
    // stored user, so that level is what gets read.
    void levelThatIsNotAWholeNumberCountsAsCashier() {
        Fixture f;
        f.env.secureStore().values().insert("auth_token", "tok");
        f.env.secureStore().values().insert("auth_user", R"({"name":"X","level":"admin"})");
        f.stub.setReply(kMe, 200, R"({"status":"error"})");
        AuthController& auth = f.start();
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(auth.levelUser(), 2);
    }

private:
    // Text that is not a JSON object gives an empty object.
    static QJsonObject json(const QByteArray& text) {
        return QJsonDocument::fromJson(text).object();
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAuthController)
#include "test_auth_controller.moc"
