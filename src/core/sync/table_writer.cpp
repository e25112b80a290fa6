/*
 * Writes pulled rows into one SQLite table by INSERT OR REPLACE. The constructor reads the table's
 * columns once. statementFor() checks each key against them and caches one quoted, prepared
 * statement per key list. Both write() overloads go through it; the JSON one first converts each
 * value with sync_tables::bindable().
 */
#include "core/sync/table_writer.h"

#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/sync/sync_tables.h"

#include <QVariantList>

TableWriter::TableWriter(const QSqlDatabase& db, QString table)
    : m_db(db), m_table(std::move(table)) {
    const QStringList columns = columnsOf(db, m_table);
    m_columns = QSet<QString>(columns.cbegin(), columns.cend());
    if (m_columns.isEmpty())
        throw DatabaseError(QStringLiteral("Tabel %1 tidak ada").arg(m_table));
}

TableWriter::~TableWriter() = default;

QStringList TableWriter::columnsOf(const QSqlDatabase& db, const QString& table) {
    QStringList columns;
    SqliteQuery query(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (query.next())
        columns << query.value(0).toString();
    return columns;
}

SqliteQuery& TableWriter::statementFor(const QStringList& keys) {
    // Order counts: ["a","b"] and ["b","a"] become two statements, because the placeholders follow
    // the keys' order.
    const QString signature = keys.join(QLatin1Char(','));
    auto it = m_statements.find(signature);
    if (it != m_statements.end())
        return **it;
    QStringList names;
    QStringList marks;
    for (const QString& key : keys) {
        if (!m_columns.contains(key))
            throw AppError(QStringLiteral("Kolom tidak dikenal di tabel %1: %2").arg(m_table, key));
        names << QLatin1Char('"') + key + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QString statement =
        QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
            .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // The statement is held by a shared_ptr, so the reference handed out stays good when
    // m_statements rehashes.
    auto query = std::make_shared<SqliteQuery>(m_db, statement);
    m_statements.insert(signature, query);
    return *query;
}

void TableWriter::write(const QJsonObject& row) {
    // QJsonObject::keys() comes back sorted, so rows with the same set of keys share one cached
    // statement.
    const QStringList keys = row.keys();
    QVariantList values;
    values.reserve(keys.size());
    for (const QString& key : keys)
        values << sync_tables::bindable(row.value(key), key);
    write(keys, values);
}

void TableWriter::write(const QStringList& columns, const QVariantList& values) {
    SqliteQuery& query = statementFor(columns);
    // Values bind by position, one per column in `columns`; next() then runs the statement.
    query.rebind(values);
    query.next();
}
