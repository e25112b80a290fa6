#pragma once

#include <QCoroTask>

class ServiceRegistry;

// The start-up tidy-up of the secure store, run before any service is registered.
class StorageMigration final {
public:
    // A stored token of white space only, or one that cannot be read, is not a login: forget
    // the stored credentials so the splash screen sends the user to the login screen. Never
    // fails.
    static QCoro::Task<void> _migrateStorage(ServiceRegistry& registry);
};
