#include "http/cloud_server.h"

#include "assistant/assistant_endpoint.h"
#include "auth/email_address.h"
#include "auth/password_hasher.h"
#include "http/access_log.h"
#include "http/json_http.h"
#include "pricing/pricing_endpoint.h"
#include "storage/cloud_database.h"
#include "sync/sync_endpoints.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace tarvo::cloud {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "tarvo.cloud.http")

const QString apiBase = QStringLiteral("/api/v1");

QString routeKey(QByteArrayView methodName, const QString& path) {
    return QString::fromLatin1(methodName) + u' ' + path;
}

QByteArray methodName(HttpRequest::Method method) {
    switch (method) {
    case HttpRequest::Method::Get:
        return "GET";
    case HttpRequest::Method::Post:
        return "POST";
    case HttpRequest::Method::Put:
        return "PUT";
    case HttpRequest::Method::Delete:
        return "DELETE";
    case HttpRequest::Method::Patch:
        return "PATCH";
    case HttpRequest::Method::Head:
        return "HEAD";
    case HttpRequest::Method::Options:
        return "OPTIONS";
    case HttpRequest::Method::Other:
        break;
    }
    return "OTHER";
}

// The Host a request names is this machine: "localhost" or a loopback address, with or
// without a port. A web page that rebinds its own name to 127.0.0.1 still sends its name.
bool namesLoopbackHost(const HttpRequest& request) {
    if (!request.hasHeader("host"))
        return true; // HTTP/1.0 may leave it out; HTTP/1.1 without it never gets here
    QByteArray host = request.header("host");
    QByteArray port;
    if (host.startsWith('[')) {
        const qsizetype end = host.indexOf(']');
        if (end < 0)
            return false;
        port = host.sliced(end + 1);
        if (!port.isEmpty() && !port.startsWith(':'))
            return false;
        host = host.sliced(1, end - 1);
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        port = host.sliced(colon);
        host.truncate(colon);
    }
    for (qsizetype i = 1; i < port.size(); ++i) {
        if (port.at(i) < '0' || port.at(i) > '9')
            return false;
    }
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(host)) && address.isLoopback();
}

// A body a browser can send without asking first (a form, text/plain) is never JSON: a web
// page cannot post to the service behind the shop's back.
bool declaresJson(const HttpRequest& request) {
    const QByteArray type = request.header("content-type");
    const qsizetype semicolon = type.indexOf(';');
    const QByteArray mediaType = (semicolon < 0 ? type : type.left(semicolon)).trimmed();
    return mediaType.compare("application/json", Qt::CaseInsensitive) == 0;
}

HttpResponse loginResponse(const LoginResult& result) {
    if (result.error)
        return errorResponse(*result.error);
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("message"), QStringLiteral("Login berhasil")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("token"), result.token},
                                             {QStringLiteral("user"), userJson(result.user)}}},
    });
}

// Every process serving a PostgreSQL database must hash alike, so there the key lives in the
// database; a SQLite service keeps it in a file beside its own, out of copies of the database.
ThrottleKeys throttleKeysFor(const CloudDatabase& database, AccountStore& accounts) {
    if (!database.isPostgres())
        return ThrottleKeys::besideDatabase(database.filePath());
    return ThrottleKeys(
        accounts.sharedSecret(QStringLiteral("throttle-key"), ThrottleKeys::newSecret()));
}

} // namespace

CloudServer::CloudServer(CloudDatabase& database, const PasswordHasher& hasher, const Clock& clock,
                         const CloudServerSettings& settings)
    : m_settings(settings), m_database(database), m_accounts(database),
      m_auth(m_accounts, clock, throttleKeysFor(database, m_accounts),
             settings.maxFailedLoginsPerAddress),
      m_catalog(database), m_syncStore(database),
      m_sync(std::make_unique<SyncEndpoints>(*this, m_catalog, m_syncStore, clock)),
      m_assistant(std::make_unique<AssistantEndpoint>(*this, m_catalog, database, clock,
                                                      settings.assistant)),
      m_passwordWorkers(hasher, settings.passwordWorkers) {
    addAccountRoutes();
    addHealthRoute();
    PricingEndpoint::install(*this, m_catalog, clock);
    m_sync->install();
    m_assistant->install();
}

CloudServer::~CloudServer() = default;

quint16 CloudServer::listen(const QHostAddress& address, quint16 port,
                            const std::optional<QSslConfiguration>& tls) {
    auto listener = std::make_unique<HttpListener>(
        m_settings.http, tls,
        [this](const HttpRequest& request, ReplyCallback reply) {
            dispatch(request, std::move(reply));
        },
        [this](const HttpRequest& head) { return bodyLimitFor(head); },
        [this](const HttpResponse& response, const QHostAddress& client) {
            // Refused before a handler saw it: what was asked is not known for sure.
            if (!m_accessLog)
                return;
            AccessLogEntry entry;
            entry.time = QDateTime::currentDateTimeUtc();
            entry.method = "-";
            entry.path = QStringLiteral("-");
            entry.status = response.status;
            entry.bytes = response.body.size();
            entry.client = client;
            m_accessLog->write(entry);
        });
    if (!listener->listen(address, port)) {
        m_errorString = listener->errorString();
        return 0;
    }
    m_loopbackOnly = address.isLoopback();
    m_listener = std::move(listener);
    return m_listener->serverPort();
}

void CloudServer::addRoute(const QString& path, HttpRequest::Method method, Handler handler,
                           BodySize size) {
    addDeferredRoute(
        path, method,
        [this, handler = std::move(handler)](const HttpRequest& request,
                                             const ReplyCallback& reply) {
            reply(shielded(request.path(), request.method, [&] { return handler(request); }));
        },
        size);
}

void CloudServer::addDeferredRoute(const QString& path, HttpRequest::Method method,
                                   DeferredHandler handler, BodySize size) {
    const QString key = routeKey(methodName(method), path);
    m_routes.insert(key, std::move(handler));
    if (size == BodySize::Bulk)
        m_bulkRoutes.insert(key);
}

qsizetype CloudServer::bodyLimitFor(const HttpRequest& head) {
    // Only a till that is logged in may make the service hold a large body: anonymous
    // clients cost no more than maxBodyBytes each, however many of them there are.
    if (!m_bulkRoutes.contains(routeKey(head.methodName, head.path())))
        return m_settings.http.maxBodyBytes;
    // Looking a session up is safe to repeat: once more on a new connection when the
    // database's was lost, so that a till's push after an outage is not refused as too large.
    for (int attempt = 0; attempt < 2 && m_database.reconnect(); ++attempt) {
        try {
            return authenticate(head).account ? m_settings.http.maxBulkBodyBytes
                                              : m_settings.http.maxBodyBytes;
        } catch (const std::exception& error) {
            qCWarning(lcHttp, "checking a session for a large body failed: %s", error.what());
            if (!m_database.connectionLost())
                break;
        }
    }
    return m_settings.http.maxBodyBytes;
}

void CloudServer::dispatch(const HttpRequest& request, ReplyCallback reply) {
    // The access log names the method, path (without its query), status, time and size; never
    // headers, queries or bodies, which hold tokens and passwords.
    const QString path = request.path();
    ReplyCallback logged = [log = m_accessLog, methodText = request.methodName, path,
                            client = request.remoteAddress, time = QDateTime::currentDateTimeUtc(),
                            started = std::chrono::steady_clock::now(),
                            reply = std::move(reply)](const HttpResponse& response) {
        if (log) {
            AccessLogEntry entry;
            entry.time = time;
            entry.method = methodText;
            entry.path = path;
            entry.status = response.status;
            entry.durationUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
            entry.bytes = response.body.size();
            entry.client = client;
            log->write(entry);
        }
        reply(response);
    };

    if (m_loopbackOnly && !namesLoopbackHost(request))
        return logged(errorResponse(ApiError::unknownHost()));
    // Unknown paths, and known paths asked with another method, get the same JSON refusal.
    const auto route = m_routes.constFind(routeKey(request.methodName, path));
    if (route == m_routes.cend())
        return logged(errorResponse(ApiError::notFound()));
    if (request.method == HttpRequest::Method::Post && !request.body.isEmpty() &&
        !declaresJson(request))
        return logged(errorResponse(ApiError::unsupportedMediaType()));

    // While the database is away every request that may need it is answered "busy" at once.
    if (!m_database.reconnect())
        return logged(errorResponse(ApiError::serviceBusy()));
    try {
        (*route)(request, logged);
    } catch (const std::exception& error) {
        logged(failureResponse(path, error));
    }
}

HttpResponse CloudServer::failureResponse(const QString& path, const std::exception& error) {
    qCWarning(lcHttp, "%s failed: %s", qUtf8Printable(path), error.what());
    // A write may have been committed just before the connection broke, so it is not run
    // again here: the caller is told to come back, and a till's push is recognised by its
    // key when it does.
    if (m_database.connectionLost())
        return errorResponse(ApiError::serviceBusy());
    return errorResponse(ApiError::internalError());
}

HttpResponse CloudServer::shielded(const QString& path, HttpRequest::Method method,
                                   const std::function<HttpResponse()>& work) {
    // A read changes nothing, so it may run again on a new connection when the first one
    // turned out to be broken (PostgreSQL restarted, or ended the connection).
    const bool repeatable =
        method == HttpRequest::Method::Get || method == HttpRequest::Method::Head;
    for (int attempt = 0;; ++attempt) {
        try {
            return work();
        } catch (const std::exception& error) {
            if (repeatable && attempt == 0 && m_database.connectionLost() &&
                m_database.reconnect()) {
                qCWarning(lcHttp, "%s failed on a lost database connection, tried again: %s",
                          qUtf8Printable(path), error.what());
                continue;
            }
            return failureResponse(path, error);
        }
    }
}

Authentication CloudServer::authenticate(const HttpRequest& request) {
    return m_auth.authenticate(bearerToken(request));
}

void CloudServer::addAccountRoutes() {
    addDeferredRoute(
        apiBase + QStringLiteral("/login"), HttpRequest::Method::Post,
        [this](const HttpRequest& request, const ReplyCallback& reply) { login(request, reply); });
    addRoute(apiBase + QStringLiteral("/me"), HttpRequest::Method::Get,
             [this](const HttpRequest& request) { return me(request); });
    addRoute(apiBase + QStringLiteral("/logout"), HttpRequest::Method::Post,
             [this](const HttpRequest& request) { return logout(request); });
}

void CloudServer::addHealthRoute() {
    // For load balancers and service managers: no session needed, nothing about the shops.
    addRoute(QStringLiteral("/health"), HttpRequest::Method::Get, [](const HttpRequest&) {
        return jsonResponse(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}});
    });
}

void CloudServer::finishAndStop(std::chrono::milliseconds limit, std::function<void()> stopped) {
    if (!m_listener) {
        stopped();
        return;
    }
    auto done = std::make_shared<std::function<void()>>(std::move(stopped));
    const auto finish = [done] {
        if (*done)
            std::exchange(*done, {})();
    };
    QObject::connect(m_listener.get(), &HttpListener::allClosed, m_listener.get(), finish);
    QTimer::singleShot(limit, m_listener.get(), finish);
    m_listener->finishAndClose();
}

int CloudServer::openConnections() const {
    return m_listener ? m_listener->openConnections() : 0;
}

std::variant<LoginBody, ApiError> CloudServer::readLoginBody(const HttpRequest& request) {
    const std::optional<QJsonObject> body = readJsonObject(request);
    if (!body)
        return ApiError::invalidJson();
    const std::optional<QString> email = stringField(*body, QStringLiteral("email"));
    const std::optional<QString> password = stringField(*body, QStringLiteral("password"));
    if (!email || !password)
        return ApiError::invalidJson();
    LoginBody login{email->trimmed(), *password};
    if (!isPlausibleEmail(login.email))
        return ApiError::invalidEmail();
    return login;
}

void CloudServer::login(const HttpRequest& request, const ReplyCallback& reply) {
    const auto body = readLoginBody(request);
    if (const auto* refusal = std::get_if<ApiError>(&body))
        return reply(errorResponse(*refusal));
    const auto& [email, password] = std::get<LoginBody>(body);

    auto started = m_auth.startLogin(email, password, request.remoteAddress);
    if (const auto* refused = std::get_if<LoginResult>(&started))
        return reply(loginResponse(*refused));

    auto attempt = std::make_shared<LoginAttempt>(std::get<LoginAttempt>(std::move(started)));
    std::optional<QString> storedHash;
    if (attempt->user)
        storedHash = attempt->user->passwordHash;
    m_passwordWorkers.verify(
        storedHash, attempt->password, &m_replyContext,
        [this, attempt, reply, path = request.path(), method = request.method](bool matches) {
            reply(shielded(path, method,
                           [&] { return loginResponse(m_auth.finishLogin(*attempt, matches)); }));
        });
}

HttpResponse CloudServer::me(const HttpRequest& request) {
    const Authentication auth = authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("data"), userJson(auth.account->user)},
    });
}

HttpResponse CloudServer::logout(const HttpRequest& request) {
    // Any live token may end its own session, even one whose account was blocked since.
    if (!m_auth.logout(bearerToken(request)))
        return errorResponse(ApiError::sessionExpired());
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("message"), QStringLiteral("Logout berhasil")},
    });
}

} // namespace tarvo::cloud
