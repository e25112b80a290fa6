/*
 * Restores the database tables from a JSON backup, read as a stream so that a large file is never
 * held whole in memory. BackupWalk reads the file once, checks its shape and, when it is given a
 * sink, hands each good row to RowInserter, which binds the values into cached INSERT OR REPLACE
 * statements. checkFile runs only the check on a pool thread; restore checks when asked to, writes
 * a safety backup, then empties and refills the tables inside one transaction on a background
 * connection and asks for a reload. Progress goes to the window's thread by queued calls, and a
 * shared m_alive flag keeps them and the coroutines off an object that is gone.
 */
#include "core/services/database_restore.h"

#include "core/backup/backup_export.h"
#include "core/backup/backup_format.h"
#include "core/controllers/setting_controller.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/database/sqlite_query.h"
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

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace {
// Runs `work` on a pool thread; the future carries its result or its exception.
template <class T> QFuture<T> onPool(std::function<T()> work) {
    // The promise is shared so that it lives as long as the pool task; started here so that the
    // future counts as running from the beginning.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            // Awaiting the future throws this exception again in the caller.
            promise->setException(std::current_exception());
        }
        // Reached after a result and after an exception alike, so an await on the future always
        // ends.
        promise->finish();
    });
    return future;
}

} // namespace

namespace database_restore {
namespace {

const QString kFormatPrefix = QStringLiteral("Format backup tidak valid — ");
// Progress goes out once per 2048 rows (after rows 2048, 4096 …), not once per row.
constexpr qint64 kProgressEveryRows = 2048;

// One row of a table as read from the file, before it reaches SQL: the columns (places in the
// table's list of columns) and their values, the texts as UTF-8 bytes one after another.
struct FileRow {
    // A Text cell keeps only offset and size into the row's text; numbers keep both integer and
    // real; a cell left untouched stays Null.
    struct Cell {
        enum class Type { Null, Integer, Real, Text } type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    int table = -1; // place in backup_format::restoreTables()
    std::vector<int> columns;
    std::vector<Cell> cells;
    // The texts of all cells one after another; each new row clears it.
    std::string text;

    // The view stays valid only until the row's text is changed, that is, until the next row is
    // read.
    std::string_view textOf(const Cell& cell) const {
        return {text.data() + cell.offset, cell.size};
    }
};

using RowSink = std::function<void(const FileRow& row)>;

// A table's columns as the walk looks them up.
struct KnownTable {
    // The table name from restoreTables, to which the file's keys are matched.
    QString name;
    QStringList declared;            // the names as declared, in a fixed order
    QHash<QString, int> byLowerName; // lower-case name → place in `declared`
};

// One walk over a backup file. Grammar errors end it at once (JsonSyntaxError); a problem of
// shape is kept (the first one) while the walk goes on to the end, so that a file that is not
// JSON at all is reported as such wherever the damage is.
class BackupWalk final {
public:
    // A table missing from columns gets an empty hash, so none of its keys is found and each
    // becomes a no-such-table problem.
    BackupWalk(QIODevice& file, const TableColumns& columns, RowSink sink)
        : m_reader(file), m_sink(std::move(sink)) {
        for (const QString& table : backup_format::restoreTables()) {
            KnownTable known;
            known.name = table;
            const QHash<QString, QString> names = columns.value(table);
            for (auto it = names.cbegin(); it != names.cend(); ++it) {
                // The lower-case name maps to the place the declared name is about to take; both
                // follow the hash's own iteration order, which is the same for RowInserter because
                // it receives these same tables.
                known.byLowerName.insert(it.key(), int(known.declared.size()));
                known.declared << it.value();
            }
            m_tables.push_back(std::move(known));
        }
    }

    // Called with the reader's offset every kProgressEveryRows rows; may stay empty.
    std::function<void(qint64)> progress;

    const std::vector<KnownTable>& tables() const { return m_tables; }

    BackupFileInfo run() {
        BackupFileInfo info;
        // A file that does not start with an object is refused at once, before any other check.
        if (m_reader.peekKind() != JsonStreamReader::Kind::Object)
            throw RestoreRefused(QStringLiteral("File bukan JSON yang valid"));
        m_reader.beginObject();
        bool seenData = false;
        QString key;
        while (m_reader.nextKey(key)) {
            if (key == QLatin1String("backup_at")) {
                // Keys other than backup_at and data are skipped without a check.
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
        // A kept problem is thrown only after the whole file was read, so a grammar error further
        // on still wins over it.
        if (m_problem)
            std::rethrow_exception(m_problem);
        return info;
    }

private:
    template <class E> void note(const QString& message) {
        // Only the first problem is kept; later ones are dropped.
        if (!m_problem)
            m_problem = std::make_exception_ptr(E(message));
    }
    void refuse(const QString& message) { note<RestoreRefused>(message); }

    // Gives text for a scalar: a boolean as "true" or "false", a number as QVariant spells it (5
    // gives "5"); null, an object or an array gives no value.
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
        // A data value that is not an object is a problem of shape: noted, skipped, and the walk
        // goes on.
        if (m_reader.peekKind() != JsonStreamReader::Kind::Object) {
            refuse(kFormatPrefix + QStringLiteral("\"data\" harus berupa objek berisi tabel"));
            m_reader.skipValue();
            return;
        }
        m_reader.beginObject();
        QSet<QString> seen;
        QString table;
        while (m_reader.nextKey(table)) {
            // indexOf gives -1 for a name that is not among the restore tables.
            const int index = int(backup_format::restoreTables().indexOf(table));
            if (index < 0) {
                m_reader.skipValue(); // tables outside the ten are not touched
                continue;
            }
            // A table met a second time is noted as a problem; its rows are still read for their
            // grammar, but no more rows reach the sink.
            if (seen.contains(table))
                refuse(kFormatPrefix +
                       QStringLiteral("tabel %1 muncul lebih dari sekali").arg(table));
            seen.insert(table);
            walkTable(index);
        }
    }

    void walkTable(int table) {
        const QString notRows = kFormatPrefix + QStringLiteral("tabel %1 harus berupa daftar baris")
                                                    .arg(m_tables.at(std::size_t(table)).name);
        // The table value must be an array of objects; other elements are noted and skipped one by
        // one.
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

    // The column of `key` in the table, -1 when it has none.
    int columnOf(const KnownTable& known, std::string_view key, std::size_t position) {
        // Rows of a table repeat their keys in the same order: the column found for the key at
        // this place in the row before is taken without a lookup.
        if (position < m_lastKeys.size() && m_lastKeys[position] == key)
            return m_lastColumns[position];
        // Keys are matched case-insensitively through the lower-case map; only a found key is
        // cached, cutting the cache back to this place first. Example: rows with keys id, nama
        // give after the first row the cache [id, nama], and each later row takes both columns
        // without lower-casing.
        const int column = known.byLowerName.value(
            QString::fromUtf8(key.data(), qsizetype(key.size())).toLower(), -1);
        if (column >= 0) {
            m_lastKeys.resize(position);
            m_lastColumns.resize(position);
            m_lastKeys.emplace_back(key);
            m_lastColumns.push_back(column);
        }
        return column;
    }

    void walkRow(int table) {
        const KnownTable& known = m_tables.at(std::size_t(table));
        // The same row object and its buffers are used for every row, cleared here.
        FileRow& row = m_row;
        row.table = table;
        row.columns.clear();
        row.cells.clear();
        row.text.clear();
        bool rowOk = true;
        m_reader.beginObject();
        // Another table's keys lead to other columns, so the key cache starts over when the table
        // changes.
        if (table != m_lastTable) {
            m_lastTable = table;
            m_lastKeys.clear();
            m_lastColumns.clear();
        }
        std::string_view key;
        std::size_t position = 0;
        while (m_reader.nextKey(key)) {
            const int column = columnOf(known, key, position++);
            // An unknown key spoils this row but the walk goes on, so later rows still have their
            // grammar checked.
            if (column < 0) {
                // SQLite's own words, as the insert would have failed with them.
                note<AppError>(known.declared.isEmpty()
                                   ? QStringLiteral("no such table: %1").arg(known.name)
                                   : QStringLiteral("table %1 has no column named %2")
                                         .arg(known.name, QString::fromUtf8(
                                                              key.data(), qsizetype(key.size()))));
                rowOk = false;
                m_reader.skipValue();
                continue;
            }
            const auto kind = m_reader.peekKind();
            // A nested value cannot be bound, so the row is spoiled and the value skipped.
            if (kind == JsonStreamReader::Kind::Object || kind == JsonStreamReader::Kind::Array) {
                refuse(kFormatPrefix +
                       QStringLiteral("nilai %1 pada tabel %2 bukan teks, angka "
                                      "atau null")
                           .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), known.name));
                rowOk = false;
                m_reader.skipValue();
                continue;
            }
            const JsonStreamReader::Scalar value = m_reader.readToken();
            FileRow::Cell cell;
            switch (value.kind) {
            case JsonStreamReader::Kind::String:
                cell.type = FileRow::Cell::Type::Text;
                // Without a sink (a check only) the text is not copied; the cell only records that
                // a string was there.
                if (m_sink) {
                    cell.offset = row.text.size();
                    cell.size = value.text.size();
                    row.text.append(value.text);
                }
                break;
            case JsonStreamReader::Kind::Number:
                // Both values are copied; the type alone decides which one is bound.
                cell.type = value.isReal ? FileRow::Cell::Type::Real : FileRow::Cell::Type::Integer;
                cell.integer = value.integer;
                cell.real = value.real;
                break;
            // Booleans are stored as the integers 1 and 0.
            case JsonStreamReader::Kind::True:
            case JsonStreamReader::Kind::False:
                cell.type = FileRow::Cell::Type::Integer;
                cell.integer = value.kind == JsonStreamReader::Kind::True ? 1 : 0;
                break;
            // A JSON null leaves the cell as Null.
            default:
                break;
            }
            // A key given twice counts once, with its last value, as a JSON reader keeps it.
            const auto at = std::find(row.columns.cbegin(), row.columns.cend(), column);
            // Example: keys harga, then HARGA in one row map to one column, and the second value
            // replaces the first cell.
            if (at != row.columns.cend()) {
                row.cells[std::size_t(at - row.columns.cbegin())] = cell;
            } else {
                row.columns.push_back(column);
                row.cells.push_back(cell);
            }
        }
        // Once any problem is kept, no further row reaches the sink, but the walk still reads on
        // to the end.
        if (rowOk && !m_problem && m_sink)
            m_sink(row);
        // With 5000 rows, progress is reported after the 2048th and the 4096th.
        if (progress && ++m_rows % kProgressEveryRows == 0)
            progress(m_reader.offset());
    }

    JsonStreamReader m_reader;
    std::vector<KnownTable> m_tables;
    RowSink m_sink;
    std::exception_ptr m_problem;
    FileRow m_row;
    int m_lastTable = -1;
    std::vector<std::string> m_lastKeys;
    std::vector<int> m_lastColumns;
    // Count of rows read so far, across all tables, for the progress interval.
    qint64 m_rows = 0;
};

// The INSERT OR REPLACE statements of a restore, one per table and list of columns (the rows of
// a table nearly always share theirs), run on the bare SQLite handle: values are bound by
// place straight from the file's bytes.
class RowInserter final {
public:
    // Only references are kept: the database and the tables must outlive the inserter, as they do
    // in replaceTables.
    RowInserter(const QSqlDatabase& db, const std::vector<KnownTable>& tables)
        : m_db(db), m_tables(tables) {}

    void insert(const FileRow& row) {
        // Most rows repeat the table and column list of the row before, and then reuse the last
        // statement without a map lookup.
        if (!m_last || m_lastTable != row.table || m_lastColumns != row.columns) {
            // A statement is prepared once per table and column list and kept for the whole
            // restore.
            std::unique_ptr<SqliteQuery>& statement = m_statements[{row.table, row.columns}];
            if (!statement)
                statement = std::make_unique<SqliteQuery>(m_db, statementFor(row));
            m_last = statement.get();
            m_lastTable = row.table;
            m_lastColumns = row.columns;
        }
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const FileRow::Cell& cell = row.cells[i];
            // SQLite counts bound places from 1; there is one cell per column, so every mark of
            // the statement is bound for each row.
            const int place = int(i) + 1;
            switch (cell.type) {
            case FileRow::Cell::Type::Null:
                m_last->bindNull(place);
                break;
            case FileRow::Cell::Type::Integer:
                m_last->bindInteger(place, cell.integer);
                break;
            case FileRow::Cell::Type::Real:
                m_last->bindReal(place, cell.real);
                break;
            case FileRow::Cell::Type::Text:
                m_last->bindText(place, row.textOf(cell));
                break;
            }
        }
        // Each row overwrites every binding of the reused statement before it runs.
        m_last->execute();
    }

private:
    // The column names come from the database's own table_info, never from the file's keys.
    // Example: declared [a, b, c] and row columns [2, 0] give INSERT OR REPLACE INTO "T" ("c",
    // "a") VALUES (?, ?); a row given as an empty object inserts the defaults.
    QString statementFor(const FileRow& row) const {
        const KnownTable& table = m_tables.at(std::size_t(row.table));
        if (row.columns.empty())
            return QStringLiteral("INSERT OR REPLACE INTO \"%1\" DEFAULT VALUES").arg(table.name);
        // The names are the table's own, as table_info declares them.
        QStringList quoted;
        QStringList marks;
        for (const int column : row.columns) {
            quoted << QLatin1Char('"') + table.declared.at(column) + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
            .arg(table.name, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }

    const QSqlDatabase& m_db;
    const std::vector<KnownTable>& m_tables;
    std::map<std::pair<int, std::vector<int>>, std::unique_ptr<SqliteQuery>> m_statements;
    SqliteQuery* m_last = nullptr;
    int m_lastTable = -1;
    std::vector<int> m_lastColumns;
};

} // namespace

// For each restore table: lower-case name to the declared name. A table missing in the database
// gives an empty hash, since table_info then returns no rows.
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

// Walks without a sink, so nothing is written; a grammar error is reported as the same refusal as
// a file that is not an object.
BackupFileInfo checkBackup(QIODevice& file, const TableColumns& columns,
                           const std::function<void(qint64 bytesRead)>& progress) {
    try {
        BackupWalk walk(file, columns, {});
        walk.progress = progress;
        return walk.run();
    } catch (const JsonSyntaxError&) {
        throw RestoreRefused(QStringLiteral("File bukan JSON yang valid"));
    }
}

// Must run inside a transaction of the caller, which restore opens: deletes, inserts and index
// changes are undone together when anything throws.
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
    // One placeholder per restore table for the IN list.
    const sql::Rows indexes = sql::select(
        db,
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
                       "NULL AND tbl_name IN (%1)")
            .arg(marks.join(QStringLiteral(", "))),
        names);
    // Only indexes with stored sql are taken; indexes SQLite made on its own have none and stay.
    for (const sql::Row& index : indexes)
        sql::exec(db, QStringLiteral("DROP INDEX \"%1\"").arg(index.value("name").toString()));
    // Rows are deleted table by table, in the reverse of the list's order.
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        sql::exec(db, QStringLiteral("DELETE FROM \"%1\"").arg(*it));

    // Declared before the walk because the sink captures it by reference, but made after it
    // because it needs the walk's table list.
    std::unique_ptr<RowInserter> inserter;
    BackupWalk walk(file, columns, [&inserter](const FileRow& row) { inserter->insert(row); });
    inserter = std::make_unique<RowInserter>(db, walk.tables());
    walk.progress = progress;
    try {
        walk.run();
    } catch (const JsonSyntaxError&) {
        throw RestoreRefused(QStringLiteral("File bukan JSON yang valid"));
    }
    // The prepared statements are released before the indexes are made again.
    inserter.reset();
    // Each index is made again from the SQL text it was declared with.
    for (const sql::Row& index : indexes)
        sql::exec(db, index.value("sql").toString());
}

} // namespace database_restore

DatabaseRestore::DatabaseRestore(ServiceRegistry& registry, UserFolders folders, QObject* parent)
    : QObject(parent), m_registry(registry), m_folders(std::move(folders)) {}

// Queued progress calls and running coroutines keep a copy of this flag and check it before
// touching the object.
DatabaseRestore::~DatabaseRestore() {
    *m_alive = false;
}

// Calls are built as named locals before they are awaited: g++ 12 destroys a temporary inside a
// co_await expression twice.

QCoro::Task<void> DatabaseRestore::restoreDatabase(QByteArray text) {
    // The source is a factory because it may be read twice, for the check and for the replace;
    // each call gives a new buffer on the same bytes.
    OpenSource open = [text] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(text);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
    // The text was not checked before, so restore runs the check first.
    QCoro::Task<void> restoring = restore(std::move(open), QString(), false);
    co_await std::move(restoring);
}

QCoro::Task<void> DatabaseRestore::restoreFile(QString filePath, QString safetyBackupPath) {
    // The file is opened anew on each call; a file that cannot be read throws from whatever thread
    // calls it.
    OpenSource open = [filePath]() -> std::unique_ptr<QIODevice> {
        auto file = std::make_unique<QFile>(filePath);
        if (!file->open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("File %1 tidak dapat dibaca: %2")
                               .arg(QDir::toNativeSeparators(filePath), file->errorString()));
        return file;
    };
    const QString safety =
        safetyBackupPath.isEmpty() ? this->safetyBackupPath(filePath) : safetyBackupPath;
    // Passing true skips restore's own check, so the file is expected to have gone through
    // checkFile.
    QCoro::Task<void> restoring = restore(std::move(open), safety, true);
    co_await std::move(restoring);
}

QCoro::Task<BackupFileInfo> DatabaseRestore::checkFile(QString filePath) {
    // The columns are read on the calling thread and copied into the pool task.
    const auto columns =
        database_restore::tableColumns(m_registry.get<DatabaseHelper>().database());
    const std::shared_ptr<bool> alive = m_alive;
    setChecking(true);
    setCheckProgress(0);
    const PercentReport report = percentReporter(&DatabaseRestore::setCheckProgress);
    const QFuture<BackupFileInfo> checked = onPool<BackupFileInfo>([filePath, columns, report] {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("File %1 tidak dapat dibaca: %2")
                               .arg(QDir::toNativeSeparators(filePath), file.errorString()));
        // The size is read once; each report gives its percent against it.
        const qint64 size = file.size();
        return database_restore::checkBackup(file, columns,
                                             [&](qint64 bytesRead) { report(bytesRead, size); });
    });
    BackupFileInfo info;
    try {
        info = co_await checked;
    } catch (...) {
        // The checking flag is cleared only if the object still exists, and the error goes on to
        // the caller.
        if (*alive)
            setChecking(false);
        throw;
    }
    if (*alive) {
        setCheckProgress(100);
        setChecking(false);
    }
    co_return info;
}

DatabaseRestore::PercentReport
DatabaseRestore::percentReporter(void (DatabaseRestore::*setter)(int)) {
    const std::shared_ptr<bool> alive = m_alive;
    return [this, alive, setter](qint64 bytesRead, qint64 size) {
        // Example: 512 of 2048 bytes gives 25. The cap at 99 leaves 100 to the end of the work; a
        // size of 0 is divided as 1.
        const int percent = int(std::min<qint64>(99, bytesRead * 100 / std::max<qint64>(1, size)));
        // To the window's thread, to an object that may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, setter, percent] {
                if (*alive)
                    (this->*setter)(percent);
            },
            Qt::QueuedConnection);
    };
}

QString DatabaseRestore::backupPathLabelled(const QString& label) const {
    const Clock* clock = m_registry.find<Clock>();
    // Without a registered Clock the system time is taken.
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTime();
    return QDir(downloadFolder(m_folders))
        .filePath(backup_format::fileName(now, BackupFormat::Json, label));
}

QString DatabaseRestore::safetyBackupPath(const QString& restoredFile) const {
    QString path = backupPathLabelled(QStringLiteral("sebelum_restore_"));
    // Restoring a safety backup of this same minute must not overwrite it before it is read.
    if (!restoredFile.isEmpty() && QFileInfo(path) == QFileInfo(restoredFile))
        path.insert(path.size() - 5, QStringLiteral("_2"));
    return QDir::toNativeSeparators(path);
}

QString DatabaseRestore::accountSwitchBackupPath() const {
    return QDir::toNativeSeparators(backupPathLabelled(QStringLiteral("sebelum_ganti_akun_")));
}

QCoro::Task<QString> DatabaseRestore::writeSafetyBackup(QString path) {
    DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
    // Called before the export starts, whose only input is the database's file path.
    helper.database();
    const Clock* clock = m_registry.find<Clock>();
    const QFileInfo target(QDir::fromNativeSeparators(path));
    BackupRequest request;
    request.tables = backup_format::restoreTables();
    request.format = BackupFormat::Json;
    request.at = clock ? clock->now() : QDateTime::currentDateTime();
    request.folder = target.absolutePath();
    request.fileName = target.fileName();
    // Writes every restore table as JSON off the window's thread; the await gives the path that
    // was written.
    const QFuture<QString> written =
        backup_export::writeBackupInBackground(helper.filePath(), request);
    co_return co_await written;
}

QCoro::Task<void> DatabaseRestore::restore(OpenSource open, QString safetyPath, bool checked) {
    // Only one restore at a time; a second call throws before any state changes.
    if (m_restoring)
        throw AppError(QStringLiteral("Restore lain sedang berjalan"));
    setRestoring(true);
    setProgress(0);
    try {
        DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
        const auto columns = database_restore::tableColumns(helper.database());
        if (!checked) {
            // The pre-check reads the source once on a pool thread; a refusal throws here, before
            // anything is written.
            const QFuture<BackupFileInfo> checked = onPool<BackupFileInfo>([open, columns] {
                const std::unique_ptr<QIODevice> source = open();
                return database_restore::checkBackup(*source, columns);
            });
            co_await checked;
        }

        // Without a path, the safety backup goes to the download folder under a new name.
        if (safetyPath.isEmpty())
            safetyPath = safetyBackupPath();
        // Any failure of the safety backup stops the restore before a row has changed.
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
            [open, columns,
             report = percentReporter(&DatabaseRestore::setProgress)](const QSqlDatabase& db) {
                const std::unique_ptr<QIODevice> source = open();
                const qint64 size = source->size();
                // Nothing of the replace is kept unless commit is reached; an exception from the
                // walk rolls back rows and indexes together.
                sql::Transaction transaction(db);
                database_restore::replaceTables(db, *source, columns,
                                                [&](qint64 bytesRead) { report(bytesRead, size); });
                transaction.commit();
            },
            background_read::Access::ReadWrite);
        co_await replaced;
        // The object was destroyed while the replace ran: nothing more is done and no reload is
        // asked for.
        if (!*alive)
            co_return;
        setProgress(100);
        // The settings are read again from the restored tables when a SettingController is
        // registered.
        if (auto* settings = m_registry.find<SettingController>())
            settings->load();
    } catch (...) {
        // The flag is cleared on any failure, and the error goes on to the caller.
        setRestoring(false);
        throw;
    }
    setRestoring(false);
    // The reload is asked for only after a restore that succeeded.
    emit reloadRequested(reloadMessage());
}

void DatabaseRestore::setRestoring(bool restoring) {
    if (m_restoring == restoring)
        return;
    m_restoring = restoring;
    emit restoringChanged(restoring);
}

void DatabaseRestore::setChecking(bool checking) {
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged(checking);
}

void DatabaseRestore::setCheckProgress(int percent) {
    // A report still on its way when the check ended is stale (the end may come first when
    // the pool finished before the result was awaited).
    if (m_checkProgress == percent || !m_checking)
        return;
    m_checkProgress = percent;
    emit checkProgressChanged(percent);
}

void DatabaseRestore::setProgress(int percent) {
    // No check of m_restoring, unlike setCheckProgress; a report is dropped only when it repeats
    // the current percent.
    if (m_progress == percent)
        return;
    m_progress = percent;
    emit progressChanged(percent);
}
