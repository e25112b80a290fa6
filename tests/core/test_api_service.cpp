/*
 * Checks ApiService against a local stub HTTP server. Each test builds a Fixture that registers an
 * ApiService pointed at the stub, or at a closed origin, starts a call and waits with QTRY until
 * its TaskOutcome is done. It then inspects the request the stub recorded and the outcome's value
 * or typed error. callEndpoint turns a name into a call on each endpoint method, so the data
 * tables drive one check over all of them. The cases cover headers and token lookup, verb, path
 * and body, refusals returned as values, account codes at login, transport failures with each
 * method's prefix, time and size limits, malformed bodies, logout cleanup and which origins are
 * accepted.
 */
#include "core/exceptions/app_exceptions.h"
#include "core/services/api_service.h"
#include "stub_http_server.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A minimal success body; endpoints hand it back unchanged as their value, as the endpoint table
// checks.
const QByteArray kSuccess = R"({"status":"success","data":{"n":1}})";

// The highest resident memory of this process so far (VmHWM), in bytes; 0 where unknown.
qint64 peakMemory() {
    // Reads the Linux process status file; where it cannot be opened the function gives 0, and so
    // does a file without a VmHWM line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Invalid JSON or a top-level array gives an empty object.
QJsonObject json(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

// For logout, whose result is optional: no reply body becomes an empty object, so every endpoint
// fits the same QJsonObject task.
QCoro::Task<QJsonObject> bodyOf(QCoro::Task<std::optional<QJsonObject>> task) {
    const std::optional<QJsonObject> body = co_await std::move(task);
    co_return body.value_or(QJsonObject{});
}

// For postJson: keeps the body and drops the HTTP status, which postJsonReportsTheHttpStatus
// checks on its own.
QCoro::Task<QJsonObject> bodyOf(QCoro::Task<ApiReply> task) {
    const ApiReply reply = co_await std::move(task);
    co_return reply.body;
}

// Every endpoint method by name, so one table can drive them all. Each gives the body the
// method handed back (an empty object for a logout without reply).
QCoro::Task<QJsonObject> callEndpoint(ApiService& api, const QString& name) {
    // One-element list passed wherever a push call takes a non-empty array, which is why the
    // expected bodies show [{"id":1}] there and [] elsewhere.
    const QJsonArray rows{QJsonObject{{"id", 1}}};
    if (name == "login")
        return api.login("kasir@toko.id", "rahasia");
    if (name == "getMe")
        return api.getMe();
    if (name == "logout")
        return bodyOf(api.logout());
    // The promo code is given with blanks around it; the expected body carries "HEMAT10", so it is
    // trimmed before sending.
    if (name == "calculatePayment")
        return api.calculatePayment(
            10, 50000,
            QJsonArray{QJsonObject{{"id_produk", 3}, {"jumlah", 2}, {"harga_jual", 15000}}},
            "  HEMAT10 ");
    // An all-blank promo code leaves kode_promo out of the body entirely, as the matching table
    // row expects.
    if (name == "calculatePayment without promo")
        return api.calculatePayment(0, 0, QJsonArray{}, "   ");
    if (name == "pullMasterData")
        return api.pullMasterData();
    if (name == "pullSetting")
        return api.pullSetting();
    if (name == "pullTransaksi")
        return api.pullTransaksi("2024-03-01", "2024-03-05");
    if (name == "pushTransaksi")
        return api.pushTransaksi(rows, QJsonArray{}, rows);
    if (name == "pushAllData")
        return api.pushAllData(rows, rows, QJsonArray{}, rows, QJsonArray{}, rows, QJsonArray{});
    // The path is relative to the base URL, so "/ai/chat" is sent as "/api/v1/ai/chat".
    if (name == "postJson")
        return bodyOf(api.postJson("/ai/chat", QJsonObject{{"message", "halo"}}));
    // A name missing from this chain throws at once, since this function is not a coroutine, so a
    // misspelled table row stops the test instead of calling nothing.
    throw std::logic_error("unknown endpoint");
}

// Unlike the chat tests' fixture, this one stores no token, so requests carry no Authorization
// header unless a test puts one in the secure store.
struct Fixture {
    explicit Fixture(const QUrl& origin = {}) {
        if (origin.isEmpty())
            QVERIFY(stub.start());
        api = &env.registry().put(std::make_unique<ApiService>(
            env.registry(), origin.isEmpty() ? stub.origin() : origin));
    }
    TestEnv env;
    StubHttpServer stub;
    ApiService* api = nullptr;
};

} // namespace

class TestApiService final : public QObject {
    Q_OBJECT
private slots:
    // With no stored token the header is left out, not sent empty, while the JSON Content-Type and
    // Accept headers go even with a bodiless GET.
    void requestWithoutTokenHasNoAuthorization() {
        Fixture f;
        f.stub.setReply("/api/v1/me", 200, kSuccess);
        auto reply = track(f.api->getMe());
        QTRY_VERIFY(reply->done);
        QVERIFY(!reply->error);
        QCOMPARE(f.stub.requests().size(), 1);
        const auto request = f.stub.last();
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    // The token is looked up on each call rather than once, so changes to the stores between calls
    // show up in the next request's header.
    void tokenIsReadForEveryRequest() {
        Fixture f;
        f.stub.setReply("/api/v1/me", 200, kSuccess);
        f.env.secureStore().values().insert("auth_token", "tok-123");
        auto first = track(f.api->getMe());
        QTRY_VERIFY(first->done);
        QCOMPARE(f.stub.last().header("Authorization"), QByteArray("Bearer tok-123"));

        // A copy left in the old plain preferences is used (and moved) too.
        f.env.secureStore().values().clear();
        f.env.preferences().setValue("auth_token", "lama-456");
        auto second = track(f.api->getMe());
        QTRY_VERIFY(second->done);
        QCOMPARE(f.stub.last().header("Authorization"), QByteArray("Bearer lama-456"));
        // The legacy copy is removed from the preferences once read.
        QVERIFY(!f.env.preferences().contains("auth_token"));

        // The secure store is emptied again; the preferences copy is already gone, so no token
        // source remains and the third request goes without the header.
        f.env.secureStore().values().clear();
        auto third = track(f.api->getMe());
        QTRY_VERIFY(third->done);
        QCOMPARE(f.stub.requests().size(), 3);
        QVERIFY(!f.stub.last().hasHeader("Authorization"));
    }

    // One row per endpoint: the target includes any query string, and an empty body column means
    // the request must carry no body.
    void endpointsSendTheirVerbPathAndBody_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body"); // empty: no body at all

        QTest::newRow("login") << "login" << QByteArray("POST") << QByteArray("/api/v1/login")
                               << QByteArray(R"({"email":"kasir@toko.id","password":"rahasia"})");
        QTest::newRow("getMe") << "getMe" << QByteArray("GET") << QByteArray("/api/v1/me")
                               << QByteArray();
        QTest::newRow("logout") << "logout" << QByteArray("POST") << QByteArray("/api/v1/logout")
                                << QByteArray();
        QTest::newRow("calculatePayment")
            << "calculatePayment" << QByteArray("POST")
            << QByteArray("/api/v1/sync/calculate-payment")
            << QByteArray(R"({"diskon":10,"diterima":50000,"items":[{"id_produk":3,"jumlah":2,)"
                          R"("harga_jual":15000}],"kode_promo":"HEMAT10"})");
        QTest::newRow("calculatePayment without promo")
            << "calculatePayment without promo" << QByteArray("POST")
            << QByteArray("/api/v1/sync/calculate-payment")
            << QByteArray(R"({"diskon":0,"diterima":0,"items":[]})");
        QTest::newRow("pullMasterData") << "pullMasterData" << QByteArray("GET")
                                        << QByteArray("/api/v1/sync/pull") << QByteArray();
        QTest::newRow("pullSetting") << "pullSetting" << QByteArray("GET")
                                     << QByteArray("/api/v1/sync/setting") << QByteArray();
        // The date range travels as the dari and sampai query parameters, in the order given.
        QTest::newRow("pullTransaksi")
            << "pullTransaksi" << QByteArray("GET")
            << QByteArray("/api/v1/sync/pull-transaksi?dari=2024-03-01&sampai=2024-03-05")
            << QByteArray();
        QTest::newRow("pushTransaksi")
            << "pushTransaksi" << QByteArray("POST") << QByteArray("/api/v1/sync/push")
            << QByteArray(R"({"penjualan":[{"id":1}],"pembelian":[],"pengeluaran":[{"id":1}]})");
        QTest::newRow("pushAllData")
            << "pushAllData" << QByteArray("POST") << QByteArray("/api/v1/sync/push-all")
            << QByteArray(R"({"kategori":[{"id":1}],"produk":[{"id":1}],"member":[],)"
                          R"("supplier":[{"id":1}],"penjualan":[],"pembelian":[{"id":1}],)"
                          R"("pengeluaran":[]})");
        QTest::newRow("postJson") << "postJson" << QByteArray("POST")
                                  << QByteArray("/api/v1/ai/chat")
                                  << QByteArray(R"({"message":"halo"})");
    }

    void endpointsSendTheirVerbPathAndBody() {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        Fixture f;
        // The stub is keyed by path alone, so any query is cut off:
        // "/api/v1/sync/pull-transaksi?dari=..." becomes "/api/v1/sync/pull-transaksi". With no
        // '?', indexOf gives -1 and the whole target is used.
        const QByteArray path =
            target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        f.stub.setReply(path, 200, kSuccess);

        auto reply = track(callEndpoint(*f.api, endpoint));
        QTRY_VERIFY(reply->done);
        QVERIFY(!reply->error);
        // Every endpoint hands back the success body unchanged, logout and postJson through the
        // bodyOf wrappers.
        QCOMPARE(*reply->value, json(kSuccess));

        QCOMPARE(f.stub.requests().size(), 1);
        const auto request = f.stub.last();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        // GETs and logout send nothing at all, not even an empty JSON object.
        if (body.isEmpty()) {
            QVERIFY(request.body.isEmpty());
        } else {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            // Key sets and values exactly; QJsonObject compares without regard to order.
            QCOMPARE(json(request.body), json(body));
        }
    }

    // Error statuses and non-success status fields are not task errors for these calls: the
    // server's body comes back as the value for the caller to read.
    void refusalBodiesAreReturned_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << "pullSetting" << QByteArray("/api/v1/sync/setting") << 500
                             << QByteArray(R"({"status":"error","message":"Server sibuk"})");
        QTest::newRow("422") << "pushTransaksi" << QByteArray("/api/v1/sync/push") << 422
                             << QByteArray(R"({"status":"error","message":"Data tidak valid"})");
        QTest::newRow("401 without a session controller")
            << "getMe" << QByteArray("/api/v1/me") << 401
            << QByteArray(R"({"status":"error","message":"Token tidak valid"})");
        // An account code is returned as a plain body away from login; only login turns such codes
        // into exceptions.
        QTest::newRow("403 account code away from login")
            << "getMe" << QByteArray("/api/v1/me") << 403
            << QByteArray(R"({"status":"error","code":"ACCOUNT_BLOCKED","message":"Diblokir"})");
        // At login a 403 throws only for the account codes in accountCodesAtLoginThrow; an unknown
        // code is returned like any other refusal.
        QTest::newRow("403 other code at login")
            << "login" << QByteArray("/api/v1/login") << 403
            << QByteArray(R"({"status":"error","code":"FORBIDDEN","message":"Tidak boleh"})");
        QTest::newRow("429 at login")
            << "login" << QByteArray("/api/v1/login") << 429
            << QByteArray(R"({"status":"error","message":"Terlalu banyak percobaan"})");
        QTest::newRow("200 without success")
            << "login" << QByteArray("/api/v1/login") << 200
            << QByteArray(R"({"status":"error","message":"Email atau password salah"})");
    }

    void refusalBodiesAreReturned() {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.stub.setReply(path, status, body);
        auto reply = track(callEndpoint(*f.api, endpoint));
        QTRY_VERIFY(reply->done);
        QVERIFY(!reply->error);
        QCOMPARE(*reply->value, json(body));
    }

    // Rows map each account code at login to the exception type expected; both store codes give
    // NoStoreException, and a code without a message gets the default text "Terjadi kesalahan.".
    void accountCodesAtLoginThrow_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("inactive")
            << QByteArray(R"({"status":"error","code":"ACCOUNT_INACTIVE","message":"Belum aktif"})")
            << "inactive"
            << "Belum aktif";
        QTest::newRow("blocked")
            << QByteArray(R"({"status":"error","code":"ACCOUNT_BLOCKED","message":"Diblokir"})")
            << "blocked"
            << "Diblokir";
        QTest::newRow("no store")
            << QByteArray(R"({"status":"error","code":"NO_STORE","message":"Tanpa toko"})")
            << "store"
            << "Tanpa toko";
        QTest::newRow("store not found")
            << QByteArray(R"({"status":"error","code":"STORE_NOT_FOUND","message":"Hilang"})")
            << "store"
            << "Hilang";
        QTest::newRow("store not found without message")
            << QByteArray(R"({"status":"error","code":"STORE_NOT_FOUND"})") << "store"
            << "Terjadi kesalahan.";
    }

    void accountCodesAtLoginThrow() {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, message);
        Fixture f;
        f.stub.setReply("/api/v1/login", 403, body);
        auto reply = track(f.api->login("kasir@toko.id", "rahasia"));
        QTRY_VERIFY(reply->done);
        QVERIFY(reply->error);
        // All three types can also be read as AccountException, which the next check relies on to
        // read the message whatever the row.
        const bool rightType =
            type == "inactive"  ? reply->errorAs<AccountInactiveException>().has_value()
            : type == "blocked" ? reply->errorAs<AccountBlockedException>().has_value()
                                : reply->errorAs<NoStoreException>().has_value();
        QVERIFY(rightType);
        QCOMPARE(reply->errorAs<AccountException>()->message(), message);
    }

    // Each endpoint method puts its own prefix before the transport's text. Logout is absent
    // because it does not fail when unreachable, and postJson takes its prefix from the caller.
    void noReplyGivesTheMethodsFailureText_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("login") << "login"
                               << "Tidak ada koneksi jaringan: ";
        QTest::newRow("getMe") << "getMe"
                               << "Tidak ada koneksi: ";
        QTest::newRow("calculatePayment") << "calculatePayment"
                                          << "Gagal hitung pembayaran: ";
        QTest::newRow("pullMasterData") << "pullMasterData"
                                        << "Gagal pull data: ";
        QTest::newRow("pullSetting") << "pullSetting"
                                     << "Gagal pull setting: ";
        QTest::newRow("pullTransaksi") << "pullTransaksi"
                                       << "Gagal pull transaksi: ";
        QTest::newRow("pushTransaksi") << "pushTransaksi"
                                       << "Gagal push transaksi: ";
        QTest::newRow("pushAllData") << "pushAllData"
                                     << "Gagal push semua data: ";
    }

    void noReplyGivesTheMethodsFailureText() {
        QFETCH(QString, endpoint);
        QFETCH(QString, prefix);
        Fixture f(StubHttpServer::closedOrigin());
        auto reply = track(callEndpoint(*f.api, endpoint));
        QTRY_VERIFY(reply->done);
        const auto error = reply->errorAs<ApiConnectionError>();
        QVERIFY(error.has_value());
        QVERIFY2(error->message().startsWith(prefix), qPrintable(error->message()));
        // The transport's own description follows the prefix.
        QVERIFY(error->message().size() > prefix.size());
    }

    // The refused connection is described with the origin as configured, after the method's
    // prefix, in one fixed sentence.
    void unreachableServiceIsNamedInTheText() {
        const QUrl closed = StubHttpServer::closedOrigin();
        Fixture f(closed);
        auto reply = track(f.api->pullMasterData());
        QTRY_VERIFY(reply->done);
        const auto error = reply->errorAs<ApiConnectionError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->message(),
                 "Gagal pull data: server " + closed.toString() +
                     " tidak dapat dihubungi (koneksi ditolak). Periksa apakah layanan cloud "
                     "berjalan dan alamat servernya benar.");
    }

    // The stub accepts the request and closes the connection without a reply; that fails as
    // ApiConnectionError with the method's prefix, like an unreachable server.
    void connectionClosedWithoutReplyIsNoReply() {
        Fixture f;
        f.stub.setReply("/api/v1/sync/pull", 200, kSuccess, StubHttpServer::Behaviour::Close);
        auto reply = track(f.api->pullMasterData());
        QTRY_VERIFY(reply->done);
        const auto error = reply->errorAs<ApiConnectionError>();
        QVERIFY(error.has_value());
        QVERIFY(error->message().startsWith("Gagal pull data: "));
    }

    // Each limit is set alone on its own call, total on getMe and transfer on postJson, and either
    // one ends a request the stub never answers. Both end with the same time-out description after
    // the method's prefix; postJson takes its prefix as the fourth argument.
    void timeLimitsEndSilentRequests() {
        Fixture f;
        f.stub.setReply("/api/v1/me", 200, kSuccess, StubHttpServer::Behaviour::NeverReply);
        f.stub.setReply("/api/v1/ai/chat", 200, kSuccess, StubHttpServer::Behaviour::NeverReply);
        ApiTimeouts total;
        total.total = 300ms;
        ApiTimeouts transfer;
        transfer.transfer = 300ms;
        auto me = track(f.api->getMe(total));
        auto chat = track(f.api->postJson("/ai/chat", {}, transfer, "Terjadi kesalahan pada AI: "));
        // Both calls are in flight together, so the wait is about one 300 ms limit rather than
        // two.
        QTRY_VERIFY(me->done && chat->done);
        QCOMPARE(me->errorAs<ApiConnectionError>()->message(),
                 "Tidak ada koneksi: " + ApiService::timeoutDescription());
        QCOMPARE(chat->errorAs<ApiConnectionError>()->message(),
                 "Terjadi kesalahan pada AI: " + ApiService::timeoutDescription());
    }

    // Removing the ApiService from the registry ends its pending request at once: done is true
    // right after remove with no waiting, and the failure reads as cancelled after the method's
    // prefix. The wait on count() first ensures the request reached the stub.
    void releasingTheClientEndsItsRequests() {
        Fixture f;
        f.stub.setReply("/api/v1/sync/pull", 200, kSuccess, StubHttpServer::Behaviour::NeverReply);
        auto reply = track(f.api->pullMasterData());
        QTRY_COMPARE(f.stub.count("/api/v1/sync/pull"), 1);
        QVERIFY(!reply->done);
        QVERIFY(f.env.registry().remove<ApiService>());
        QVERIFY(reply->done);
        QCOMPARE(reply->errorAs<ApiConnectionError>()->message(),
                 QStringLiteral("Gagal pull data: Permintaan dibatalkan"));
    }

    // A reply that brings more than its limit, or never ends, fails with a plain text as soon
    // as it passes the limit: the memory it takes stays bounded.
    void floodedRepliesAreCutOff_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("limit");
        // 104857600 bytes; a bytes value of 0 asks the stub for a body without end. Sync pulls are
        // held to kMaxSyncReplyBytes, the other calls to kMaxReplyBytes.
        constexpr qint64 k100MB = 100LL * 1024 * 1024;
        QTest::newRow("100 MB profile") << "getMe" << QByteArray("/api/v1/me") << k100MB
                                        << "Tidak ada koneksi: " << ApiService::kMaxReplyBytes;
        QTest::newRow("100 MB pull")
            << "pullTransaksi" << QByteArray("/api/v1/sync/pull-transaksi") << k100MB
            << "Gagal pull transaksi: " << ApiService::kMaxSyncReplyBytes;
        QTest::newRow("endless pricing")
            << "calculatePayment" << QByteArray("/api/v1/sync/calculate-payment") << qint64(0)
            << "Gagal hitung pembayaran: " << ApiService::kMaxReplyBytes;
        QTest::newRow("endless pull")
            << "pullMasterData" << QByteArray("/api/v1/sync/pull") << qint64(0)
            << "Gagal pull data: " << ApiService::kMaxSyncReplyBytes;
    }

    void floodedRepliesAreCutOff() {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, path);
        QFETCH(qint64, bytes);
        QFETCH(QString, prefix);
        QFETCH(qint64, limit);
        Fixture f;
        f.stub.setFlood(path, bytes);
        // VmHWM only grows, so the difference after the call is how far the peak rose during it.
        const qint64 peakBefore = peakMemory();
        auto reply = track(callEndpoint(*f.api, endpoint));
        // Up to 60 s, because the reply has to stream in until the limit is passed, which can take
        // longer than QTRY's default wait.
        QTRY_VERIFY_WITH_TIMEOUT(reply->done, 60000);
        const auto error = reply->errorAs<ApiConnectionError>();
        QVERIFY(error.has_value());
        // The text names the limit that applied, after the method's prefix, so it also checks
        // which limit each call uses.
        QCOMPARE(error->message(), prefix + ApiService::replyTooLargeDescription(limit));
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer holds freed memory back (its quarantine) and adds its own, so the
        // process's peak says nothing here about what the reply took.
        QSKIP("the peak memory is not a measure under AddressSanitizer");
#endif
        const qint64 grown = peakMemory() - peakBefore;
        // The peak may grow past the limit by at most 32 MiB; grown >> 20 turns bytes into MiB for
        // the failure message.
        QVERIFY2(grown < limit + 32 * 1024 * 1024,
                 qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grown >> 20)));
    }

    // Any body that does not parse to a JSON object fails with ApiReplyFormatError, whatever the
    // status, unlike refusals that do parse.
    void bodyThatIsNotAnObjectFails_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Nested deeper than any parser should follow: refused, not a crash of the stack.
        QTest::newRow("deeply nested")
            << 200
            << QByteArray(R"({"status":"success","data":)") + QByteArray(100000, '[') +
                   QByteArray(100000, ']') + "}";
        QTest::newRow("list") << 200 << QByteArray("[1,2]");
        QTest::newRow("text") << 200 << QByteArray("OK");
        QTest::newRow("empty") << 200 << QByteArray();
        QTest::newRow("500 html") << 500 << QByteArray("<html>Server Error</html>");
    }

    void bodyThatIsNotAnObjectFails() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture f;
        f.stub.setReply("/api/v1/sync/setting", status, body);
        auto reply = track(f.api->pullSetting());
        QTRY_VERIFY(reply->done);
        QVERIFY(reply->errorAs<ApiReplyFormatError>().has_value());
    }

    // Logout is checked after a success, after a server error and with no server at all.
    void logoutForgetsTheStoredLoginWhateverHappens_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::newRow("success") << true << 200;
        QTest::newRow("server error") << true << 500;
        QTest::newRow("network down") << false << 0;
    }

    void logoutForgetsTheStoredLoginWhateverHappens() {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        // The unreachable row uses the closed origin, so the stub is never started.
        Fixture f(reachable ? QUrl() : StubHttpServer::closedOrigin());
        const QByteArray body = R"({"status":"ok"})";
        f.stub.setReply("/api/v1/logout", status, body);
        f.env.secureStore().values().insert("auth_token", "tok-123");
        f.env.secureStore().values().insert("auth_user", "{}");
        f.env.secureStore().values().insert("saved_password", "pw");

        auto reply = track(f.api->logout());
        QTRY_VERIFY(reply->done);
        // Logout does not fail in any row: a server error is still a value, and with no server the
        // value is an empty optional.
        QVERIFY(!reply->error);
        if (reachable) {
            QCOMPARE(reply->value->value_or(QJsonObject{}), json(body));
            // The token is still sent with the logout request, so it is read before the stored
            // login is removed.
            QCOMPARE(f.stub.last().header("Authorization"), QByteArray("Bearer tok-123"));
        } else {
            QCOMPARE(*reply->value, std::nullopt);
        }
        // Afterwards only saved_password remains: the token and stored user are removed in every
        // row.
        QCOMPARE(f.env.secureStore().values().keys(), QStringList{"saved_password"});
    }

    // postJson returns the status and body for a 500 instead of an error, and a path without a
    // leading slash joins the base URL the same way.
    void postJsonReportsTheHttpStatus() {
        Fixture f;
        f.stub.setReply("/api/v1/ai/chat", 500, R"({"status":"error","message":"AI mati"})");
        auto reply = track(f.api->postJson("ai/chat", QJsonObject{{"message", "halo"}}));
        QTRY_VERIFY(reply->done);
        QCOMPARE(reply->value->httpStatus, 500);
        QCOMPARE(reply->value->body.value("message").toString(), QStringLiteral("AI mati"));
        QCOMPARE(f.stub.last().path, QByteArray("/api/v1/ai/chat"));
    }

    void originRules_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("baseUrl"); // empty: refused
        QTest::newRow("https") << "https://pos.example.com"
                               << "https://pos.example.com/api/v1";
        QTest::newRow("https with port and slash") << "https://pos.example.com:8443/"
                                                   << "https://pos.example.com:8443/api/v1";
        QTest::newRow("http on loopback") << "http://127.0.0.1:8787"
                                          << "http://127.0.0.1:8787/api/v1";
        QTest::newRow("http on localhost") << "http://localhost:9000"
                                           << "http://localhost:9000/api/v1";
        QTest::newRow("http elsewhere") << "http://pos.example.com"
                                        << "";
        QTest::newRow("http on a LAN address") << "http://192.168.1.10:8787"
                                               << "";
        QTest::newRow("not a web address") << "ftp://pos.example.com"
                                           << "";
    }

    // Builds ApiService directly rather than through Fixture, so no stub is started; a refused
    // origin must throw AppError from the constructor, naming the origin in its message.
    void originRules() {
        QFETCH(QString, origin);
        QFETCH(QString, baseUrl);
        TestEnv env;
        if (baseUrl.isEmpty()) {
            try {
                ApiService api(env.registry(), QUrl(origin));
                QFAIL("origin accepted");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains(origin), qPrintable(error.message()));
            }
        } else {
            ApiService api(env.registry(), QUrl(origin));
            QCOMPARE(api.baseUrl().toString(), baseUrl);
        }
    }
};

// Builds a main that runs this class's slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestApiService)
#include "test_api_service.moc"
