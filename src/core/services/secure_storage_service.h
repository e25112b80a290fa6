#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

class ServiceRegistry;

// The login kept between runs: the bearer token under "auth_token" and the user record (JSON
// text) under "auth_user", both in the platform's secure store. Older versions kept them in the
// plain preferences; such a copy is moved into the secure store the first time it is read and
// never written there again.
//
// Holds nothing but the registry it reads the two stores from, so a temporary object does:
// `co_await SecureStorageService(registry).getToken()`. Every operation takes what it needs
// before its first suspension, so even a task started from a temporary and never awaited is safe.
class SecureStorageService final {
public:
    static QString tokenKey() { return QStringLiteral("auth_token"); }
    static QString userKey() { return QStringLiteral("auth_user"); }

    explicit SecureStorageService(ServiceRegistry& registry) : m_registry(&registry) {}

    // A failing secure store is ignored: the next start then finds no login.
    QCoro::Task<void> saveToken(QString token) const;
    // The stored token; a copy left in the preferences is moved into the secure store. Throws
    // only when such a copy cannot be written to the secure store.
    QCoro::Task<std::optional<QString>> getToken() const;
    // Writes the user record as JSON text. A failing secure store is ignored.
    QCoro::Task<void> saveUser(QVariantMap user) const;
    // The stored user record; a copy left in the preferences is moved as for the token. Throws
    // RecordError when that copy is not a JSON object, or the store error when it cannot be
    // written to the secure store.
    QCoro::Task<std::optional<QVariantMap>> getUser() const;
    // Forgets the token and the user record in both stores. Other secrets (the remembered
    // password of the login screen) stay.
    QCoro::Task<void> clearAll() const;

private:
    ServiceRegistry* m_registry;
};
