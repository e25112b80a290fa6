#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A query run straight on the sqlite3 handle of a QSQLITE connection, for the large reads
// (the whole catalogue) where Qt SQL's per-row copies cost more than SQLite itself. Values come
// back as Qt SQL gives them: INTEGER as qlonglong, REAL as double, TEXT as QString, BLOB as
// QByteArray and NULL as an invalid QVariant. Failures throw DatabaseError.
class SqliteQuery final {
public:
    // Prepares `statement` and binds the values in order.
    SqliteQuery(const QSqlDatabase& db, const QString& statement, const QVariantList& binds = {});
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    // Whether the connection is a SQLite one this class can run on.
    static bool supports(const QSqlDatabase& db);
    // Whether SQLite could open the connection's main file for reading only (this user may not
    // write it). Reads nothing from the file.
    static bool openedReadOnly(const QSqlDatabase& db);

    // Starts the statement over with new values, for one statement run many times (the rows of
    // a sync pull).
    void rebind(const QVariantList& binds);
    // Binds one value (1-based index), for a statement run many times without QVariants. A
    // text's bytes must stay unchanged until the statement has run.
    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, std::string_view utf8);
    // Runs a statement that returns no rows and makes it ready to run again.
    void execute();
    // Steps to the next row; false after the last one.
    bool next();
    int columnCount() const;
    // The column's name as the query names it (ASCII).
    const char* columnName(int column) const;
    QVariant value(int column) const;
    // The column as a whole number (SQLite's own conversion; NULL is 0).
    qint64 integer(int column) const;
    // The storage class of the column's value in the current row.
    enum class Type { Null, Integer, Text, Other };
    Type type(int column) const;
    bool isText(int column) const { return type(column) == Type::Text; }
    bool isNull(int column) const { return type(column) == Type::Null; }
    // The column's UTF-8 bytes, valid until the next step.
    std::string_view textBytes(int column) const;

private:
    void bindAll(const QVariantList& binds);
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
