#include "http/cloud_server.h"

#include "http/guarded_tcp_server.h"
#include "http/json_http.h"
#include "pricing/pricing_endpoint.h"

#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSslServer>

#include <exception>
#include <memory>

namespace tarvo::cloud {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "tarvo.cloud.http")

const QString apiBase = QStringLiteral("/api/v1");

const char* methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}

} // namespace

CloudServer::CloudServer(CloudDatabase& database, const PasswordHasher& hasher, const Clock& clock)
    : m_accounts(database), m_auth(m_accounts, hasher, clock), m_catalog(database) {
    // Unknown paths, and known paths asked with another method, get the same JSON refusal.
    m_http.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(
            QJsonDocument(errorBody(ApiError::notFound())).toJson(QJsonDocument::Compact),
            {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
             {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}},
            QHttpServerResponder::StatusCode::NotFound);
    });

    // Replies can carry tokens and account data: no cache may keep them. The access log names
    // the method, path and status only; never headers or bodies, which hold tokens and
    // passwords.
    m_http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
        qCInfo(lcHttp, "%s %s -> %d", methodName(request.method()),
               qUtf8Printable(request.url().path(QUrl::FullyEncoded)),
               static_cast<int>(response.statusCode()));
        return std::move(response);
    });

    addAccountRoutes();
    PricingEndpoint::install(*this, m_catalog, clock);
}

quint16 CloudServer::listen(const QHostAddress& address, quint16 port,
                            const std::optional<QSslConfiguration>& tls) {
    std::unique_ptr<QTcpServer> server;
    if (tls) {
        auto sslServer = std::make_unique<GuardedTcpServer<QSslServer>>(maxBufferedBytes);
        sslServer->setSslConfiguration(*tls);
        server = std::move(sslServer);
    } else {
        server = std::make_unique<GuardedTcpServer<QTcpServer>>(maxBufferedBytes);
    }
    if (!server->listen(address, port)) {
        m_errorString = server->errorString();
        return 0;
    }
    const quint16 listeningPort = server->serverPort();
    m_http.bind(server.release()); // the HTTP server becomes its parent
    return listeningPort;
}

void CloudServer::addRoute(const QString& path, QHttpServerRequest::Method method,
                           Handler handler) {
    m_http.route(path, method, [handler = std::move(handler)](const QHttpServerRequest& request) {
        if (request.body().size() > maxBodyBytes)
            return errorResponse(ApiError::payloadTooLarge());
        try {
            return handler(request);
        } catch (const std::exception& error) {
            qCWarning(lcHttp, "%s failed: %s",
                      qUtf8Printable(request.url().path(QUrl::FullyEncoded)), error.what());
        } catch (...) {
            qCWarning(lcHttp, "%s failed", qUtf8Printable(request.url().path(QUrl::FullyEncoded)));
        }
        return errorResponse(ApiError::internalError());
    });
}

Authentication CloudServer::authenticate(const QHttpServerRequest& request) {
    return m_auth.authenticate(bearerToken(request));
}

void CloudServer::addAccountRoutes() {
    addRoute(apiBase + QStringLiteral("/login"), QHttpServerRequest::Method::Post,
             [this](const QHttpServerRequest& request) { return login(request); });
    addRoute(apiBase + QStringLiteral("/me"), QHttpServerRequest::Method::Get,
             [this](const QHttpServerRequest& request) { return me(request); });
    addRoute(apiBase + QStringLiteral("/logout"), QHttpServerRequest::Method::Post,
             [this](const QHttpServerRequest& request) { return logout(request); });
}

QHttpServerResponse CloudServer::login(const QHttpServerRequest& request) {
    const std::optional<QJsonObject> body = readJsonObject(request);
    if (!body)
        return errorResponse(ApiError::invalidJson());
    const std::optional<QString> email = stringField(*body, QStringLiteral("email"));
    const std::optional<QString> password = stringField(*body, QStringLiteral("password"));
    if (!email || !password)
        return errorResponse(ApiError::invalidJson());

    const LoginResult result = m_auth.login(*email, *password);
    if (result.error)
        return errorResponse(*result.error);
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("message"), QStringLiteral("Login berhasil")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("token"), result.token},
                                             {QStringLiteral("user"), userJson(result.user)}}},
    });
}

QHttpServerResponse CloudServer::me(const QHttpServerRequest& request) {
    const Authentication auth = authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("data"), userJson(auth.account->user)},
    });
}

QHttpServerResponse CloudServer::logout(const QHttpServerRequest& request) {
    // Any live token may end its own session, even one whose account was blocked since.
    if (!m_auth.logout(bearerToken(request)))
        return errorResponse(ApiError::sessionExpired());
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("message"), QStringLiteral("Logout berhasil")},
    });
}

} // namespace tarvo::cloud
