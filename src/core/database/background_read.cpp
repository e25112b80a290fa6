#include "core/database/background_read.h"

#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"

#include <QAtomicInt>
#include <QSqlError>

namespace background_read {

namespace {
QAtomicInt connectionCounter;

// Drops the named connection when the read ends, also by an exception; declared before the
// connection handle so that the handle is gone first.
struct ConnectionRemover {
    QString name;
    ~ConnectionRemover() { QSqlDatabase::removeDatabase(name); }
};

void withConnection(const QString& filePath, bool writing,
                    const std::function<void(const QSqlDatabase& db)>& work) {
    const ConnectionRemover remover{
        QStringLiteral("tarvo-reader-%1").arg(connectionCounter.fetchAndAddRelaxed(1))};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), remover.name);
    db.setDatabaseName(filePath);
    db.setConnectOptions(writing
                             ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")
                             : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    if (writing) {
        sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        // A bulk write spills fewer pages into the write-ahead log with a larger page cache.
        sql::exec(db, QStringLiteral("PRAGMA cache_size=-32768"));
    }
    work(db);
}

} // namespace

void withReadConnection(const QString& filePath,
                        const std::function<void(const QSqlDatabase& db)>& work) {
    withConnection(filePath, false, work);
}

void withWriteConnection(const QString& filePath,
                         const std::function<void(const QSqlDatabase& db)>& work) {
    withConnection(filePath, true, work);
}

} // namespace background_read
