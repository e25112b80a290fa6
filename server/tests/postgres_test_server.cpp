#include "postgres_test_server.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QVersionNumber>

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString role = QStringLiteral("tarvo");
const QString runAs = QStringLiteral("nobody");
constexpr int commandTimeoutMs = 120000;

// The newest installed PostgreSQL's programs (Debian keeps them out of PATH).
QString binDir() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(entry + QStringLiteral("/bin"));
        const QVersionNumber version = QVersionNumber::fromString(entry);
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable() && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

bool isRoot() {
    return ::geteuid() == 0;
}

// The end of a log, for a message on why the server did not start.
QString tailOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return QString::fromUtf8(text.right(1500)).trimmed();
}

// Runs one of PostgreSQL's programs, as "nobody" when we are root. Its output is kept apart
// from the server's own log, which the server writes as that user.
bool runTool(const QString& tool, const QStringList& arguments, const QString& folder,
             QString* problem) {
    const QString log = QDir(folder).filePath(QStringLiteral("tools.log"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log, QIODevice::Append);
    const QString program = binDir() + QLatin1Char('/') + tool;
    if (isRoot())
        process.start(QStandardPaths::findExecutable(QStringLiteral("runuser")),
                      QStringList{QStringLiteral("-u"), runAs, QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    if (!process.waitForFinished(commandTimeoutMs) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (problem)
            *problem = QStringLiteral("%1 failed:\n%2\n%3")
                           .arg(tool, tailOf(log),
                                tailOf(QDir(folder).filePath(QStringLiteral("server.log"))));
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString dataDir(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("data"));
}

QString logFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("server.log"));
}

} // namespace

PostgresTestServer::~PostgresTestServer() {
    stop();
}

QString PostgresTestServer::unavailableReason() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver is not installed (Debian: libqt6sql6-psql)");
    if (binDir().isEmpty())
        return QStringLiteral("PostgreSQL is not installed (Debian: postgresql)");
    if (isRoot() && (QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty() ||
                     ::getpwnam(qPrintable(runAs)) == nullptr))
        return QStringLiteral("running as root without runuser and a user \"nobody\" to run "
                              "PostgreSQL as");
    return {};
}

bool PostgresTestServer::start() {
    m_errorString = unavailableReason();
    if (!m_errorString.isEmpty())
        return false;

    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("tarvo-pg-XXXXXX")));
    if (!dir.isValid()) {
        m_errorString = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    dir.setAutoRemove(false);
    m_folder = dir.path();
    if (isRoot()) {
        const passwd* user = ::getpwnam(qPrintable(runAs));
        if (::chown(QFile::encodeName(m_folder).constData(), user->pw_uid, user->pw_gid) != 0) {
            m_errorString = QStringLiteral("cannot hand %1 to %2").arg(m_folder, runAs);
            stop();
            return false;
        }
    }

    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir(m_folder), QStringLiteral("-U"), role,
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
                 m_folder, &m_errorString)) {
        stop();
        return false;
    }

    // Another program may take the port between the probe and the start: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = freePort();
        const QString options =
            QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories='' "
                           "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                           "-c max_connections=300 -c checkpoint_timeout=30s")
                .arg(port);
        if (port != 0 &&
            runTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), dataDir(m_folder), QStringLiteral("-l"),
                     logFile(m_folder), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
                    m_folder, &m_errorString)) {
            m_port = port;
            m_errorString.clear();
            return true;
        }
    }
    stop();
    return false;
}

void PostgresTestServer::stop() {
    if (m_folder.isEmpty())
        return;
    stopAt(m_folder);
    m_folder.clear();
    m_port = 0;
}

bool PostgresTestServer::stopAt(const QString& folder, QString* problem) {
    bool stopped = true;
    // Immediate: the data goes with the folder, so the shutdown checkpoint would be wasted.
    if (QFileInfo::exists(dataDir(folder) + QStringLiteral("/postmaster.pid")))
        stopped =
            runTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), dataDir(folder), QStringLiteral("-m"),
                     QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                    folder, problem);
    if (stopped)
        QDir(folder).removeRecursively();
    return stopped;
}

qint64 PostgresTestServer::serverProcessId() const {
    if (m_folder.isEmpty())
        return 0;
    // Its first line is the process id.
    QFile pidFile(dataDir(m_folder) + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readLine().trimmed().toLongLong();
}

QString PostgresTestServer::uri(int port, const QString& schema) {
    const QString server =
        QStringLiteral("postgresql://%1@127.0.0.1:%2/postgres").arg(role).arg(port);
    // libpq's "options" set the schema as the connection's search path: "-c search_path=NAME".
    return schema.isEmpty() ? server
                            : server + QStringLiteral("?options=-c%20search_path%3D") + schema;
}

namespace {

// Runs one statement as the server's owner. The connection stays open for the next statement
// of this thread: a test run makes and drops a schema per service, and a new connection each
// time would cost more than the statement.
bool runAdminStatement(int port, const QString& statement, QString* problem) {
    const QString connection = QStringLiteral("tarvo-pg-admin-%1-%2")
                                   .arg(port)
                                   .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? QSqlDatabase::database(connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!db.isOpen()) {
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port);
        db.setUserName(role);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            if (problem)
                *problem = db.lastError().text();
            return false;
        }
        // A cascading drop would list every table it took along.
        QSqlQuery(QStringLiteral("SET client_min_messages TO WARNING"), db);
    }
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (problem)
        *problem = query.lastError().text();
    // The connection may be what failed: the next statement starts with a new one.
    db.close();
    return false;
}

} // namespace

// The names are the caller's own (letters, digits and '_'): no quoting needed.
bool PostgresTestServer::createSchema(int port, const QString& name, QString* problem) {
    return runAdminStatement(port, QStringLiteral("CREATE SCHEMA %1").arg(name), problem);
}

bool PostgresTestServer::dropSchema(int port, const QString& name, QString* problem) {
    return runAdminStatement(port, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name),
                             problem);
}
