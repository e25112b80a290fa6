#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// Secret key-value storage (tokens, saved password). Reads and writes may fail; a failure is
// reported by throwing SecureStoreError from the awaited task.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored value, or nothing when the key holds no entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
