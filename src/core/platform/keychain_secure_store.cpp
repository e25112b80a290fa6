/*
 * Keeps secrets in the platform credential store under one service name. Each operation builds a
 * QtKeychain job on the coroutine's frame, starts it, awaits its finished signal through QCoro,
 * and then turns its error code into a result or a SecureStoreError. read reports a missing entry
 * as nullopt, and remove treats a missing entry as already removed.
 */
#include "core/platform/keychain_secure_store.h"

#include "core/exceptions/app_exceptions.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

KeychainSecureStore::KeychainSecureStore(QString serviceName) : m_service(std::move(serviceName)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    // The job is a local that lives in the coroutine frame; auto-delete would schedule deletion of
    // an object it does not own.
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // A missing key is an ordinary result, not a failure.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw SecureStoreError(job.errorString());
    co_return job.textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(value);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError)
        throw SecureStoreError(job.errorString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // Deleting an entry that does not exist counts as success.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw SecureStoreError(job.errorString());
}
