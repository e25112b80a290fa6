#pragma once

#include "core/backup/backup_format.h"

#include <QDateTime>
#include <QFuture>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// How far a backup is: rows written of all rows of its tables.
struct BackupProgress {
    qint64 rowsDone = 0;
    qint64 rowsTotal = 0;
};

// One backup file to write: the tables in their order, the format, the moment of the backup
// (the name's stamp and the time inside the file) and where it goes.
struct BackupRequest {
    QStringList tables;
    BackupFormat format = BackupFormat::Json;
    QDateTime at;
    QString folder;
    QString fileName;
};

namespace backup_export {

// Called on the thread that writes, now and then and at the end of each table.
using ProgressFn = std::function<void(const BackupProgress& progress)>;

// Streams the tables of `db` into the file of `request`, table by table, through a temporary
// file that takes the name only when complete. Returns the file's path as shown to the user.
// Throws AppError: a table that cannot be read ("Tabel produk tidak dapat dibaca: ...") or a
// file that cannot be written; the old file of that name stays as it was.
QString writeBackup(const QSqlDatabase& db, const BackupRequest& request,
                    const ProgressFn& progress = {});

// The same on a pool thread through a read-only connection of its own to `databaseFile`, so
// the window keeps painting; WAL lets it read while the till writes.
QFuture<QString> writeBackupInBackground(const QString& databaseFile, BackupRequest request,
                                         ProgressFn progress = {});

} // namespace backup_export
