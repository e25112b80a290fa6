/*
 * Talks to the cloud service over HTTP with JSON bodies under one base URL fixed at construction.
 * Most endpoint methods build a Request and pass it through call(), sendExpectingReply() and
 * send(). send() adds the bearer token, the installation header on sync requests and the time and
 * size limits, gathers the body piece by piece and classifies the result into an Outcome. Failed
 * outcomes pass onError, which ends the login on a 401 and attaches an account exception on a 403.
 * call() then throws when no reply arrived and otherwise decodes a JSON object, while rawReply()
 * hands back undecoded pieces.
 */
#include "core/services/api_service.h"

#include "core/controllers/auth_controller.h"
#include "core/platform/preferences.h"
#include "core/registry/service_registry.h"
#include "core/services/secure_storage_service.h"
#include "core/utils/cloud_origin.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <utility>

namespace {

// Why no reply came, in words a shop can act on: which server, and whether it refused, was not
// found, did not answer or failed the certificate check. Qt's own text follows where it adds
// something (the certificate problem).
QString unreachableDescription(const QNetworkReply& reply, const QUrl& baseUrl) {
    // The path is cleared so the message names the server itself, not the API prefix under it.
    QUrl origin = baseUrl;
    origin.setPath({});
    const QString server = origin.toString();
    // Known errors get a text naming that server; every other code falls back to Qt's own
    // description.
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("server %1 tidak dapat dihubungi (koneksi ditolak). Periksa apakah "
                              "layanan cloud berjalan dan alamat servernya benar.")
            .arg(server);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("server %1 tidak ditemukan. Periksa alamat server dan koneksi "
                              "jaringan.")
            .arg(server);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("server %1 tidak menjawab (waktu koneksi habis).").arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("server %1 menutup koneksi sebelum menjawab.").arg(server);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("koneksi aman ke server %1 gagal, sertifikatnya tidak dapat "
                              "dipercaya (%2).")
            .arg(server, reply.errorString());
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("jaringan tidak tersedia untuk menghubungi server %1.").arg(server);
    default:
        return reply.errorString();
    }
}

// Used by onError when an error body has no string "message".
const QString kDefaultMessage = QStringLiteral("Terjadi kesalahan.");

// A reply counts as arrived when the server answered with a status line and the transfer was
// not cut short by the network: HTTP error statuses are replies, broken connections are not.
bool replyArrived(const QNetworkReply& reply) {
    // No status code means no status line came back, as after a refused connection or a failed
    // name lookup.
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    // The two ranges rely on Qt numbering its content errors (mostly 4xx statuses) and server
    // errors (5xx) as contiguous blocks. A 404 gives ContentNotFoundError, inside the first, and
    // counts as arrived; a connection closed mid-body gives RemoteHostClosedError, outside both,
    // so it does not count even though a status was read.
    const QNetworkReply::NetworkError error = reply.error();
    // Qt files a 400 reply under ProtocolInvalidOperationError; its body is the service's answer
    // like any other 4xx.
    return error == QNetworkReply::NoError ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

// Only a JSON string is taken: a missing key, null or a number such as {"message": 5} yields the
// fallback.
QString textField(const QJsonObject& object, const QString& key, const QString& fallback) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// Maps the code of a 403 body to a typed exception; two codes share NoStoreException, and any
// other code gives a null pointer, leaving the outcome without a cause.
std::exception_ptr accountException(const QString& code, const QString& message) {
    if (code == QLatin1String("ACCOUNT_INACTIVE"))
        return std::make_exception_ptr(AccountInactiveException(message));
    if (code == QLatin1String("ACCOUNT_BLOCKED"))
        return std::make_exception_ptr(AccountBlockedException(message));
    if (code == QLatin1String("NO_STORE") || code == QLatin1String("STORE_NOT_FOUND"))
        return std::make_exception_ptr(NoStoreException(message));
    return nullptr;
}

} // namespace

// Requests are built as named objects before they are awaited: g++ 12 destroys the members of a
// braced temporary inside a co_await expression twice.
ApiService::Request ApiService::makeRequest(Verb verb, QString path) {
    Request request;
    request.verb = verb;
    request.path = std::move(path);
    return request;
}

// Sync requests also carry the installation header, take their whole-request limit from
// m_syncTimeout and are capped at kMaxSyncReplyBytes; the transfer limit keeps its default.
ApiService::Request ApiService::makeSyncRequest(Verb verb, QString path) {
    Request request = makeRequest(verb, std::move(path));
    request.sync = true;
    request.timeouts.total = m_syncTimeout;
    request.maxReplyBytes = kMaxSyncReplyBytes;
    return request;
}

// Computed once per object and cached. An empty stored value counts as none, and a fresh UUID
// without braces is then made and saved. Without Preferences in the registry the id is still made,
// but it lasts only as long as this object.
QString ApiService::installationId() {
    if (!m_installationId.isEmpty())
        return m_installationId;
    Preferences* preferences = m_registry.find<Preferences>();
    if (preferences)
        m_installationId = preferences->value(installationKey()).toString();
    if (m_installationId.isEmpty()) {
        m_installationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (preferences)
            preferences->setValue(installationKey(), m_installationId);
    }
    return m_installationId;
}

// CloudOrigin::refusal gives a non-empty text for an origin it rejects; throwing here means no
// service exists with such an address.
ApiService::ApiService(ServiceRegistry& registry, const QUrl& origin, QObject* parent)
    : QObject(parent), m_registry(registry) {
    const QString text = origin.toString();
    if (const QString refusal = CloudOrigin::refusal(text); !refusal.isEmpty())
        throw AppError(refusal);
    m_baseUrl = origin;
    m_baseUrl.setScheme(m_baseUrl.scheme().toLower());
    m_baseUrl.setPath(basePath());
}

// Also run here, because the object may be destroyed without ever being removed from a registry.
ApiService::~ApiService() {
    abortRequests();
}

void ApiService::onInit() {
    client();
}

void ApiService::onClose() {
    abortRequests();
}

// A reply destroyed with the client would never finish, leaving every coroutine that waits for
// it suspended for good. Aborting finishes it now, while this object is still whole.
void ApiService::abortRequests() {
    // Set before aborting so send() reports those replies as cancelled rather than timed out;
    // nothing clears it afterwards.
    m_closing = true;
    if (!m_client)
        return;
    // Replies stay children of the manager until send() releases them, so finished ones may still
    // be listed and are skipped.
    const QList<QNetworkReply*> replies = m_client->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        if (!reply->isFinished())
            reply->abort();
    }
}

QNetworkAccessManager& ApiService::client() {
    if (!m_client) {
        // Parented to this service, so it is destroyed with it.
        m_client = new QNetworkAccessManager(this);
        // Replies are released by send() once read.
        m_client->setAutoDeleteReplies(false);
        // Following a redirect from https to http would hand the token to an unprotected line.
        m_client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *m_client;
}

QCoro::Task<std::optional<QString>> ApiService::getToken() {
    const SecureStorageService storage(m_registry);
    co_return co_await storage.getToken();
}

QCoro::Task<void> ApiService::logoutLocally() {
    const SecureStorageService storage(m_registry);
    co_await storage.clearAll();
}

QCoro::Task<ApiService::Outcome> ApiService::send(Request request) {
    QPointer<ApiService> self(this);
    ServiceRegistry& registry = m_registry;
    Outcome outcome;

    QUrl url = m_baseUrl;
    // The request path follows the base path; a non-empty query replaces any query on the URL.
    url.setPath(m_baseUrl.path() + request.path);
    if (!request.query.isEmpty())
        url.setQuery(request.query);
    QNetworkRequest networkRequest(url);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("application/json"));
    networkRequest.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // On the first sync request installationId() may create and store the id.
    if (request.sync)
        networkRequest.setRawHeader(installationHeader(), installationId().toUtf8());
    // Qt aborts the reply when no data moves for this many milliseconds; zero or less sets no
    // limit here.
    if (request.timeouts.transfer.count() > 0)
        networkRequest.setTransferTimeout(static_cast<int>(request.timeouts.transfer.count()));

    // Request hook: the token is read for every request, so a login or logout counts from the
    // very next one.
    try {
        // A failing token read ends the request with the error's text: no network call is made and
        // onError does not run.
        const std::optional<QString> token = co_await SecureStorageService(registry).getToken();
        if (token && !token->isEmpty())
            networkRequest.setRawHeader(QByteArrayLiteral("Authorization"),
                                        QByteArrayLiteral("Bearer ") + token->toUtf8());
    } catch (const std::exception& error) {
        outcome.description = errorText(error);
        co_return outcome;
    }
    // The service went away during the token read, so client() must not be touched.
    if (!self) {
        outcome.description = QStringLiteral("Permintaan dibatalkan");
        co_return outcome;
    }

    QNetworkReply* reply = nullptr;
    if (request.verb == Verb::Get) {
        reply = client().get(networkRequest);
    } else {
        // A POST without a body sends an empty one; a body goes as compact JSON.
        const QByteArray body = request.body
                                    ? QJsonDocument(*request.body).toJson(QJsonDocument::Compact)
                                    : QByteArray();
        reply = client().post(networkRequest, body);
    }

    // Shared with the timer slot so the classification below can tell the whole-request limit from
    // other cancellations.
    auto timedOut = std::make_shared<bool>(false);
    if (request.timeouts.total.count() > 0) {
        // Owned by the reply, so it cannot fire after the reply is gone.
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        limit->start(request.timeouts.total);
    }

    // A reply that announces or brings more than its limit is cut off as it comes in, before
    // it fills the memory: a service that floods or never ends its body is a failure.
    auto tooLarge = std::make_shared<bool>(false);
    // total is -1 when the size is unknown, so then only the received count can trip the limit.
    // With a 10 MB limit, an announced 12 MB aborts at the first progress signal, and an
    // unannounced body aborts once 10 MB have come in. The flag stops a second abort.
    const qint64 maxBytes = request.maxReplyBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, tooLarge, maxBytes](qint64 received, qint64 total) {
                if (*tooLarge || (received <= maxBytes && total <= maxBytes))
                    return;
                *tooLarge = true;
                reply->abort();
            });
    // Each piece is taken as it arrives: a read of exactly what the reply holds hands over its
    // buffer without a copy, where one readAll at the end would copy and allocate the whole
    // body on this thread.
    auto parts = std::make_shared<QByteArrayList>();
    connect(reply, &QNetworkReply::readyRead, reply,
            [reply, parts] { parts->append(reply->read(reply->bytesAvailable())); });

    co_await reply;

    // A cut-off reply ends here: replyArrived stays false, nothing is decoded and onError does not
    // run, so callers see a connection failure with this description.
    if (*tooLarge) {
        outcome.description = replyTooLargeDescription(maxBytes);
        reply->deleteLater();
        co_return outcome;
    }
    outcome.replyArrived = replyArrived(*reply);
    if (outcome.replyArrived) {
        outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Picks up whatever was still unread after the last readyRead.
        if (reply->bytesAvailable() > 0)
            parts->append(reply->readAll());
        // Only statuses 200 to 299 succeed; any other status is an arrived failure whose body
        // callers may still decode.
        outcome.success = outcome.httpStatus >= 200 && outcome.httpStatus <= 299;
        // Pieces stay apart only for a successful reply that asked for them; every other reply,
        // errors included, is joined into body, which onError parses.
        if (outcome.success && request.keepParts)
            outcome.parts = std::move(*parts);
        else
            outcome.body = ApiRawReply{0, std::move(*parts)}.body();
    }
    // Qt reports its own time limits, and requests ended by abortRequests, as a cancelled
    // operation.
    if (reply->error() == QNetworkReply::OperationCanceledError && m_closing)
        outcome.description = QStringLiteral("Permintaan dibatalkan");
    else if (reply->error() == QNetworkReply::OperationCanceledError &&
             (*timedOut || request.timeouts.transfer.count() > 0))
        outcome.description = timeoutDescription();
    else if (!outcome.replyArrived)
        outcome.description = unreachableDescription(*reply, m_baseUrl);
    else
        outcome.description = reply->errorString();
    // Needed because automatic deletion is off; it comes after every read from the reply.
    reply->deleteLater();

    // The outcome is returned only after the 401 handling has finished.
    if (!outcome.success)
        co_await onError(outcome);
    co_return outcome;
}

// Error hook: runs for every failed request before the endpoint method sees it.
QCoro::Task<void> ApiService::onError(Outcome& outcome) {
    if (!outcome.replyArrived)
        co_return;
    // Held locally so nothing after the await goes through this.
    ServiceRegistry& registry = m_registry;

    QString code;
    QString message = kDefaultMessage;
    // Parsed leniently: a body that is not a JSON object leaves the code empty and the message at
    // its default.
    const QJsonDocument document = QJsonDocument::fromJson(outcome.body);
    if (document.isObject()) {
        const QJsonObject body = document.object();
        code = textField(body, QStringLiteral("code"), QString());
        message = textField(body, QStringLiteral("message"), kDefaultMessage);
    }

    // Returning here means a 401 never carries a cause, so callers see it as an ordinary failed
    // reply.
    if (outcome.httpStatus == 401) {
        // While the start-up check runs, a rejected token does not end the login: the check
        // decides, and offline work with a stored login must stay possible.
        QPointer<AuthController> auth = registry.find<AuthController>();
        if (auth && !auth->isCheckingSession() && auth->isLoggedIn()) {
            co_await SecureStorageService(registry).clearAll();
            // Checked again because the controller may have been destroyed while the storage was
            // cleared.
            if (auth)
                auth->forceLogout();
        }
        co_return;
    }
    // Only a 403 with a known code gets a cause.
    if (outcome.httpStatus == 403)
        outcome.cause = accountException(code, message);
}

// Anything but a JSON object fails, arrays and empty bodies included, with a description built
// from the status.
QJsonObject ApiService::decodeBody(const QByteArray& body, int httpStatus) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw ApiReplyFormatError(invalidReplyDescription(httpStatus));
    return document.object();
}

QJsonObject ApiService::decodeBody(const Outcome& outcome) {
    return decodeBody(outcome.body, outcome.httpStatus);
}

// Failures with a reply are returned, not thrown, so the server's error body can still be decoded;
// account exceptions are thrown only when asked. Without a reply the prefix is joined to the
// description, for example "Gagal pull data: " followed by the too-large text.
QCoro::Task<ApiService::Outcome>
ApiService::sendExpectingReply(Request request, QString failureText, bool throwAccountErrors) {
    Outcome outcome = co_await send(std::move(request));
    if (!outcome.success) {
        if (throwAccountErrors && outcome.cause)
            std::rethrow_exception(outcome.cause);
        if (!outcome.replyArrived)
            throw ApiConnectionError(failureText + outcome.description);
    }
    co_return outcome;
}

// Returns the status with the decoded body even for 4xx and 5xx, so a 422 with a JSON body returns
// normally while a 500 with an HTML page throws ApiReplyFormatError.
QCoro::Task<ApiReply> ApiService::call(Request request, QString failureText,
                                       bool throwAccountErrors) {
    const Outcome outcome =
        co_await sendExpectingReply(std::move(request), failureText, throwAccountErrors);
    co_return ApiReply{outcome.httpStatus, decodeBody(outcome)};
}

QCoro::Task<QJsonObject> ApiService::login(QString email, QString password, ApiTimeouts timeouts) {
    Request request = makeRequest(Verb::Post, QStringLiteral("/login"));
    request.timeouts = timeouts;
    request.body =
        QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    // Passing true makes a 403 with an account code throw its typed exception instead of returning
    // the body.
    const ApiReply reply =
        co_await call(std::move(request), QStringLiteral("Tidak ada koneksi jaringan: "), true);
    co_return reply.body;
}

QCoro::Task<QJsonObject> ApiService::getMe(ApiTimeouts timeouts) {
    Request request = makeRequest(Verb::Get, QStringLiteral("/me"));
    request.timeouts = timeouts;
    const ApiReply reply = co_await call(std::move(request), QStringLiteral("Tidak ada koneksi: "));
    co_return reply.body;
}

// Calls send() directly, so an unreachable server is no error and simply gives an empty result; a
// reply that is not a JSON object still throws, after the stored login is gone.
QCoro::Task<std::optional<QJsonObject>> ApiService::logout() {
    ServiceRegistry& registry = m_registry;
    Request request = makeRequest(Verb::Post, QStringLiteral("/logout"));
    const Outcome outcome = co_await send(std::move(request));
    // The stored login goes whatever the server says, and whether or not it could be reached.
    co_await SecureStorageService(registry).clearAll();
    if (!outcome.replyArrived)
        co_return std::nullopt;
    co_return decodeBody(outcome);
}

// The amounts become JSON doubles, exact up to 2^53. The promo code is trimmed and left out when
// blank.
QCoro::Task<QJsonObject> ApiService::calculatePayment(qint64 diskon, qint64 diterima,
                                                      QJsonArray items, QString kodePromo,
                                                      ApiTimeouts timeouts) {
    QJsonObject body{{QStringLiteral("diskon"), diskon},
                     {QStringLiteral("diterima"), diterima},
                     {QStringLiteral("items"), items}};
    const QString promo = kodePromo.trimmed();
    if (!promo.isEmpty())
        body.insert(QStringLiteral("kode_promo"), promo);
    Request request = makeRequest(Verb::Post, QStringLiteral("/sync/calculate-payment"));
    request.body = body;
    request.timeouts = timeouts;
    const ApiReply reply =
        co_await call(std::move(request), QStringLiteral("Gagal hitung pembayaran: "));
    co_return reply.body;
}

QCoro::Task<QJsonObject> ApiService::pullMasterData() {
    Request request = makeSyncRequest(Verb::Get, QStringLiteral("/sync/pull"));
    const ApiReply reply = co_await call(std::move(request), QStringLiteral("Gagal pull data: "));
    co_return reply.body;
}

QCoro::Task<QJsonObject> ApiService::pullSetting() {
    Request request = makeSyncRequest(Verb::Get, QStringLiteral("/sync/setting"));
    const ApiReply reply =
        co_await call(std::move(request), QStringLiteral("Gagal pull setting: "));
    co_return reply.body;
}

ApiService::Request ApiService::pullTransaksiRequest(const QString& dari, const QString& sampai) {
    Request request = makeSyncRequest(Verb::Get, QStringLiteral("/sync/pull-transaksi"));
    request.query.addQueryItem(QStringLiteral("dari"), dari);
    request.query.addQueryItem(QStringLiteral("sampai"), sampai);
    return request;
}

QCoro::Task<QJsonObject> ApiService::pullTransaksi(QString dari, QString sampai) {
    Request request = pullTransaksiRequest(dari, sampai);
    const ApiReply reply =
        co_await call(std::move(request), QStringLiteral("Gagal pull transaksi: "));
    co_return reply.body;
}

// The raw variants keep the body undecoded in pieces, for callers that parse large replies
// themselves.
QCoro::Task<ApiRawReply> ApiService::pullTransaksiBody(QString dari, QString sampai) {
    co_return co_await rawReply(pullTransaksiRequest(dari, sampai),
                                QStringLiteral("Gagal pull transaksi: "));
}

QCoro::Task<ApiRawReply> ApiService::pullMasterDataBody() {
    co_return co_await rawReply(makeSyncRequest(Verb::Get, QStringLiteral("/sync/pull")),
                                QStringLiteral("Gagal pull data: "));
}

// A failed reply's pieces were joined into body and an empty success has none, so in both cases
// body becomes the single part; a 500 with an error page yields one part holding that page.
QCoro::Task<ApiRawReply> ApiService::rawReply(Request request, QString failureText) {
    request.keepParts = true;
    Outcome outcome = co_await sendExpectingReply(std::move(request), std::move(failureText));
    if (outcome.parts.isEmpty())
        outcome.parts.append(outcome.body);
    co_return ApiRawReply{outcome.httpStatus, std::move(outcome.parts)};
}

// A single piece is returned as it stands and several are joined; with none, the join is empty.
QByteArray ApiRawReply::body() const {
    return parts.size() == 1 ? parts.constFirst() : parts.join();
}

// Leaves this reply empty. A single piece is moved out without a copy. Several pieces are appended
// into one buffer reserved at their total size, each freed as soon as it is copied: pieces of 4, 4
// and 2 MB reserve 10 MB.
QByteArray ApiRawReply::takeBody() {
    QByteArrayList pieces = std::exchange(parts, {});
    if (pieces.size() == 1)
        return std::move(pieces.first());
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    QByteArray body;
    body.reserve(size);
    for (QByteArray& piece : pieces)
        body.append(std::exchange(piece, QByteArray()));
    return body;
}

QCoro::Task<QJsonObject> ApiService::pushTransaksi(QJsonArray penjualan, QJsonArray pembelian,
                                                   QJsonArray pengeluaran,
                                                   QJsonArray penjualanReturn) {
    QJsonObject body{{QStringLiteral("penjualan"), penjualan},
                     {QStringLiteral("pembelian"), pembelian},
                     {QStringLiteral("pengeluaran"), pengeluaran}};
    // The returns key is sent only when there are returns; the other three arrays go even when
    // empty.
    if (!penjualanReturn.isEmpty())
        body.insert(QStringLiteral("penjualan_return"), penjualanReturn);
    Request request = makeSyncRequest(Verb::Post, QStringLiteral("/sync/push"));
    request.body = body;
    const ApiReply reply =
        co_await call(std::move(request), QStringLiteral("Gagal push transaksi: "));
    co_return reply.body;
}

QCoro::Task<QJsonObject> ApiService::pushAllData(QJsonArray kategori, QJsonArray produk,
                                                 QJsonArray member, QJsonArray supplier,
                                                 QJsonArray penjualan, QJsonArray pembelian,
                                                 QJsonArray pengeluaran,
                                                 QJsonArray penjualanReturn) {
    QJsonObject body{
        {QStringLiteral("kategori"), kategori},      {QStringLiteral("produk"), produk},
        {QStringLiteral("member"), member},          {QStringLiteral("supplier"), supplier},
        {QStringLiteral("penjualan"), penjualan},    {QStringLiteral("pembelian"), pembelian},
        {QStringLiteral("pengeluaran"), pengeluaran}};
    if (!penjualanReturn.isEmpty())
        body.insert(QStringLiteral("penjualan_return"), penjualanReturn);
    Request request = makeSyncRequest(Verb::Post, QStringLiteral("/sync/push-all"));
    request.body = body;
    const ApiReply reply =
        co_await call(std::move(request), QStringLiteral("Gagal push semua data: "));
    co_return reply.body;
}

QCoro::Task<ApiReply> ApiService::postJson(QString path, QJsonObject body, ApiTimeouts timeouts,
                                           QString failureText) {
    // A missing leading slash is added, so "ai/chat" becomes "/ai/chat" after the base path. It is
    // built as a plain request, without the installation header or the sync limits.
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    Request request = makeRequest(Verb::Post, path);
    request.body = body;
    request.timeouts = timeouts;
    co_return co_await call(std::move(request), failureText);
}
