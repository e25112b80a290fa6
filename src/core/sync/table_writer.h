#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class SqliteQuery;

// INSERT OR REPLACE of rows that arrive as JSON objects (sync pulls). A key becomes a column name
// only after it is found among the table's own columns (PRAGMA table_info), and then quoted;
// every value is bound. One prepared statement per set of keys, on the connection's sqlite3
// handle.
class TableWriter final {
public:
    TableWriter(const QSqlDatabase& db, QString table);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Throws AppError for a key that is no column of the table or a value that fits no column,
    // DatabaseError when SQLite refuses the row.
    void write(const QJsonObject& row);
    // The row as `columns` (checked like keys) with their values in the same order.
    void write(const QStringList& columns, const QVariantList& values);
    // The prepared INSERT OR REPLACE for these columns, for callers that keep it by a key of
    // their own (a hot loop of rows of few shapes).
    SqliteQuery& statementFor(const QStringList& keys);

    // The table's column names, in their order.
    static QStringList columnsOf(const QSqlDatabase& db, const QString& table);

private:
    QSqlDatabase m_db;
    QString m_table;
    QSet<QString> m_columns;
    QHash<QString, std::shared_ptr<SqliteQuery>> m_statements;
};
