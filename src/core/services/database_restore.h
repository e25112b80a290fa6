#pragma once

#include "core/exceptions/app_exceptions.h"
#include "core/platform/download_folder.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class ServiceRegistry;

// A backup file refused before anything changed; the message is shown as it is ("File bukan
// JSON yang valid").
class RestoreRefused final : public AppError {
public:
    using AppError::AppError;
};

// What the confirmation shows of a backup file that passed the checks.
struct BackupFileInfo {
    // "backup_at" exactly as stored, when the file has it.
    std::optional<QString> backupAt;
};

namespace database_restore {

// The backup tables' columns: table → lower-case name → name as declared.
using TableColumns = QHash<QString, QHash<QString, QString>>;
TableColumns tableColumns(const QSqlDatabase& db);

// Reads a backup file once without changing anything: it must be JSON, an object with "data",
// "data" an object, each of the ten tables in it a list of row objects, each key of a row a
// column of the table and each value a string, number, true, false or null. Throws
// RestoreRefused with the user's text, or AppError for a key that is no column ("table produk
// has no column named harga"), or JsonEncodingError.
// `progress` gets the bytes read so far.
BackupFileInfo checkBackup(QIODevice& file, const TableColumns& columns,
                           const std::function<void(qint64 bytesRead)>& progress = {});

// Replaces the ten tables with the file's rows inside the caller's transaction: every row of
// the ten deleted (in reverse backup order), then each row object inserted as INSERT OR REPLACE
// with its keys as columns. A table the file lacks ends up empty; other tables are untouched.
// `progress` gets the bytes read so far.
void replaceTables(const QSqlDatabase& db, QIODevice& file, const TableColumns& columns,
                   const std::function<void(qint64 bytesRead)>& progress = {});

} // namespace database_restore

// Restores the shop's data from a JSON backup. Before the ten tables are replaced, a JSON
// backup of the current data is written beside the other backups (its name holds
// "sebelum_restore"), so a wrong or partial file can be undone; when that fails, nothing is
// restored. The replacement is one transaction, written on a connection of its own off the
// window's thread; a failure leaves the data as it was. Afterwards the store settings are
// reloaded and reloadRequested asks the program to rebuild its pages.
class DatabaseRestore final : public QObject {
    Q_OBJECT
public:
    static QString reloadMessage() {
        return QStringLiteral("Data berhasil direstore. Halaman akan dimuat ulang.");
    }

    DatabaseRestore(ServiceRegistry& registry, UserFolders folders, QObject* parent = nullptr);
    ~DatabaseRestore() override;

    // The whole text of a JSON backup file. Failures reach the caller.
    QCoro::Task<void> restoreDatabase(QByteArray text);
    // The same for a file, read in pieces (a year's backup is hundreds of megabytes).
    // `safetyBackupPath`: where the backup of the current data goes (safetyBackupPath() when
    // empty).
    QCoro::Task<void> restoreFile(QString filePath, QString safetyBackupPath = {});
    // The checks of checkBackup on a file, on a pool thread (a year's backup takes seconds),
    // with isChecking and checkProgress telling how far it is.
    QCoro::Task<BackupFileInfo> checkFile(QString filePath);
    // Where the backup of the current data goes for a restore starting now; never the file
    // being restored.
    QString safetyBackupPath(const QString& restoredFile = {}) const;
    // Where the backup of the current data goes before a login as another account empties the
    // local tables (its name holds "sebelum_ganti_akun").
    QString accountSwitchBackupPath() const;
    // Writes the JSON backup of the ten tables to `path`; returns the path as shown.
    QCoro::Task<QString> writeSafetyBackup(QString path);

    bool isRestoring() const { return m_restoring; }
    // Percent of the file restored, 0 to 100, while restoring.
    int progress() const { return m_progress; }
    bool isChecking() const { return m_checking; }
    // Percent of the file checked, 0 to 100, while checking.
    int checkProgress() const { return m_checkProgress; }

signals:
    void reloadRequested(const QString& message);
    void restoringChanged(bool restoring);
    void progressChanged(int percent);
    void checkingChanged(bool checking);
    void checkProgressChanged(int percent);

private:
    using OpenSource = std::function<std::unique_ptr<QIODevice>()>;
    QCoro::Task<void> restore(OpenSource open, QString safetyPath, bool checked);
    // The folder of the backups with a JSON backup name of this minute labelled `label`.
    QString backupPathLabelled(const QString& label) const;
    void setRestoring(bool restoring);
    void setProgress(int percent);
    void setChecking(bool checking);
    void setCheckProgress(int percent);
    // A report of the bytes read of a file of `size` bytes, made on a pool thread, passed on as
    // a percent (at most 99) to `setter` on this object's thread while the object lives.
    using PercentReport = std::function<void(qint64 bytesRead, qint64 size)>;
    PercentReport percentReporter(void (DatabaseRestore::*setter)(int));

    ServiceRegistry& m_registry;
    UserFolders m_folders;
    bool m_restoring = false;
    int m_progress = 0;
    bool m_checking = false;
    int m_checkProgress = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
