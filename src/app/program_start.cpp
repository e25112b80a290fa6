/*
 * Builds the running program in four steps that share one ServiceRegistry. The steps must be
 * called in this order: platform facilities first, then the cloud origin with the restore and the
 * local database, then the long-lived services, and last the main window. Each step puts objects
 * into the registry, and later steps read what earlier ones left there. For example, the database
 * helper is given the Clock from the first step, and the window is built on the services of the
 * third. A platform facility whose construction throws is logged and skipped, so later steps may
 * find it missing.
 */
#include "app/program_start.h"

#include "core/controllers/auth_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/db_helper.h"
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/transaction_listener.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/clock.h"
#include "core/platform/connectivity.h"
#include "core/platform/file_chooser.h"
#include "core/platform/keychain_secure_store.h"
#include "core/platform/network_connectivity.h"
#include "core/platform/notifier.h"
#include "core/platform/preferences.h"
#include "core/platform/print_sink.h"
#include "core/platform/secure_store.h"
#include "core/platform/settings_preferences.h"
#include "core/platform/url_launcher.h"
#include "core/registry/service_registry.h"
#include "core/services/ai_chat_service.h"
#include "core/services/api_service.h"
#include "core/services/auto_backup_service.h"
#include "core/services/auto_sync_service.h"
#include "core/services/database_restore.h"
#include "core/services/storage_migration.h"
#include "core/services/sync_service.h"
#include "core/utils/cloud_origin.h"
#include "gui/app/pos_app.h"
#include "gui/platform/desktop_url_launcher.h"
#include "gui/platform/dialog_file_chooser.h"
#include "gui/platform/dialog_print_sink.h"
#include "gui/platform/qt_app_lifecycle.h"
#include "gui/widgets/snackbar_helper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcessEnvironment>

#include <exception>
#include <functional>

namespace program_start {

namespace {

// Makes one facility and puts it into the registry under the interface type, not its concrete
// type, so callers look it up by the interface. A std::exception thrown by the factory or by put
// is caught and logged with the facility's name, and start-up continues without that facility.
// Exceptions of other types are not caught.
template <class Interface>
void registerFacility(ServiceRegistry& registry, const char* name,
                      const std::function<std::unique_ptr<Interface>()>& make) {
    try {
        registry.put<Interface>(make());
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Startup]" << name << "unavailable:" << errorText(error);
    }
}

} // namespace

void registerPlatformFacilities(ServiceRegistry& registry) {
    // The facilities are made one at a time in this order, and each has its own try block, so one
    // that fails does not stop the ones after it.
    registerFacility<Notifier>(registry, "Notifier",
                               [] { return std::make_unique<AppSnackbar>(); });
    registerFacility<Clock>(registry, "Clock", [] { return std::make_unique<SystemClock>(); });
    registerFacility<Preferences>(registry, "Preferences",
                                  [] { return std::make_unique<SettingsPreferences>(); });
    registerFacility<SecureStore>(registry, "SecureStore",
                                  [] { return std::make_unique<KeychainSecureStore>(); });
    registerFacility<Connectivity>(registry, "Connectivity",
                                   [] { return std::make_unique<NetworkConnectivity>(); });
    registerFacility<FileChooser>(registry, "FileChooser",
                                  [] { return std::make_unique<DialogFileChooser>(); });
    registerFacility<PrintSink>(registry, "PrintSink",
                                [] { return std::make_unique<DialogPrintSink>(); });
    registerFacility<UrlLauncher>(registry, "UrlLauncher",
                                  [] { return std::make_unique<DesktopUrlLauncher>(); });
    registerFacility<AppLifecycle>(registry, "AppLifecycle",
                                   [] { return std::make_unique<QtAppLifecycle>(); });
}

DatabaseHelper& registerOriginAndDatabase(ServiceRegistry& registry, const CloudOrigin& origin,
                                          const QString& databaseFile) {
    // The registry owns a copy of the origin, not the caller's object.
    registry.put(std::make_unique<CloudOrigin>(origin));
    // The restore from a JSON backup; its reloadRequested rebuilds the pages.
    registry.put(std::make_unique<DatabaseRestore>(
        registry, UserFolders::of(QProcessEnvironment::systemEnvironment())));
    // Looks up the Clock put by registerPlatformFacilities, so that step has to run first. put
    // returns the helper it now owns, and the caller gets a reference to it.
    return registry.put(std::make_unique<DatabaseHelper>(databaseFile, registry.find<Clock>()));
}

QCoro::Task<void> startServices(ServiceRegistry& registry, QUrl origin) {
    // Awaited before any service is put, so every service built below starts on storage whose
    // migration has finished.
    co_await StorageMigration::_migrateStorage(registry);

    // If the cloud client cannot be made for this origin, the throw leaves this coroutine and none
    // of the later services are put.
    registry.put(std::make_unique<ApiService>(registry, origin));
    registry.put(std::make_unique<SyncService>(registry));
    registry.put(std::make_unique<AutoSyncService>(registry));
    // Completing a sale, saving a purchase and adding an expense ask the automatic sync for a run.
    registry.put<TransactionListener>(std::make_unique<AutoSyncTrigger>(registry));
    registry.put(std::make_unique<AiChatService>(registry));
    registry.put(std::make_unique<AuthController>(registry));
    registry.put(std::make_unique<SettingController>(registry));
    registry.put(std::make_unique<AutoBackupService>(registry));
}

std::unique_ptr<PosApp> openWindow(ServiceRegistry& registry) {
    auto posApp = std::make_unique<PosApp>(registry);
    // Connected before start() so that a refusal during start-up is not missed. The lambda exits
    // the event loop with status 1. Using qApp as the context ties the connection to the
    // application object.
    QObject::connect(posApp.get(), &PosApp::databaseRefused, qApp,
                     [] { QCoreApplication::exit(1); });
    posApp->start();
    return posApp;
}

} // namespace program_start
