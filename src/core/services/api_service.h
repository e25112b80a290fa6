#pragma once

#include "core/exceptions/app_exceptions.h"
#include "core/registry/service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class ServiceRegistry;

// No reply arrived (no network, server unreachable, connection broken, time-out). The message
// is the endpoint's failure text followed by the transport's description.
class ApiConnectionError final : public AppError {
public:
    using AppError::AppError;
};

// A reply arrived but its body is not a JSON object.
class ApiReplyFormatError final : public AppError {
public:
    using AppError::AppError;
};

// Optional limits of one request; zero means none.
struct ApiTimeouts {
    // Ends the request when nothing has been sent or received for this long (the assistant's
    // 30-second send and receive limits).
    std::chrono::milliseconds transfer{0};
    // Ends the request when it has not finished within this long, however busy the line is
    // (the session checks' limits).
    std::chrono::milliseconds total{0};
};

// A reply with its HTTP status, for callers that must look at more than the body.
struct ApiReply {
    int httpStatus = 0;
    QJsonObject body;
};

// A reply body not decoded yet, in the pieces it arrived in: tens of megabytes are put together
// (body()) by whoever decodes them, off the user-interface thread.
struct ApiRawReply {
    int httpStatus = 0;
    QByteArrayList parts;

    QByteArray body() const;
    // The same body, leaving `parts` empty: each piece is let go as soon as it is copied, so the
    // body is not held twice.
    QByteArray takeBody();
};

// The one client of the cloud service. Every request goes to the origin + "/api/v1" + path
// with JSON bodies, carries the stored bearer token when there is one, and hands the caller
// the decoded body of whatever reply arrived: callers read its "status", never the HTTP code.
// Only the absence of a reply (and, at login, an account refusal) is thrown.
class ApiService final : public QObject, public Service {
    Q_OBJECT
public:
    static QString basePath() { return QStringLiteral("/api/v1"); }
    // Description of a request ended by one of its time limits.
    static QString timeoutDescription() { return QStringLiteral("Waktu koneksi habis (timeout)"); }
    // Preference key of this installation's id, sent with every sync request so the service
    // can tell two tills of one shop apart and store a repeated push once.
    static QString installationKey() { return QStringLiteral("installation_id"); }
    static QByteArray installationHeader() { return QByteArrayLiteral("X-Tarvo-Installation"); }
    // The most one reply may bring, so no reply can take the program's memory: the sync's
    // replies carry months of a busy shop's transactions or its whole catalogue (a year's shop
    // pulls about 30 MB), every other reply is small.
    static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxSyncReplyBytes = 64 * 1024 * 1024;
    // Description of a reply cut off at `limit` bytes.
    static QString replyTooLargeDescription(qint64 limit) {
        return QStringLiteral("Balasan server terlalu besar (lebih dari %1 MB)")
            .arg(limit / (1024 * 1024));
    }
    // Description of a reply whose body is not a JSON object.
    static QString invalidReplyDescription(int httpStatus) {
        return QStringLiteral("Balasan server tidak valid (HTTP %1)").arg(httpStatus);
    }

    // `origin` is scheme, host and port ("https://pos.example.com"). Plain http is refused for
    // anything but this machine: tokens and passwords travel in these requests. Throws AppError
    // with the reason when the origin is refused.
    ApiService(ServiceRegistry& registry, const QUrl& origin, QObject* parent = nullptr);
    ~ApiService() override;

    // Builds the HTTP client.
    void onInit() override;
    // Ends the requests still in flight; their callers get the failure without reply.
    void onClose() override;

    QUrl baseUrl() const { return m_baseUrl; }

    // The random id of this installation, created on first use and kept in the preferences
    // (for this run only when no preferences store is registered).
    QString installationId();
    // Limit of every sync request, however busy the line: a service that accepts the
    // connection and never answers must not hold a sync run forever.
    std::chrono::milliseconds syncTimeout() const { return m_syncTimeout; }
    void setSyncTimeout(std::chrono::milliseconds limit) { m_syncTimeout = limit; }

    // The stored token, read from the secure store.
    QCoro::Task<std::optional<QString>> getToken();
    // Forgets the stored token and user.
    QCoro::Task<void> logoutLocally();

    // POST /login. Throws the account exceptions for a 403 with an account code.
    QCoro::Task<QJsonObject> login(QString email, QString password, ApiTimeouts timeouts = {});
    // GET /me.
    QCoro::Task<QJsonObject> getMe(ApiTimeouts timeouts = {});
    // POST /logout. The stored credentials are forgotten whatever happens; the body of the
    // reply, or nothing when none arrived.
    QCoro::Task<std::optional<QJsonObject>> logout();
    // POST /sync/calculate-payment. `kodePromo` is sent only when it is not empty after
    // trimming. Each item: "id_produk", "jumlah", "harga_jual".
    QCoro::Task<QJsonObject> calculatePayment(qint64 diskon, qint64 diterima, QJsonArray items,
                                              QString kodePromo, ApiTimeouts timeouts = {});
    // GET /sync/pull.
    QCoro::Task<QJsonObject> pullMasterData();
    // The same request, handing back the reply body undecoded: a catalogue of 100,000
    // products is about 25 megabytes of JSON, which the caller decodes off the user-interface
    // thread (decodeBody).
    QCoro::Task<ApiRawReply> pullMasterDataBody();
    // GET /sync/setting.
    QCoro::Task<QJsonObject> pullSetting();
    // GET /sync/pull-transaksi?dari=..&sampai=..
    QCoro::Task<QJsonObject> pullTransaksi(QString dari, QString sampai);
    // The same request, handing back the reply body undecoded: three months of a busy shop are
    // tens of megabytes of JSON, which the caller decodes off the user-interface thread
    // (decodeBody).
    QCoro::Task<ApiRawReply> pullTransaksiBody(QString dari, QString sampai);
    // A reply body as the endpoint methods return it; throws ApiReplyFormatError when it is not
    // a JSON object. Safe on any thread.
    static QJsonObject decodeBody(const QByteArray& body, int httpStatus);
    // POST /sync/push. Returns go under the added key "penjualan_return", only when there are
    // any, so the body is otherwise the plain one.
    QCoro::Task<QJsonObject> pushTransaksi(QJsonArray penjualan, QJsonArray pembelian,
                                           QJsonArray pengeluaran, QJsonArray penjualanReturn = {});
    // POST /sync/push-all; returns as in pushTransaksi.
    QCoro::Task<QJsonObject> pushAllData(QJsonArray kategori, QJsonArray produk, QJsonArray member,
                                         QJsonArray supplier, QJsonArray penjualan,
                                         QJsonArray pembelian, QJsonArray pengeluaran,
                                         QJsonArray penjualanReturn = {});
    // POST of a JSON body to any path under the base address, with the same headers and hooks
    // (the assistant's "/ai/chat"). Without a reply it throws ApiConnectionError with
    // `failureText` followed by the description.
    QCoro::Task<ApiReply> postJson(QString path, QJsonObject body, ApiTimeouts timeouts = {},
                                   QString failureText = {});

private:
    enum class Verb { Get, Post };

    // What the client knows about a finished request.
    struct Outcome {
        bool success = false;      // a reply with status 200-299
        bool replyArrived = false; // any reply at all
        int httpStatus = 0;
        QByteArray body;
        // The body as it arrived, when the request asked to keep it so (body is then empty).
        QByteArrayList parts;
        QString description;
        // An account exception put there by the error hook.
        std::exception_ptr cause;
    };

    struct Request {
        Verb verb = Verb::Get;
        QString path;
        QUrlQuery query;
        std::optional<QJsonObject> body;
        ApiTimeouts timeouts;
        // A successful reply's body stays in the pieces it arrived in (Outcome::parts).
        bool keepParts = false;
        // Carries the installation header.
        bool sync = false;
        // A longer reply is cut off and fails; the bound on what one reply may take of memory.
        qint64 maxReplyBytes = kMaxReplyBytes;
    };

    static Request makeRequest(Verb verb, QString path);
    // A request to one of the sync endpoints: installation header and the sync time limit.
    Request makeSyncRequest(Verb verb, QString path);
    void abortRequests();
    QNetworkAccessManager& client();
    QCoro::Task<Outcome> send(Request request);
    QCoro::Task<void> onError(Outcome& outcome);
    // Sends the request and turns its outcome into the caller's reply or exception; shared by
    // the endpoint methods.
    QCoro::Task<ApiReply> call(Request request, QString failureText,
                               bool throwAccountErrors = false);
    static QJsonObject decodeBody(const Outcome& outcome);
    // Sends the request; the outcome of any reply that arrived, else ApiConnectionError with
    // `failureText` and the description.
    QCoro::Task<Outcome> sendExpectingReply(Request request, QString failureText,
                                            bool throwAccountErrors = false);
    Request pullTransaksiRequest(const QString& dari, const QString& sampai);
    // Sends the request and hands back the body of the reply as it arrived, undecoded.
    QCoro::Task<ApiRawReply> rawReply(Request request, QString failureText);

    ServiceRegistry& m_registry;
    QUrl m_baseUrl;
    QNetworkAccessManager* m_client = nullptr;
    bool m_closing = false;
    QString m_installationId;
    std::chrono::milliseconds m_syncTimeout{60000};
};
