#include "core/services/database_restore.h"

#include "core/backup/backup_export.h"
#include "core/backup/backup_format.h"
#include "core/controllers/setting_controller.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "core/utils/json_stream_reader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <exception>

namespace {
// Runs `work` on a pool thread; the future carries its result or its exception.
template <class T> QFuture<T> onPool(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace

namespace database_restore {
namespace {

const QString kFormatPrefix = QStringLiteral("Format backup tidak valid — ");
constexpr qint64 kProgressEveryRows = 2048;

using RowSink = std::function<void(const QString& table, const QStringList& columns,
                                   const QVariantList& values)>;

// One walk over a backup file. Grammar errors end it at once (JsonSyntaxError); a problem of
// shape is kept (the first one) while the walk goes on to the end, so that a file that is not
// JSON at all is reported as such wherever the damage is.
class BackupWalk final {
public:
    BackupWalk(QIODevice& file, const TableColumns& columns, RowSink sink)
        : m_reader(file), m_columns(columns), m_sink(std::move(sink)) {}

    std::function<void(qint64)> progress;

    BackupFileInfo run() {
        BackupFileInfo info;
        if (m_reader.peekKind() != JsonStreamReader::Kind::Object)
            throw RestoreRefused(QStringLiteral("File bukan JSON yang valid"));
        m_reader.beginObject();
        bool seenData = false;
        QString key;
        while (m_reader.nextKey(key)) {
            if (key == QLatin1String("backup_at")) {
                info.backupAt = scalarText();
            } else if (key == QLatin1String("data")) {
                if (seenData)
                    refuse(kFormatPrefix + QStringLiteral("\"data\" muncul lebih dari sekali"));
                seenData = true;
                walkData();
            } else {
                m_reader.skipValue();
            }
        }
        m_reader.expectEnd();
        if (!seenData)
            throw RestoreRefused(
                QStringLiteral("Format backup tidak valid — pastikan file dari Tarvo POS"));
        if (m_problem)
            std::rethrow_exception(m_problem);
        return info;
    }

private:
    template <class E> void note(const QString& message) {
        if (!m_problem)
            m_problem = std::make_exception_ptr(E(message));
    }
    void refuse(const QString& message) { note<RestoreRefused>(message); }

    std::optional<QString> scalarText() {
        const auto kind = m_reader.peekKind();
        if (kind == JsonStreamReader::Kind::Object || kind == JsonStreamReader::Kind::Array) {
            m_reader.skipValue();
            return std::nullopt;
        }
        const QVariant value = m_reader.readScalar();
        if (value.isNull())
            return std::nullopt;
        return value.typeId() == QMetaType::Bool
                   ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                   : value.toString();
    }

    void walkData() {
        if (m_reader.peekKind() != JsonStreamReader::Kind::Object) {
            refuse(kFormatPrefix + QStringLiteral("\"data\" harus berupa objek berisi tabel"));
            m_reader.skipValue();
            return;
        }
        m_reader.beginObject();
        QSet<QString> seen;
        QString table;
        while (m_reader.nextKey(table)) {
            if (!backup_format::restoreTables().contains(table)) {
                m_reader.skipValue(); // tables outside the ten are not touched
                continue;
            }
            if (seen.contains(table))
                refuse(kFormatPrefix +
                       QStringLiteral("tabel %1 muncul lebih dari sekali").arg(table));
            seen.insert(table);
            walkTable(table);
        }
    }

    void walkTable(const QString& table) {
        const QString notRows =
            kFormatPrefix + QStringLiteral("tabel %1 harus berupa daftar baris").arg(table);
        if (m_reader.peekKind() != JsonStreamReader::Kind::Array) {
            refuse(notRows);
            m_reader.skipValue();
            return;
        }
        m_reader.beginArray();
        while (m_reader.nextElement()) {
            if (m_reader.peekKind() != JsonStreamReader::Kind::Object) {
                refuse(notRows);
                m_reader.skipValue();
                continue;
            }
            walkRow(table);
        }
    }

    void walkRow(const QString& table) {
        const auto known = m_columns.constFind(table);
        m_keys.clear();
        m_values.clear();
        bool rowOk = true;
        m_reader.beginObject();
        if (table != m_lastTable) {
            m_lastTable = table;
            m_lastKeys.clear();
            m_lastColumns.clear();
        }
        QString key;
        qsizetype position = 0;
        while (m_reader.nextKey(key)) {
            const QString* column = nullptr;
            // Rows of a table repeat their keys in the same order: the column found for the key
            // at this place in the row before is taken without a lookup.
            if (position < m_lastKeys.size() && m_lastKeys.at(position) == key) {
                column = m_lastColumns.at(position);
            } else if (known != m_columns.cend()) {
                const auto found = known->constFind(key.toLower());
                if (found != known->cend()) {
                    column = &found.value();
                    m_lastKeys.resize(position);
                    m_lastColumns.resize(position);
                    m_lastKeys.append(key);
                    m_lastColumns.append(column);
                }
            }
            ++position;
            if (!column) {
                // SQLite's own words, as the insert would have failed with them.
                note<AppError>(
                    known == m_columns.cend() || known->isEmpty()
                        ? QStringLiteral("no such table: %1").arg(table)
                        : QStringLiteral("table %1 has no column named %2").arg(table, key));
                rowOk = false;
                m_reader.skipValue();
                continue;
            }
            const auto kind = m_reader.peekKind();
            if (kind == JsonStreamReader::Kind::Object || kind == JsonStreamReader::Kind::Array) {
                refuse(kFormatPrefix + QStringLiteral("nilai %1 pada tabel %2 bukan teks, angka "
                                                      "atau null")
                                           .arg(key, table));
                rowOk = false;
                m_reader.skipValue();
                continue;
            }
            QVariant value = m_reader.readScalar();
            if (value.typeId() == QMetaType::Bool)
                value = qlonglong(value.toBool() ? 1 : 0);
            else if (value.typeId() == QMetaType::QString)
                value = sql::presentText(value.toString());
            // A key given twice counts once, with its last value, as a JSON reader keeps it.
            const qsizetype at = m_keys.indexOf(*column);
            if (at >= 0) {
                m_values[at] = value;
            } else {
                m_keys.append(*column);
                m_values.append(value);
            }
        }
        if (rowOk && !m_problem && m_sink)
            m_sink(table, m_keys, m_values);
        if (progress && ++m_rows % kProgressEveryRows == 0)
            progress(m_reader.offset());
    }

    JsonStreamReader m_reader;
    const TableColumns& m_columns;
    RowSink m_sink;
    std::exception_ptr m_problem;
    QStringList m_keys;
    QVariantList m_values;
    QString m_lastTable;
    QStringList m_lastKeys;
    QList<const QString*> m_lastColumns;
    qint64 m_rows = 0;
};

} // namespace

TableColumns tableColumns(const QSqlDatabase& db) {
    TableColumns columns;
    for (const QString& table : backup_format::restoreTables()) {
        QHash<QString, QString>& names = columns[table];
        for (const sql::Row& row :
             sql::select(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
            const QString name = row.value(QStringLiteral("name")).toString();
            names.insert(name.toLower(), name);
        }
    }
    return columns;
}

BackupFileInfo checkBackup(QIODevice& file, const TableColumns& columns) {
    try {
        return BackupWalk(file, columns, {}).run();
    } catch (const JsonSyntaxError&) {
        throw RestoreRefused(QStringLiteral("File bukan JSON yang valid"));
    }
}

void replaceTables(const QSqlDatabase& db, QIODevice& file, const TableColumns& columns,
                   const std::function<void(qint64 bytesRead)>& progress) {
    const QStringList& tables = backup_format::restoreTables();
    // The secondary indexes are built once at the end rather than kept up to date row by row:
    // hundreds of thousands of scattered index updates would spill the page cache into the
    // write-ahead log over and over. They are dropped and made again inside the caller's
    // transaction, so a failure brings them back with the rows.
    QStringList marks;
    QVariantList names;
    for (const QString& table : tables) {
        marks << QStringLiteral("?");
        names << table;
    }
    const sql::Rows indexes = sql::select(
        db,
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                       "NULL AND tbl_name IN (%1)")
            .arg(marks.join(QStringLiteral(", "))),
        names);
    for (const sql::Row& index : indexes)
        sql::exec(db, QStringLiteral("DROP INDEX \"%1\"").arg(index.value("name").toString()));
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        sql::exec(db, QStringLiteral("DELETE FROM \"%1\"").arg(*it));

    // Rows of a table nearly always share their keys: one prepared statement per key list.
    QHash<QString, std::shared_ptr<sql::Prepared>> statements;
    QString lastTable;
    QStringList lastKeys;
    sql::Prepared* last = nullptr;
    const RowSink insert = [&](const QString& table, const QStringList& keys,
                               const QVariantList& values) {
        if (last && table == lastTable && keys == lastKeys) {
            last->run(values);
            return;
        }
        const QString signature = table + QLatin1Char('|') + keys.join(QLatin1Char('|'));
        std::shared_ptr<sql::Prepared>& statement = statements[signature];
        if (!statement) {
            // The keys are the table's own column names (checked against table_info).
            QStringList quoted;
            QStringList marks;
            for (const QString& key : keys) {
                quoted << QLatin1Char('"') + key + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            statement = std::make_shared<sql::Prepared>(
                db, keys.isEmpty()
                        ? QStringLiteral("INSERT OR REPLACE INTO \"%1\" DEFAULT VALUES").arg(table)
                        : QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                              .arg(table, quoted.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", "))));
        }
        lastTable = table;
        lastKeys = keys;
        last = statement.get();
        statement->run(values);
    };
    BackupWalk walk(file, columns, insert);
    walk.progress = progress;
    try {
        walk.run();
    } catch (const JsonSyntaxError&) {
        throw RestoreRefused(QStringLiteral("File bukan JSON yang valid"));
    }
    last = nullptr;
    statements.clear();
    for (const sql::Row& index : indexes)
        sql::exec(db, index.value("sql").toString());
}

} // namespace database_restore

DatabaseRestore::DatabaseRestore(ServiceRegistry& registry, UserFolders folders, QObject* parent)
    : QObject(parent), m_registry(registry), m_folders(std::move(folders)) {}

DatabaseRestore::~DatabaseRestore() {
    *m_alive = false;
}

// Calls are built as named locals before they are awaited: g++ 12 destroys a temporary inside a
// co_await expression twice.

QCoro::Task<void> DatabaseRestore::restoreDatabase(QByteArray text) {
    OpenSource open = [text] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(text);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
    QCoro::Task<void> restoring = restore(std::move(open), QString(), false);
    co_await std::move(restoring);
}

QCoro::Task<void> DatabaseRestore::restoreFile(QString filePath, QString safetyBackupPath) {
    OpenSource open = [filePath]() -> std::unique_ptr<QIODevice> {
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("File %1 tidak dapat dibaca: %2")
                               .arg(QDir::toNativeSeparators(filePath), file->errorString()));
        return file;
    };
    const QString safety =
        safetyBackupPath.isEmpty() ? this->safetyBackupPath(filePath) : safetyBackupPath;
    QCoro::Task<void> restoring = restore(std::move(open), safety, true);
    co_await std::move(restoring);
}

QCoro::Task<BackupFileInfo> DatabaseRestore::checkFile(QString filePath) {
    const auto columns =
        database_restore::tableColumns(m_registry.get<DatabaseHelper>().database());
    const QFuture<BackupFileInfo> checked = onPool<BackupFileInfo>([filePath, columns] {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("File %1 tidak dapat dibaca: %2")
                               .arg(QDir::toNativeSeparators(filePath), file.errorString()));
        return database_restore::checkBackup(file, columns);
    });
    co_return co_await checked;
}

QString DatabaseRestore::safetyBackupPath(const QString& restoredFile) const {
    const Clock* clock = m_registry.find<Clock>();
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTime();
    const QDir folder(downloadFolder(m_folders));
    QString name =
        backup_format::fileName(now, BackupFormat::Json, QStringLiteral("sebelum_restore_"));
    // Restoring a safety backup of this same minute must not overwrite it before it is read.
    if (!restoredFile.isEmpty() && QFileInfo(folder.filePath(name)) == QFileInfo(restoredFile))
        name.insert(name.size() - 5, QStringLiteral("_2"));
    return QDir::toNativeSeparators(folder.filePath(name));
}

QCoro::Task<QString> DatabaseRestore::writeSafetyBackup(QString path) {
    DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
    helper.database();
    const Clock* clock = m_registry.find<Clock>();
    const QFileInfo target(QDir::fromNativeSeparators(path));
    BackupRequest request;
    request.tables = backup_format::restoreTables();
    request.format = BackupFormat::Json;
    request.at = clock ? clock->now() : QDateTime::currentDateTime();
    request.folder = target.absolutePath();
    request.fileName = target.fileName();
    const QFuture<QString> written =
        backup_export::writeBackupInBackground(helper.filePath(), request);
    co_return co_await written;
}

QCoro::Task<void> DatabaseRestore::restore(OpenSource open, QString safetyPath, bool checked) {
    if (m_restoring)
        throw AppError(QStringLiteral("Restore lain sedang berjalan"));
    setRestoring(true);
    setProgress(0);
    try {
        DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
        const auto columns = database_restore::tableColumns(helper.database());
        if (!checked) {
            const QFuture<BackupFileInfo> checked = onPool<BackupFileInfo>([open, columns] {
                const std::unique_ptr<QIODevice> source = open();
                return database_restore::checkBackup(*source, columns);
            });
            co_await checked;
        }

        if (safetyPath.isEmpty())
            safetyPath = safetyBackupPath();
        try {
            QCoro::Task<QString> safety = writeSafetyBackup(safetyPath);
            co_await std::move(safety);
        } catch (const std::exception& error) {
            throw AppError(QStringLiteral("Backup data saat ini gagal, restore dibatalkan: ") +
                           errorText(error));
        }

        const std::shared_ptr<bool> alive = m_alive;
        const QFuture<void> replaced = background_read::run<void>(
            helper.filePath(),
            [this, open, columns, alive](const QSqlDatabase& db) {
                const std::unique_ptr<QIODevice> source = open();
                const qint64 size = std::max<qint64>(1, source->size());
                sql::Transaction transaction(db);
                database_restore::replaceTables(db, *source, columns, [&](qint64 bytesRead) {
                    const int percent = int(std::min<qint64>(99, bytesRead * 100 / size));
                    // To the window's thread, to an object that may be gone by then.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [this, alive, percent] {
                            if (*alive)
                                setProgress(percent);
                        },
                        Qt::QueuedConnection);
                });
                transaction.commit();
            },
            background_read::Access::ReadWrite);
        co_await replaced;
        if (!*alive)
            co_return;
        setProgress(100);
        if (auto* settings = m_registry.find<SettingController>())
            settings->load();
    } catch (...) {
        setRestoring(false);
        throw;
    }
    setRestoring(false);
    emit reloadRequested(reloadMessage());
}

void DatabaseRestore::setRestoring(bool restoring) {
    if (m_restoring == restoring)
        return;
    m_restoring = restoring;
    emit restoringChanged(restoring);
}

void DatabaseRestore::setProgress(int percent) {
    if (m_progress == percent)
        return;
    m_progress = percent;
    emit progressChanged(percent);
}
