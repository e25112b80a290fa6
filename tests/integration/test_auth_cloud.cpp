/*
 * Integration tests for the program's login path, an AuthController over an ApiService, run
 * against a real tarvo-cloud process started by CloudServerProcess. Where it matters, the client's
 * report is compared with what the service answers when asked directly. Each test builds a
 * Fixture: it adds users to the cloud, then calls startCloud, which registers the ApiService for
 * the server's origin, then startSession, which registers an AuthController and waits for its
 * first session check. Stored logins are put into the secure store before startSession so that
 * check sees them. Calls run asynchronously and are followed through track() until done.
 */
#include "cloud_server_process.h"
#include "core/controllers/auth_controller.h"
#include "core/exceptions/app_exceptions.h"
#include "core/services/api_service.h"
#include "manual_app_lifecycle.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kEmail = QStringLiteral("kasir@toko.id");
const QString kPassword = QStringLiteral("rahasia-123");

// The defaults, status 0 and an empty body, are what rawRequest returns when no reply arrives
// within its wait.
struct RawReply {
    int status = 0;
    QJsonObject body;
};

// A request sent past the program's client, to see what the service itself answers.
RawReply rawRequest(const QUrl& origin, const QByteArray& verb, const QString& path,
                    const QJsonObject& body = {}, const QString& token = {}) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(origin.toString() + QStringLiteral("/api/v1") + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A GET goes out with no body. Every other verb carries the JSON body, which is an empty
    // object when none is given.
    QNetworkReply* reply = manager.sendCustomRequest(
        request, verb, verb == "GET" ? QByteArray() : QJsonDocument(body).toJson());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The spy is attached only after the request is sent, so a reply that has already finished has
    // already emitted its signal; waiting for it would just time out.
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    RawReply result;
    // toInt gives 0 when the reply carries no HTTP status.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A body that is not a JSON object comes back as an empty object.
    result.body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return result;
}

RawReply rawLogin(const QUrl& origin, const QString& email, const QString& password) {
    return rawRequest(
        origin, "POST", QStringLiteral("/login"),
        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
}

struct Fixture {
    Fixture() {
        // The static_cast holds because the object just put into the registry is a
        // ManualAppLifecycle. The pointer stays valid as long as the registry keeps it.
        lifecycle = &static_cast<ManualAppLifecycle&>(
            env.registry().put<AppLifecycle>(std::make_unique<ManualAppLifecycle>()));
    }

    bool startCloud() {
        if (!cloud.start()) {
            qWarning().noquote() << "tarvo-cloud:" << cloud.errorString();
            return false;
        }
        // The ApiService is created only after a successful start, with the origin the running
        // server reports.
        api = &env.registry().put(std::make_unique<ApiService>(env.registry(), cloud.origin()));
        return true;
    }

    AuthController& startSession() {
        auto controller = std::make_unique<AuthController>(env.registry());
        controller->setCheckLimits(5000ms, 5000ms);
        // The spy is attached before the controller goes into the registry and before any event
        // loop runs, so a check that ends during the wait below is counted.
        QSignalSpy finished(controller.get(), &AuthController::sessionCheckFinished);
        auth = &env.registry().put(std::move(controller));
        // QTRY_ macros return from the enclosing function on failure, which only a void function
        // allows. The lambda takes that return, so a failure is recorded and startSession still
        // hands back *auth.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000); }();
        return *auth;
    }

    TestEnv env;
    CloudServerProcess cloud;
    ManualAppLifecycle* lifecycle = nullptr;
    ApiService* api = nullptr;
    AuthController* auth = nullptr;
};

} // namespace

class TestAuthCloud final : public QObject {
    Q_OBJECT
private slots:
    void loginConfirmAndLogout() {
        Fixture f;
        QVERIFY(f.cloud.addUser(kEmail, "Kasir Satu", 2, kPassword));
        QVERIFY(f.startCloud());
        AuthController& auth = f.startSession();
        QVERIFY(!auth.isLoggedIn());

        auto ok = track(auth.login(kEmail, kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
        QVERIFY(!ok->error);
        // A value of true is a successful login; false is a refusal; an error is a failure.
        QCOMPARE(ok->value, std::optional<bool>(true));
        QCOMPARE(auth.namaUser(), QStringLiteral("Kasir Satu"));
        QCOMPARE(auth.levelUser(), 2);
        QCOMPARE(auth.user().value("email").toString(), kEmail);
        const QString token = f.env.secureStore().values().value("auth_token");
        QVERIFY(!token.isEmpty());

        // The stored token opens the profile.
        auto me = track(f.api->getMe());
        QTRY_VERIFY_WITH_TIMEOUT(me->done, 10000);
        QCOMPARE(me->value->value("status").toString(), QStringLiteral("success"));
        QCOMPARE(me->value->value("data").toObject().value("email").toString(), kEmail);

        auto out = track(auth.logout());
        QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000);
        QVERIFY(!auth.isLoggedIn());
        // Logout removes every stored key, not just the token.
        QVERIFY(f.env.secureStore().values().isEmpty());
        // The service ended the session too: the old token no longer opens the profile.
        QCOMPARE(rawRequest(f.cloud.origin(), "GET", "/me", {}, token).status, 401);
    }

    void wrongPasswordIsARefusal() {
        Fixture f;
        QVERIFY(f.cloud.addUser(kEmail, "Kasir Satu", 2, kPassword));
        QVERIFY(f.startCloud());
        AuthController& auth = f.startSession();
        auto ok = track(auth.login(kEmail, "salah-sekali"));
        QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
        QVERIFY(!ok->error);
        // A wrong password ends as a plain refusal with no error, and the loading flag is cleared.
        QCOMPARE(ok->value, std::optional<bool>(false));
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.isLoading());
    }

    void accountRefusalsCarryTheServersMessage_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("type");
        QTest::newRow("inactive") << "inactive"
                                  << "Toko Test"
                                  << "inactive";
        QTest::newRow("blocked") << "blocked"
                                 << "Toko Test"
                                 << "blocked";
        // An active account with an empty store name is turned away too, as NoStoreException.
        QTest::newRow("no store") << "active"
                                  << ""
                                  << "store";
    }

    void accountRefusalsCarryTheServersMessage() {
        QFETCH(QString, state);
        QFETCH(QString, store);
        QFETCH(QString, type);
        Fixture f;
        QVERIFY(f.cloud.addUser(kEmail, "Kasir Satu", 2, kPassword, store, state));
        QVERIFY(f.startCloud());
        // The service is asked directly first, so the message checked later is the service's own
        // text. All three rows expect 403.
        const RawReply raw = rawLogin(f.cloud.origin(), kEmail, kPassword);
        QCOMPARE(raw.status, 403);
        const QString serverMessage = raw.body.value("message").toString();
        QVERIFY(!serverMessage.isEmpty());

        AuthController& auth = f.startSession();
        auto ok = track(auth.login(kEmail, kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
        // The type column picks the exception subclass that must be present.
        const bool rightType =
            type == "inactive"  ? ok->errorAs<AccountInactiveException>().has_value()
            : type == "blocked" ? ok->errorAs<AccountBlockedException>().has_value()
                                : ok->errorAs<NoStoreException>().has_value();
        QVERIFY(rightType);
        // Every row's exception is also an AccountException, carrying the server's message
        // unchanged.
        QCOMPARE(ok->errorAs<AccountException>()->message(), serverMessage);
        QVERIFY(!auth.isLoggedIn());
        QVERIFY(!auth.isLoading());
    }

    void tooManyAttemptsIsARefusalNotAFailure() {
        Fixture f;
        QVERIFY(f.cloud.addUser(kEmail, "Kasir Satu", 2, kPassword));
        QVERIFY(f.startCloud());
        AuthController& auth = f.startSession();
        for (int attempt = 0; attempt < 5; ++attempt) {
            auto ok = track(auth.login(kEmail, "salah-sekali"));
            QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
            QCOMPARE(ok->value, std::optional<bool>(false));
        }
        // Even the right password is turned away now; the answer is a refusal, not an error.
        auto ok = track(auth.login(kEmail, kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
        QVERIFY(!ok->error);
        QCOMPARE(ok->value, std::optional<bool>(false));
        QVERIFY(!auth.isLoggedIn());
        // A direct request shows the service answering 429 while the client reported only a
        // refusal.
        QCOMPARE(rawLogin(f.cloud.origin(), kEmail, kPassword).status, 429);
    }

    void rejectedTokenEndsTheLoginOnlyAfterTheStartupCheck() {
        Fixture f;
        QVERIFY(f.startCloud());
        f.env.secureStore().values().insert("auth_token", "token-yang-tidak-dikenal");
        f.env.secureStore().values().insert("auth_user",
                                            R"({"email":"ani@toko.id","name":"Ani","level":1})");
        AuthController& auth = f.startSession();
        // The service said 401 during the check: the check keeps the stored login.
        QVERIFY(auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("Ani"));

        // The first 401 outside the startup check does end the login: getMe yields a value rather
        // than an error, and the controller logs out. The name falls back to "User" and the store
        // is emptied.
        auto me = track(f.api->getMe());
        QTRY_VERIFY_WITH_TIMEOUT(me->done, 10000);
        QVERIFY(!me->error);
        QVERIFY(me->value->value("status").toString() != QStringLiteral("success"));
        QVERIFY(!me->value->value("message").toString().isEmpty());
        QVERIFY(!auth.isLoggedIn());
        QCOMPARE(auth.namaUser(), QStringLiteral("User"));
        QVERIFY(f.env.secureStore().values().isEmpty());
    }

    void storedLoginOpensWithTheServiceStopped() {
        Fixture f;
        QVERIFY(f.startCloud());
        f.cloud.stop();
        f.env.secureStore().values().insert("auth_token", "tok-123");
        f.env.secureStore().values().insert("auth_user",
                                            R"({"email":"ani@toko.id","name":"Ani","level":1,)"
                                            R"("member_pos_id":3})");
        AuthController& auth = f.startSession();
        QVERIFY(auth.isLoggedIn());
        // The stored "name" key comes back under "nama", and other fields such as member_pos_id
        // pass through.
        QCOMPARE(
            auth.user(),
            (QVariantMap{
                {"email", "ani@toko.id"}, {"nama", "Ani"}, {"level", 1}, {"member_pos_id", 3}}));
        // With the service stopped, no check succeeded, so no check time is recorded.
        QVERIFY(!auth.lastTokenCheck().has_value());
    }

    void storedLoginIsConfirmedAtTheNextStart() {
        Fixture f;
        QVERIFY(f.cloud.addUser(kEmail, "Kasir Satu", 1, kPassword));
        QVERIFY(f.startCloud());
        {
            AuthController& first = f.startSession();
            auto ok = track(first.login(kEmail, kPassword));
            QTRY_VERIFY_WITH_TIMEOUT(ok->done, 10000);
            QCOMPARE(ok->value, std::optional<bool>(true));
        }
        // A stored user that is out of date is replaced by the service's record.
        f.env.secureStore().values().insert("auth_user", R"({"email":"x","name":"Nama Lama"})");
        // The first controller is removed so the next startSession builds a fresh one that runs
        // its own startup check.
        QVERIFY(f.env.registry().remove<AuthController>());
        // Advancing the clock lets the check time compared below be told apart from the first
        // session's time.
        f.env.clock().advance(60'000);

        AuthController& next = f.startSession();
        QVERIFY(next.isLoggedIn());
        QCOMPARE(next.namaUser(), QStringLiteral("Kasir Satu"));
        QCOMPARE(next.levelUser(), 1);
        QCOMPARE(next.lastTokenCheck(), std::optional<QDateTime>(f.env.clock().now()));
        QVERIFY(f.env.secureStore().values().value("auth_user").contains("Kasir Satu"));
    }
};

QTEST_GUILESS_MAIN(TestAuthCloud)
#include "test_auth_cloud.moc"
