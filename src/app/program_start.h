#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>

class CloudOrigin;
class DatabaseHelper;
class PosApp;
class ServiceRegistry;

// The steps of the program's start-up that do not depend on its command line, shared by main()
// and by the whole-program benchmark so that both run the same program.
namespace program_start {

// The desktop platform's facilities: toasts, clock, preferences, secure store, network watch,
// file and print dialogs, links, the application's life cycle. A facility that cannot be made
// is left out with a debug line; start-up goes on without it.
void registerPlatformFacilities(ServiceRegistry& registry);

// Where the cloud service is, the restore from a JSON backup and the local database (not yet
// opened) at `databaseFile`; an empty name is the default file in the data folder.
DatabaseHelper& registerOriginAndDatabase(ServiceRegistry& registry, const CloudOrigin& origin,
                                          const QString& databaseFile = {});

// The stored login is tidied (awaited, so the session check finds it settled), then the
// long-lived services are put in their fixed order. Throws when the cloud client cannot be
// made for `origin`.
QCoro::Task<void> startServices(ServiceRegistry& registry, QUrl origin);

// The main window on the services above, shown: the splash screen goes on to the login screen
// or the main layout by itself. The user's refusal of a damaged database file ends the program.
std::unique_ptr<PosApp> openWindow(ServiceRegistry& registry);

} // namespace program_start
