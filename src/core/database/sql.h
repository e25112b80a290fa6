#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class FieldSource;

// Small helpers over Qt SQL: every value is bound, every failure throws DatabaseError, and
// result rows come back as maps from column name to value with SQL NULL as an invalid QVariant.
namespace sql {

using Row = QVariantMap;
using Rows = QList<QVariantMap>;

Rows select(const QSqlDatabase& db, const QString& statement, const QVariantList& binds = {});
std::optional<Row> selectOne(const QSqlDatabase& db, const QString& statement,
                             const QVariantList& binds = {});
// Runs a query and hands each result row to `visit` without building row maps: for large reads
// (the whole catalogue) straight into records. The row is valid only during the call.
void forEachRow(const QSqlDatabase& db, const QString& statement, const QVariantList& binds,
                const std::function<void(const FieldSource& row)>& visit);
// The records of a query, in its order ("SELECT * FROM member ORDER BY id_member DESC"): read
// straight from the rows when the record has fromFields, through row maps otherwise.
template <class T>
QList<T> selectRecords(const QSqlDatabase& db, const QString& statement,
                       const QVariantList& binds = {});
// Runs a statement that returns no rows; returns the number of rows it changed.
int exec(const QSqlDatabase& db, const QString& statement, const QVariantList& binds = {});
// INSERT of the given columns; returns the new row id. Column and table names come from the
// program itself, never from outside input.
qint64 insert(const QSqlDatabase& db, const QString& table, const QVariantMap& values);
// UPDATE of the given columns for the rows matching `where` ("id_produk = ?").
int update(const QSqlDatabase& db, const QString& table, const QVariantMap& values,
           const QString& where, const QVariantList& whereBinds);

// Text values for binding. Qt binds a null QString as SQL NULL, so a present text is kept a text
// even when empty; an absent optional text is NULL.
QString presentText(const QString& text);
QVariant optionalText(const std::optional<QString>& text);
// The same for an optional text stored trimmed.
QVariant trimmedText(const std::optional<QString>& text);

// An optional id for binding: NULL when absent.
QVariant optionalInt(const std::optional<qint64>& value);
// A text for binding that is stored as NULL when empty.
QVariant textOrNull(const QString& text);

// A statement prepared once and run for many rows (the lines of a sale). Failures throw
// DatabaseError.
class Prepared final {
public:
    Prepared(const QSqlDatabase& db, const QString& statement);
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    // Binds `values` in order and runs the statement; returns the number of rows it changed.
    int run(const QVariantList& values);
    // The row id of the last INSERT run.
    qint64 lastInsertId() const;

private:
    QSqlQuery m_query;
};

// A transaction that rolls back unless commit() was called.
class Transaction final {
public:
    // Deferred takes the write lock at the first write; Immediate at once, for a second
    // connection that reads before it writes and must not find the file changed under it.
    enum class Mode { Deferred, Immediate };
    explicit Transaction(const QSqlDatabase& db, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

template <class T>
QList<T> selectRecords(const QSqlDatabase& db, const QString& statement,
                       const QVariantList& binds) {
    QList<T> list;
    if constexpr (requires(const FieldSource& row) { T::fromFields(row); }) {
        forEachRow(db, statement, binds,
                   [&list](const FieldSource& row) { list.append(T::fromFields(row)); });
    } else {
        const Rows rows = select(db, statement, binds);
        list.reserve(rows.size());
        for (const Row& row : rows)
            list.append(T::fromMap(row));
    }
    return list;
}

} // namespace sql
