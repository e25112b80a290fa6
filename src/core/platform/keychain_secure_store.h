#pragma once

#include "core/platform/secure_store.h"

// SecureStore on the platform's credential store through QtKeychain (Windows Credential
// Manager, the Secret Service on Linux).
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Tarvo POS"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
