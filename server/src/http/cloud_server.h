#pragma once

#include "assistant/chat_model_client.h"
#include "auth/auth_service.h"
#include "auth/password_workers.h"
#include "catalog/store_catalog.h"
#include "common/api_error.h"
#include "http/http_limits.h"
#include "http/http_listener.h"
#include "http/http_request.h"
#include "http/http_response.h"
#include "storage/account_store.h"
#include "storage/sql_sync_store.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tarvo::cloud {

class AssistantEndpoint;
class AccessLog;
class CloudDatabase;
class Clock;
class PasswordHasher;
class SyncEndpoints;

// How much the service lets its clients cost it; the command line can change each.
struct CloudServerSettings {
    HttpLimits http;
    int passwordWorkers = 2;
    int maxFailedLoginsPerAddress = AuthService::defaultMaxFailedLoginsPerAddress;
    // An outside model for the assistant; none by default.
    AssistantModelSettings assistant;
};

// The HTTP face of the service: JSON endpoints under "/api/v1". This class owns the listener
// and the account endpoints; later areas (sync, pricing, assistant) add theirs with addRoute()
// and check the caller with authenticate().
// What a login request carries once its body passed the checks.
struct LoginBody {
    QString email; // trimmed
    QString password;
};

class CloudServer final {
public:
    static constexpr qsizetype maxBodyBytes = HttpLimits{}.maxBodyBytes;
    // What one connection may buffer for an unanswered request: one head and one body.
    static constexpr qint64 maxBufferedBytes =
        HttpLimits{}.maxBodyBytes + HttpLimits{}.maxHeadBytes;

    // Bulk endpoints take a till's batch of rows: up to HttpLimits::maxBulkBodyBytes for a
    // caller with a live session.
    enum class BodySize { Standard, Bulk };

    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // A handler that answers later, through `reply`, once work off the event loop is done.
    using DeferredHandler = std::function<void(const HttpRequest&, ReplyCallback reply)>;

    // Throws std::runtime_error when the throttle key beside the database cannot be read or
    // made.
    CloudServer(CloudDatabase& database, const PasswordHasher& hasher, const Clock& clock,
                const CloudServerSettings& settings = {});
    ~CloudServer();

    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Starts listening; with `tls` the server speaks HTTPS only. Returns the port (useful with
    // port 0) or 0 on failure, with the reason in errorString(). While the address is loopback
    // only requests naming a loopback host are served (no DNS rebinding from a web page).
    quint16 listen(const QHostAddress& address, quint16 port,
                   const std::optional<QSslConfiguration>& tls = std::nullopt);
    QString errorString() const { return m_errorString; }

    // Where each answered request is written (one JSON line); null for none. Not owned.
    void setAccessLog(AccessLog* log) { m_accessLog = log; }

    // Stops taking connections and lets the requests under way finish: idle connections close
    // at once, busy ones after their reply. `stopped` runs once every connection is closed, or
    // when `limit` has passed with some still open.
    void finishAndStop(std::chrono::milliseconds limit, std::function<void()> stopped);
    // Connections still open (while finishing: the ones whose requests are under way).
    int openConnections() const;

    // Registers an endpoint. Before any handler runs, the connection has refused bodies over
    // maxBodyBytes and oversized or malformed heads; POST bodies must be application/json.
    // An exception the handler throws becomes a 500 JSON reply.
    void addRoute(const QString& path, HttpRequest::Method method, Handler handler,
                  BodySize size = BodySize::Standard);
    void addDeferredRoute(const QString& path, HttpRequest::Method method, DeferredHandler handler,
                          BodySize size = BodySize::Standard);

    // The account behind the request's bearer token, or the 401/403 refusal to send back.
    Authentication authenticate(const HttpRequest& request);

    // The body of POST /login: a JSON object with the text fields "email" (a plausible address
    // once trimmed) and "password"; otherwise the refusal to send back. Nothing is hashed or
    // stored before it passes.
    static std::variant<LoginBody, ApiError> readLoginBody(const HttpRequest& request);

    AccountStore& accounts() { return m_accounts; }
    AuthService& auth() { return m_auth; }
    // Store settings and catalogues, which the pricing endpoint reads.
    StoreCatalog& catalog() { return m_catalog; }

private:
    void dispatch(const HttpRequest& request, ReplyCallback reply);
    // Runs a handler's `work`; a failure becomes a 500 reply, or 503 while the database is
    // away (logged without the request's content). A read runs once more when the database's
    // connection broke under it.
    HttpResponse shielded(const QString& path, HttpRequest::Method method,
                          const std::function<HttpResponse()>& work);
    HttpResponse failureResponse(const QString& path, const std::exception& error);
    qsizetype bodyLimitFor(const HttpRequest& head);
    void addAccountRoutes();
    void addHealthRoute();
    void login(const HttpRequest& request, const ReplyCallback& reply);
    HttpResponse me(const HttpRequest& request);
    HttpResponse logout(const HttpRequest& request);

    CloudServerSettings m_settings;
    CloudDatabase& m_database;
    AccountStore m_accounts;
    AuthService m_auth;
    StoreCatalog m_catalog;
    SqlSyncStore m_syncStore;
    std::unique_ptr<SyncEndpoints> m_sync;
    std::unique_ptr<AssistantEndpoint> m_assistant;
    QHash<QString, DeferredHandler> m_routes; // by "METHOD /path"
    QSet<QString> m_bulkRoutes;
    // Replies of work done on the password workers come back through this object's thread.
    QObject m_replyContext;
    PasswordWorkers m_passwordWorkers;
    std::unique_ptr<HttpListener> m_listener;
    AccessLog* m_accessLog = nullptr;
    bool m_loopbackOnly = true;
    QString m_errorString;
};

} // namespace tarvo::cloud
