/*
 * Keeps the auth token and user record in the secure store, with a one-time move of older copies
 * out of the plain preferences. The anonymous-namespace wrappers turn a missing or failing
 * SecureStore into "nothing stored" or a logged no-op. moveToSecureStore is the exception: it
 * throws, so a failed move reaches the caller with the plain copy still in place. The getters read
 * the secure entry first and consult the preferences only when that yields nothing usable.
 */
#include "core/services/secure_storage_service.h"

#include "core/exceptions/app_exceptions.h"
#include "core/platform/preferences.h"
#include "core/platform/secure_store.h"
#include "core/registry/service_registry.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads a secure entry, treating a failing or missing store as "nothing stored".
QCoro::Task<std::optional<QString>> readQuietly(SecureStore* store, QString key) {
    // No registered store reads the same as an empty one, so the getters fall back to the
    // preferences.
    if (!store)
        co_return std::nullopt;
    try {
        co_return co_await store->read(key);
    } catch (const std::exception& error) {
        // The key name only: the value is a secret.
        qDebug().noquote() << "[SecureStorage] read of" << key << "failed:" << errorText(error);
        co_return std::nullopt;
    }
}

QCoro::Task<void> writeQuietly(SecureStore* store, QString key, QString value) {
    if (!store)
        co_return;
    try {
        co_await store->write(key, value);
    } catch (const std::exception& error) {
        qDebug().noquote() << "[SecureStorage] write of" << key << "failed:" << errorText(error);
    }
}

QCoro::Task<void> removeQuietly(SecureStore* store, QString key) {
    if (!store)
        co_return;
    try {
        co_await store->remove(key);
    } catch (const std::exception& error) {
        qDebug().noquote() << "[SecureStorage] delete of" << key << "failed:" << errorText(error);
    }
}

// Writes a value found in the plain preferences into the secure store and only then drops the
// plain copy, so a secure store that refuses the write loses nothing here.
QCoro::Task<void> moveToSecureStore(SecureStore* store, Preferences* preferences, QString key,
                                    QString value) {
    // Throwing here leaves the preference copy untouched, so the next read tries the move again.
    if (!store)
        throw SecureStoreError(QStringLiteral("Penyimpanan aman tidak tersedia"));
    co_await store->write(key, value);
    // The removal comes after the awaited write; a throwing write skips it. Callers reach this
    // only after reading non-empty text from a non-null preferences.
    preferences->remove(key);
}

QString preferenceText(const Preferences* preferences, const QString& key) {
    if (!preferences)
        return {};
    return preferences->value(key).toString();
}

std::optional<QVariantMap> decodeObject(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Both malformed text and valid JSON that is not an object (for example "[1]" or "\"x\"") give
    // nullopt.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

} // namespace

QCoro::Task<void> SecureStorageService::saveToken(QString token) const {
    SecureStore* store = m_registry->find<SecureStore>();
    co_await writeQuietly(store, tokenKey(), token);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getToken() const {
    SecureStore* store = m_registry->find<SecureStore>();
    Preferences* preferences = m_registry->find<Preferences>();

    const std::optional<QString> stored = co_await readQuietly(store, tokenKey());
    // A stored empty string counts as no token and falls through to the preferences.
    if (stored && !stored->isEmpty())
        co_return stored;

    // Without preferences this is empty, so the function returns nullopt before moveToSecureStore
    // could touch a null preferences pointer.
    const QString legacy = preferenceText(preferences, tokenKey());
    if (legacy.isEmpty())
        co_return std::nullopt;
    co_await moveToSecureStore(store, preferences, tokenKey(), legacy);
    co_return legacy;
}

QCoro::Task<void> SecureStorageService::saveUser(QVariantMap user) const {
    SecureStore* store = m_registry->find<SecureStore>();
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(user)).toJson(QJsonDocument::Compact));
    co_await writeQuietly(store, userKey(), text);
}

QCoro::Task<std::optional<QVariantMap>> SecureStorageService::getUser() const {
    SecureStore* store = m_registry->find<SecureStore>();
    Preferences* preferences = m_registry->find<Preferences>();

    const std::optional<QString> stored = co_await readQuietly(store, userKey());
    // Secure text that does not decode to an object is passed over, not reported, and the legacy
    // copy is tried next.
    if (stored && !stored->isEmpty()) {
        if (auto user = decodeObject(*stored))
            co_return user;
    }

    const QString legacy = preferenceText(preferences, userKey());
    if (legacy.isEmpty())
        co_return std::nullopt;
    std::optional<QVariantMap> user = decodeObject(legacy);
    // The bad legacy text is left in the preferences, so each later call throws the same error
    // until it is cleared.
    if (!user)
        throw RecordError(QStringLiteral("Data pengguna tersimpan tidak valid"));
    // The original text is moved, not a re-encoded copy of the decoded map.
    co_await moveToSecureStore(store, preferences, userKey(), legacy);
    co_return user;
}

QCoro::Task<void> SecureStorageService::clearAll() const {
    SecureStore* store = m_registry->find<SecureStore>();
    Preferences* preferences = m_registry->find<Preferences>();
    co_await removeQuietly(store, tokenKey());
    co_await removeQuietly(store, userKey());
    // The preference copies are removed even when the secure removals failed, because the quiet
    // helpers swallow those errors.
    if (preferences) {
        preferences->remove(tokenKey());
        preferences->remove(userKey());
    }
}
