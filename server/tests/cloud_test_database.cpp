/*
 * Gives each test its own database location: a "cloud.db" path in a folder, or a fresh PostgreSQL
 * schema when TARVO_CLOUD_TEST_DB is "postgresql". The PostgreSQL server is found once per process
 * and cached by server(). It comes either from a state file named by TARVO_CLOUD_TEST_PG_STATE or
 * from a PostgresTestServer started here. Schemas made are recorded by location under a mutex, so
 * release() and releaseAll() drop each one at most once. connect() and storedBytes() open a
 * location again for checks.
 */
#include "cloud_test_database.h"

#include "postgres_test_server.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace cloud_test_database {

namespace {

// A port of 0 means there is no server to use.
struct Server {
    int port = 0;
    QString unavailable; // no PostgreSQL here: skip
    QString failure;     // installed, but it would not start: fail
};

// Reads "port=N", or "unavailable=why", as pg_test_cluster writes it.
std::optional<Server> sharedServer() {
    // When the variable is unset the file name is empty and nothing is read, so server() starts
    // its own PostgreSQL instead.
    QFile state(qEnvironmentVariable("TARVO_CLOUD_TEST_PG_STATE"));
    if (state.fileName().isEmpty() || !state.open(QIODevice::ReadOnly))
        return std::nullopt;
    Server server;
    for (const QByteArray& line : state.readAll().split('\n')) {
        // A value that is not a number reads as 0, the same as no port.
        if (line.startsWith("port="))
            server.port = line.mid(5).toInt();
        else if (line.startsWith("unavailable="))
            server.unavailable = QString::fromUtf8(line.mid(12));
    }
    // A file giving neither a port nor a reason is treated as unavailable, naming the file.
    if (server.port == 0 && server.unavailable.isEmpty())
        server.unavailable = QStringLiteral("unreadable %1").arg(state.fileName());
    return server;
}

const Server& server() {
    // Found only once: the static is initialised on the first call and reused by every later one.
    static const Server found = [] {
        if (const auto shared = sharedServer())
            return *shared;
        // Started on first use and stopped when the process ends.
        static PostgresTestServer own;
        Server server;
        server.unavailable = PostgresTestServer::unavailableReason();
        if (!server.unavailable.isEmpty())
            return server;
        if (own.start())
            server.port = own.port();
        else
            server.failure = own.errorString();
        return server;
    }();
    return found;
}

// The schemas create() made and nobody released yet, by location.
struct MadeSchemas {
    QMutex mutex;
    QHash<QString, QString> names;
};

MadeSchemas& madeSchemas() {
    static MadeSchemas made;
    return made;
}

// A schema that cannot be dropped only produces a warning, so cleanup never fails a test.
void drop(const QString& name) {
    QString problem;
    if (!PostgresTestServer::dropSchema(server().port, name, &problem))
        qWarning("cannot drop the test schema %s: %s", qPrintable(name), qPrintable(problem));
}

} // namespace

bool usesPostgres() {
    return qEnvironmentVariable("TARVO_CLOUD_TEST_DB") == QLatin1String("postgresql");
}

QString unavailableReason() {
    return usesPostgres() ? server().unavailable : QString();
}

QString startFailure() {
    return usesPostgres() ? server().failure : QString();
}

QString create(const QString& folder) {
    if (!usesPostgres())
        return QDir(folder).filePath(QStringLiteral("cloud.db"));
    // The process id together with a counter keeps names distinct across test processes and calls.
    // For example, pid 4242 on its second call gives "tarvo_test_4242_1".
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("tarvo_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1));
    // Empty text tells the caller no database exists; CloudServerProcess turns it into an error.
    if (server().port == 0)
        return {};
    QString problem;
    if (!PostgresTestServer::createSchema(server().port, name, &problem)) {
        qWarning("cannot create the test schema %s: %s", qPrintable(name), qPrintable(problem));
        return {};
    }
    const QString location = PostgresTestServer::uri(server().port, name);
    MadeSchemas& made = madeSchemas();
    const QMutexLocker lock(&made.mutex);
    made.names.insert(location, name);
    return location;
}

void release(const QString& location) {
    MadeSchemas& made = madeSchemas();
    QString name;
    {
        const QMutexLocker lock(&made.mutex);
        // take() removes the entry, so releasing the same location twice drops the schema only
        // once, and unknown or SQLite locations drop nothing.
        name = made.names.take(location);
    }
    if (!name.isEmpty())
        drop(name);
}

void releaseAll() {
    MadeSchemas& made = madeSchemas();
    QHash<QString, QString> names;
    {
        const QMutexLocker lock(&made.mutex);
        // The entries are swapped out under the lock, and the schemas are dropped after it is
        // released.
        names.swap(made.names);
    }
    for (const QString& name : std::as_const(names))
        drop(name);
}

// Any location without the postgresql scheme is taken as an SQLite file path. The result of open()
// is not checked here, so callers must check isOpen().
QSqlDatabase connect(const QString& location, const QString& connectionName) {
    const QUrl url(location);
    if (url.scheme() != QLatin1String("postgresql")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(location);
        db.open();
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(url.host());
    db.setPort(url.port());
    db.setUserName(url.userName());
    // The URL path without its leading slash is the database name.
    db.setDatabaseName(url.path().mid(1));
    const QString options =
        QUrlQuery(url).queryItemValue(QStringLiteral("options"), QUrl::FullyDecoded);
    if (!options.isEmpty())
        db.setConnectOptions(QStringLiteral("options='%1'").arg(options));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    db.open();
    return db;
}

QByteArray storedBytes(const QString& location) {
    QByteArray bytes;
    if (!usesPostgres()) {
        const QFileInfo info(location);
        const QDir folder = info.dir();
        // Reads every file whose name starts with the database's name, so side files next to it
        // count too.
        for (const QString& name :
             folder.entryList({info.fileName() + QLatin1Char('*')}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }
    const QString connection = QStringLiteral("tarvo-stored-bytes");
    {
        QSqlDatabase db = connect(location, connection);
        // Tables are read in name order, so two reads of unchanged data list tables in the same
        // order.
        QSqlQuery tables(QStringLiteral("SELECT tablename FROM pg_tables"
                                        " WHERE schemaname = current_schema() ORDER BY tablename"),
                         db);
        while (tables.next()) {
            // Table names come from the catalogue, not from outside.
            QSqlQuery rows(
                QStringLiteral("SELECT CAST(t AS TEXT) FROM %1 t").arg(tables.value(0).toString()),
                db);
            while (rows.next())
                bytes += rows.value(0).toString().toUtf8() + '\n';
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return bytes;
}

} // namespace cloud_test_database
