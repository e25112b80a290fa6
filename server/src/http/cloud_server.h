#pragma once

#include "auth/auth_service.h"
#include "catalog/store_catalog.h"
#include "storage/account_store.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QSslConfiguration>

#include <functional>
#include <optional>

namespace tarvo::cloud {

class CloudDatabase;
class Clock;
class PasswordHasher;

// The HTTP face of the service: JSON endpoints under "/api/v1". This class owns the HTTP
// server and the account endpoints; later areas (sync, pricing, assistant) add theirs with
// addRoute() and check the caller with authenticate().
class CloudServer final {
public:
    static constexpr qsizetype maxBodyBytes = 1024 * 1024;
    // What one connection may buffer for an unanswered request before it is cut off.
    static constexpr qint64 maxBufferedBytes = 8 * 1024 * 1024;

    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest&)>;

    CloudServer(CloudDatabase& database, const PasswordHasher& hasher, const Clock& clock);

    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Starts listening; with `tls` the server speaks HTTPS only. Returns the port (useful with
    // port 0) or 0 on failure, with the reason in errorString().
    quint16 listen(const QHostAddress& address, quint16 port,
                   const std::optional<QSslConfiguration>& tls = std::nullopt);
    QString errorString() const { return m_errorString; }

    // Registers an endpoint. The handler is shielded: bodies over maxBodyBytes are refused
    // before it runs, and an exception it throws becomes a 500 JSON reply.
    void addRoute(const QString& path, QHttpServerRequest::Method method, Handler handler);

    // The account behind the request's bearer token, or the 401/403 refusal to send back.
    Authentication authenticate(const QHttpServerRequest& request);

    AccountStore& accounts() { return m_accounts; }
    AuthService& auth() { return m_auth; }
    // Store settings and catalogues, which the pricing endpoint reads.
    StoreCatalog& catalog() { return m_catalog; }

private:
    void addAccountRoutes();
    QHttpServerResponse login(const QHttpServerRequest& request);
    QHttpServerResponse me(const QHttpServerRequest& request);
    QHttpServerResponse logout(const QHttpServerRequest& request);

    AccountStore m_accounts;
    AuthService m_auth;
    StoreCatalog m_catalog;
    QHttpServer m_http;
    QString m_errorString;
};

} // namespace tarvo::cloud
