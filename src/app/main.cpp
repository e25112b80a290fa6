// Tarvo POS start-up: toolkit, SQLite check, theme, platform facilities, the database, the
// long-lived services in their fixed order, then the window.

#include "core/controllers/auth_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/db_helper.h"
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/transaction_listener.h"
#include "core/logging/log_file.h"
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
#include "gui/theme/theme.h"
#include "gui/widgets/snackbar_helper.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

struct Options {
    QString server;
    bool smokeTest = false;
    bool databasePath = false;
};

// The program's command line. Kept in one place so --help lists what the program reads.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();
    QCommandLineOption server{QStringLiteral("server"),
                              QStringLiteral("Alamat layanan cloud (https://host[:port]); tanpa "
                                             "ini: TARVO_CLOUD_URL, preferensi server_url, lalu "
                                             "http://127.0.0.1:8787."),
                              QStringLiteral("URL")};
    QCommandLineOption smokeTest{
        QStringLiteral("smoke-test"),
        QStringLiteral("Jalankan semua langkah awal, tampilkan jendela, lalu keluar.")};
    QCommandLineOption databasePath{
        QStringLiteral("database-path"),
        QStringLiteral("Buka (buat atau perbarui) database lokal, cetak lokasinya, lalu keluar.")};

    CommandLine() {
        parser.setApplicationDescription(
            QStringLiteral("Tarvo POS: program kasir toko. Database (pos_database.db) dan log "
                           "(tarvo-pos.log) ada di folder \"Tarvo POS\" di bawah LOCALAPPDATA, "
                           "APPDATA, atau folder data pengguna; backup di folder Downloads."));
        parser.addOption(server);
        parser.addOption(smokeTest);
        parser.addOption(databasePath);
    }
};

void setApplicationNames() {
    QCoreApplication::setApplicationName(QStringLiteral("Tarvo POS"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
}

// --help and --version answer on the console and need no display, so they are served before
// any window system is touched (an installed package is checked this way on a server).
bool asksForHelpOrVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* name : {"--help", "-h", "-?", "--help-all", "--version", "-v"}) {
            if (std::strcmp(argv[i], name) == 0)
                return true;
        }
    }
    return false;
}

int printHelpOrVersion(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    // A Windows GUI program has no console of its own: unless its output goes to a file or a
    // pipe, answer in the console it was started from.
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stdout);
#endif
    QCoreApplication core(argc, argv);
    setApplicationNames();
    CommandLine commandLine;
    // Toolkit options such as -platform are not ours; they do not spoil --help.
    commandLine.parser.parse(QCoreApplication::arguments());
    if (commandLine.parser.isSet(commandLine.version) &&
        !commandLine.parser.isSet(commandLine.help)) {
        std::fputs(
            qPrintable(
                QStringLiteral("Tarvo POS %1\n").arg(QCoreApplication::applicationVersion())),
            stdout);
        return 0;
    }
    std::fputs(qPrintable(commandLine.parser.helpText()), stdout);
    return 0;
}

Options parseCommandLine(const QApplication& app) {
    CommandLine commandLine;
    commandLine.parser.process(app);
    return {commandLine.parser.value(commandLine.server),
            commandLine.parser.isSet(commandLine.smokeTest),
            commandLine.parser.isSet(commandLine.databasePath)};
}

void printError(const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Opens and closes an in-memory database once, so a missing or broken SQLite driver stops the
// program here, before any window.
QString checkSqlite() {
    const QString name = QStringLiteral("tarvo_sqlite_check");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (!db.isValid()) {
            error = QStringLiteral("Driver SQLite (QSQLITE) tidak tersedia");
        } else {
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (!db.open())
                error = QStringLiteral("SQLite tidak dapat dibuka: ") + db.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// A facility that cannot be made is left out with a debug line; start-up goes on without it.
template <class Interface>
void registerFacility(ServiceRegistry& registry, const char* name,
                      const std::function<std::unique_ptr<Interface>()>& make) {
    try {
        registry.put<Interface>(make());
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Startup]" << name << "unavailable:" << errorText(error);
    }
}

void registerPlatformFacilities(ServiceRegistry& registry) {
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

// A start-up failure the user must see: on the console, in the log and in a dialog (a program
// started from the desktop has no console). Under --smoke-test the dialog closes itself.
int reportStartupFailure(const QString& text, bool smokeTest, int exitCode) {
    // The console and the log file both get it through the message handler.
    qCritical().noquote() << text;
    QMessageBox box(QMessageBox::Critical, PosApp::title(), text, QMessageBox::Ok);
    if (smokeTest)
        QTimer::singleShot(0, &box, &QMessageBox::accept);
    box.exec();
    return exitCode;
}

QString describeSource(CloudOrigin::Source source) {
    switch (source) {
    case CloudOrigin::Source::CommandLine:
        return QStringLiteral("pilihan --server");
    case CloudOrigin::Source::Environment:
        return QStringLiteral("variabel lingkungan %1").arg(CloudOrigin::environmentVariable());
    case CloudOrigin::Source::Preference:
        return QStringLiteral("preferensi %1").arg(CloudOrigin::preferenceKey());
    case CloudOrigin::Source::Default:
        break;
    }
    return QStringLiteral("alamat bawaan");
}

// The log file beside the database. Without it the program still runs: the console keeps the
// lines, and a data folder that cannot be written is reported when the database opens.
std::unique_ptr<LogFile> openLogFile() {
    const QString folder = QFileInfo(DatabaseHelper::defaultDatabaseFile()).absolutePath();
    auto log = std::make_unique<LogFile>(QDir(folder).filePath(LogFile::fileName()));
    if (!log->open()) {
        printError(QStringLiteral("Log tidak dapat ditulis ke %1: %2")
                       .arg(QDir::toNativeSeparators(log->filePath()), log->errorString()));
        return nullptr;
    }
    log->install();
    return log;
}

// The last part of start-up: the secure store is tidied (awaited, so the session check finds
// it settled), the long-lived services are put in their fixed order, then the window opens.
// Runs on the event loop; nothing here is awaited by main.
QCoro::Task<void> startServicesAndApp(ServiceRegistry& registry, QUrl origin,
                                      std::unique_ptr<PosApp>& posApp, bool smokeTest) {
    co_await StorageMigration::_migrateStorage(registry);

    try {
        registry.put(std::make_unique<ApiService>(registry, origin));
    } catch (const std::exception& error) {
        printError(errorText(error));
        // The loop may not be running yet when the store answered at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(2); });
        co_return;
    }
    registry.put(std::make_unique<SyncService>(registry));
    registry.put(std::make_unique<AutoSyncService>(registry));
    // Completing a sale, saving a purchase and adding an expense ask the automatic sync for a run.
    registry.put<TransactionListener>(std::make_unique<AutoSyncTrigger>(registry));
    registry.put(std::make_unique<AiChatService>(registry));
    registry.put(std::make_unique<AuthController>(registry));
    registry.put(std::make_unique<SettingController>(registry));
    registry.put(std::make_unique<AutoBackupService>(registry));

    posApp = std::make_unique<PosApp>(registry);
    QObject::connect(posApp.get(), &PosApp::databaseRefused, qApp,
                     [] { QCoreApplication::exit(1); });
    // The smoke run ends once the whole database file has been read: a damaged file ends it
    // with the reason and exit code 1, as the user's closing of the message would.
    if (smokeTest) {
        const QString file = QDir::toNativeSeparators(registry.get<DatabaseHelper>().filePath());
        QObject::connect(
            posApp.get(), &PosApp::databaseChecked, qApp, [file](const QString& problem) {
                if (problem.isEmpty()) {
                    QCoreApplication::quit();
                    return;
                }
                printError(QStringLiteral("File database \"%1\" rusak: %2").arg(file, problem));
                QCoreApplication::exit(1);
            });
    }
    posApp->start();
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksForHelpOrVersion(argc, argv))
        return printHelpOrVersion(argc, argv);

    QApplication app(argc, argv);
    setApplicationNames();
    // The installed desktop entry (tarvo-pos.desktop): its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvo-pos"));
    const Options options = parseCommandLine(app);
    const std::unique_ptr<LogFile> log = openLogFile();
    qInfo().noquote() << "[Startup] Tarvo POS" << QCoreApplication::applicationVersion() << "(Qt"
                      << qVersion() << QSysInfo::prettyProductName() + u')';

    if (const QString error = checkSqlite(); !error.isEmpty()) {
        printError(error);
        return 1;
    }

    try {
        Theme::apply(app);
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }

    ServiceRegistry registry;
    registerPlatformFacilities(registry);

    const CloudOrigin origin = CloudOrigin::resolve(
        options.server, QProcessEnvironment::systemEnvironment(), registry.find<Preferences>());
    if (!origin.isValid())
        return reportStartupFailure(
            QStringLiteral("%1\n(dari %2)").arg(origin.error(), describeSource(origin.source())),
            options.smokeTest, 2);
    qInfo().noquote() << "[Startup] Server:" << origin.url().toString() << "(dari"
                      << describeSource(origin.source()) + u')';
    registry.put(std::make_unique<CloudOrigin>(origin));
    // The restore from a JSON backup; its reloadRequested rebuilds the pages.
    registry.put(std::make_unique<DatabaseRestore>(
        registry, UserFolders::of(QProcessEnvironment::systemEnvironment())));

    auto& databaseHelper =
        registry.put(std::make_unique<DatabaseHelper>(QString(), registry.find<Clock>()));
    try {
        databaseHelper.database();
    } catch (const std::exception& error) {
        if (options.databasePath) {
            printError(errorText(error));
            return 1;
        }
        // A database file that cannot be opened or upgraded ends the program: going on would
        // show an empty shop and write new rows beside data the user still has.
        return reportStartupFailure(errorText(error), options.smokeTest, 1);
    }
    if (options.databasePath) {
        // For scripts that fill the local database (scripts/run.sh --demo-data).
        std::fputs(
            qPrintable(QDir::toNativeSeparators(databaseHelper.filePath()) + QLatin1Char('\n')),
            stdout);
        return 0;
    }

    std::unique_ptr<PosApp> posApp;
    startServicesAndApp(registry, origin.url(), posApp, options.smokeTest);
    return app.exec();
}
