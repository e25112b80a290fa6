/*
 * Writes a backup of chosen tables to a file as a stream. First every table name is checked
 * against the list of backup tables. Next each table's rows are counted so progress has a total.
 * Then each table is read with SELECT * and its rows are passed one by one to a BackupWriter over
 * the output file. Progress is reported on the writing thread. writeBackupInBackground runs the
 * same writer on a pool thread inside one read transaction, so every table comes from the same
 * moment.
 */
#include "core/backup/backup_export.h"

#include "core/database/background_read.h"
#include "core/database/sql.h"
#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/download_folder.h"

#include <QIODevice>

namespace backup_export {
namespace {

// With 10000 rows in a table, progress fires at rows 4096 and 8192 and again when the table ends.
constexpr qint64 kProgressEveryRows = 4096;

// The name goes inside double quotes with no escaping; writeBackup accepts only names from
// restoreTables before it builds any query.
QString quotedTable(const QString& table) {
    return QLatin1Char('"') + table + QLatin1Char('"');
}

// Runs `read` and turns its failure into the message that names the table.
template <class Read> auto readingTable(const QString& table, Read&& read) {
    // Only DatabaseError is turned into an AppError that names the table; other exceptions pass
    // through unchanged.
    try {
        return read();
    } catch (const DatabaseError& error) {
        throw AppError(
            QStringLiteral("Tabel %1 tidak dapat dibaca: %2").arg(table, error.message()));
    }
}

} // namespace

QString writeBackup(const QSqlDatabase& db, const BackupRequest& request,
                    const ProgressFn& progress) {
    // The names come from the stored schedule; only the ten backup tables are ever read.
    for (const QString& table : request.tables) {
        // The whole list is checked before anything is read, so a bad name fails before any file
        // is opened.
        if (!backup_format::restoreTables().contains(table))
            throw AppError(
                QStringLiteral("Tabel %1 tidak dapat dibaca: bukan tabel backup").arg(table));
    }

    BackupProgress done;
    for (const QString& table : request.tables) {
        // Counting comes first so rowsTotal is known before writing. The first progress call then
        // reports 0 of rowsTotal.
        done.rowsTotal += readingTable(table, [&] {
            SqliteQuery count(db, QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable(table));
            return count.next() ? count.integer(0) : qint64(0);
        });
    }
    if (progress)
        progress(done);

    return saveFileStreamed(request.folder, request.fileName, [&](QIODevice& file) {
        BackupWriter writer(file, request.format, request.at);
        for (const QString& table : request.tables) {
            readingTable(table, [&] {
                SqliteQuery query(db, QStringLiteral("SELECT * FROM ") + quotedTable(table));
                const int columns = query.columnCount();
                QStringList names;
                for (int i = 0; i < columns; ++i)
                    names << QString::fromUtf8(query.columnName(i));
                writer.beginTable(table, names);
                QVariantList values;
                // One values list is filled again for each row rather than built anew, which keeps
                // allocations out of the row loop.
                values.resize(columns);
                while (query.next()) {
                    for (int i = 0; i < columns; ++i)
                        values[i] = query.value(i);
                    writer.row(values);
                    // rowsDone counts across all tables, so the 4096-row interval carries over
                    // from one table to the next.
                    if (++done.rowsDone % kProgressEveryRows == 0 && progress)
                        progress(done);
                }
                writer.endTable();
            });
            if (progress)
                progress(done);
        }
        writer.finish();
    });
}

QFuture<QString> writeBackupInBackground(const QString& databaseFile, BackupRequest request,
                                         ProgressFn progress) {
    return background_read::run<QString>(
        databaseFile,
        [request = std::move(request), progress = std::move(progress)](const QSqlDatabase& db) {
            // One read transaction: every table from the same moment, even while the till
            // writes a sale between two of them.
            sql::Transaction snapshot(db);
            return writeBackup(db, request, progress);
        });
}

} // namespace backup_export
