// Tarvo POS start-up: toolkit, SQLite check, theme, platform facilities, the database, the
// long-lived services in their fixed order, then the window.

#include "app/program_start.h"
#include "core/database/db_helper.h"
#include "core/exceptions/app_exceptions.h"
#include "core/logging/log_file.h"
#include "core/platform/preferences.h"
#include "core/registry/service_registry.h"
#include "core/utils/cloud_origin.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"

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

// The last part of start-up: the services, then the window. Runs on the event loop; nothing
// here is awaited by main.
QCoro::Task<void> startServicesAndApp(ServiceRegistry& registry, QUrl origin,
                                      std::unique_ptr<PosApp>& posApp, bool smokeTest) {
    try {
        co_await program_start::startServices(registry, origin);
    } catch (const std::exception& error) {
        printError(errorText(error));
        // The loop may not be running yet when the store answered at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(2); });
        co_return;
    }

    posApp = program_start::openWindow(registry);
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
    program_start::registerPlatformFacilities(registry);

    const CloudOrigin origin = CloudOrigin::resolve(
        options.server, QProcessEnvironment::systemEnvironment(), registry.find<Preferences>());
    if (!origin.isValid())
        return reportStartupFailure(
            QStringLiteral("%1\n(dari %2)").arg(origin.error(), describeSource(origin.source())),
            options.smokeTest, 2);
    qInfo().noquote() << "[Startup] Server:" << origin.url().toString() << "(dari"
                      << describeSource(origin.source()) + u')';
    auto& databaseHelper = program_start::registerOriginAndDatabase(registry, origin);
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
