/*
 * Runs once at start-up and forgets the stored login when getToken yields a whitespace-only token
 * or throws, for example when a legacy copy cannot be moved or is unreadable.
 */
#include "core/services/storage_migration.h"

#include "core/exceptions/app_exceptions.h"
#include "core/services/secure_storage_service.h"

#include <QDebug>

QCoro::Task<void> StorageMigration::_migrateStorage(ServiceRegistry& registry) {
    const SecureStorageService storage(registry);
    bool clear = false;
    try {
        const std::optional<QString> token = co_await storage.getToken();
        // A missing token (nullopt) is left alone, since there is nothing to forget. For example,
        // " \t" trims to empty, so clear becomes true.
        clear = token && token->trimmed().isEmpty();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Startup] stored login unreadable:" << errorText(error);
        clear = true;
    }
    if (!clear)
        co_return;
    try {
        // A failing clearAll is logged and swallowed, keeping the promise that start-up never
        // fails here.
        co_await storage.clearAll();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Startup] clearing the stored login failed:" << errorText(error);
    }
}
