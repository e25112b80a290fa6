#include "core/database/background_read.h"

#include "core/exceptions/app_exceptions.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace background_read {

namespace {
QAtomicInt connectionCounter;

// Drops the named connection when the read ends, also by an exception; declared before the
// connection handle so that the handle is gone first.
struct ConnectionRemover {
    QString name;
    ~ConnectionRemover() { QSqlDatabase::removeDatabase(name); }
};
} // namespace

void withConnection(const QString& filePath,
                    const std::function<void(const QSqlDatabase& db)>& work, Access access) {
    const ConnectionRemover remover{
        QStringLiteral("tarvo-reader-%1").arg(connectionCounter.fetchAndAddRelaxed(1))};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), remover.name);
    db.setDatabaseName(filePath);
    db.setConnectOptions(access == Access::ReadOnly
                             ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    if (access == Access::ReadWrite) {
        // As durable as the program's own connection: a pulled window survives a power cut. A
        // large page cache keeps a long transaction's pages in memory until its commit instead
        // of spilling them to the log on the way.
        QSqlQuery pragma(db);
        for (const char* statement : {"PRAGMA synchronous=FULL", "PRAGMA cache_size=-131072",
                                      "PRAGMA temp_store=MEMORY", "PRAGMA cache_spill=OFF"}) {
            if (!pragma.exec(QString::fromLatin1(statement)))
                throw DatabaseError(pragma.lastError().text());
        }
    }
    work(db);
}

} // namespace background_read
