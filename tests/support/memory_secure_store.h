/*
 * Secrets live in a QMap the test can reach through values(). setFailReads and setFailWrites turn
 * on errors that stay on until they are turned off again, and remove never throws.
 */
#pragma once

#include "core/exceptions/app_exceptions.h"
#include "core/platform/secure_store.h"

#include <QMap>

// In-memory secret store; failNext* make the next operation throw, as a broken store would.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (m_failReads)
            throw SecureStoreError(QStringLiteral("secure store unavailable"));
        // A missing key gives nullopt, while a key stored with an empty string gives that empty
        // string.
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        // The check runs before the map is touched, so a failing write leaves any stored value as
        // it was.
        if (m_failWrites)
            throw SecureStoreError(QStringLiteral("secure store unavailable"));
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        m_values.remove(key);
        co_return;
    }

    QMap<QString, QString>& values() { return m_values; }
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }

private:
    QMap<QString, QString> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
};
