/*
 * Runs the sql helpers over a Qt SQL connection: each statement is prepared, its values bound by
 * position, and a failed prepare, exec or commit throws DatabaseError with the driver's text.
 * Reads take one of two paths: select builds a name-to-value map per row, while forEachRow lends
 * the caller a FieldSource view of the live query, reading through SqliteQuery when it supports
 * the connection and through QSqlQuery otherwise. insert and update build their statement from the
 * table name and map keys in double quotes and bind the values. Prepared and Transaction tie a
 * statement or a transaction to an object's lifetime.
 */
#include "core/database/sql.h"

#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/models/map_reader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sql {
namespace {

// Prepares, binds in order and executes, so a returned query is always executed; forward-only
// because callers walk the rows once, front to back.
QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& binds) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DatabaseError(query.lastError().text());
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    return query;
}

// Holds only a reference, so it reads whichever row the query is on at the moment and must not
// outlive the query.
class QueryRow final : public FieldSource {
public:
    explicit QueryRow(const QSqlQuery& query) : m_query(query) {
        const QSqlRecord record = query.record();
        m_names.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            m_names << record.fieldName(i);
    }
    QVariant field(QLatin1String key) const override {
        // A handful of columns: a scan compares without allocating, unlike a keyed lookup.
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_names.at(i) == key) {
                const QVariant value = m_query.value(int(i));
                // A typed SQL NULL becomes an invalid QVariant, the same as a missing column,
                // matching what select returns.
                return value.isNull() ? QVariant() : value;
            }
        }
        return {};
    }

private:
    const QSqlQuery& m_query;
    QStringList m_names;
};

// A row of a query on the sqlite3 handle. Readers ask for the columns mostly in their order, so
// the search for a name starts after the column found last.
//
// A column that repeats a few texts row after row (a brand, a unit) hands out one shared string
// per text instead of a new one per row: 100,000 products name some 25 brands. A column that
// shows more than kSharedTexts different texts is read plainly from then on.
class SqliteRow final : public FieldSource {
public:
    explicit SqliteRow(const SqliteQuery& query) : m_query(query) {
        for (int i = 0; i < query.columnCount(); ++i)
            m_names.append(QLatin1String(query.columnName(i)));
        // One SharedTexts slot per column, indexed by column number.
        m_texts.resize(std::size_t(m_names.size()));
    }
    QVariant field(QLatin1String key) const override {
        const int column = columnOf(key);
        if (column < 0)
            return {};
        // Text columns go through the shared-string cache; every other type is read as is.
        return m_query.isText(column) ? QVariant(text(column)) : m_query.value(column);
    }
    // Reads the SQLite storage class straight into a FieldValue; an unknown column, a NULL, or an
    // Other value carries no payload.
    FieldValue typedField(QLatin1String key) const override {
        FieldValue value;
        const int column = columnOf(key);
        if (column < 0)
            return value;
        switch (m_query.type(column)) {
        case SqliteQuery::Type::Null:
            break;
        case SqliteQuery::Type::Integer:
            value.kind = FieldValue::Kind::Integer;
            value.integer = m_query.integer(column);
            break;
        case SqliteQuery::Type::Text:
            value.kind = FieldValue::Kind::Text;
            value.text = text(column);
            break;
        case SqliteQuery::Type::Other:
            value.kind = FieldValue::Kind::Other;
            break;
        }
        return value;
    }

private:
    static constexpr std::size_t kSharedTexts = 64;

    int columnOf(QLatin1String key) const {
        const qsizetype count = m_names.size();
        for (qsizetype step = 0; step < count; ++step) {
            // Columns id, name, brand: after brand (index 2) m_next is 3, so a request for id
            // tries (3+0)%3 = 0 first and hits at once. With no columns the loop never runs, so
            // there is no modulo by zero.
            const qsizetype i = (m_next + step) % count;
            if (m_names.at(i) == key) {
                m_next = i + 1;
                return int(i);
            }
        }
        return -1;
    }

    struct TextHash {
        using is_transparent = void;
        // Transparent hash together with std::equal_to<> lets find take the string_view without
        // building a std::string for each lookup.
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct SharedTexts {
        std::unordered_map<std::string, QString, TextHash, std::equal_to<>> seen;
        bool tooMany = false;
    };

    // Known text returns the stored QString; a new one is decoded, then kept if there is room.
    QString text(int column) const {
        const std::string_view bytes = m_query.textBytes(column);
        SharedTexts& shared = m_texts[std::size_t(column)];
        if (shared.tooMany)
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (const auto it = shared.seen.find(bytes); it != shared.seen.end())
            return it->second;
        QString made = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (shared.seen.size() < kSharedTexts) {
            shared.seen.emplace(std::string(bytes), made);
        } else {
            // The 65th distinct text turns sharing off for this column and frees the map; that
            // text is still returned, decoded plainly.
            shared.tooMany = true;
            shared.seen.clear();
        }
        return made;
    }

    const SqliteQuery& m_query;
    QList<QLatin1String> m_names;
    // Mutable because field and typedField are const, yet each lookup moves the search start and
    // fills the cache.
    mutable qsizetype m_next = 0;
    mutable std::vector<SharedTexts> m_texts;
};

} // namespace

void forEachRow(const QSqlDatabase& db, const QString& statement, const QVariantList& binds,
                const std::function<void(const FieldSource& row)>& visit) {
    if (SqliteQuery::supports(db)) {
        SqliteQuery query(db, statement, binds);
        // One row object serves the whole loop; it reads whatever row next() moved the query to.
        const SqliteRow row(query);
        while (query.next())
            visit(row);
        return;
    }
    QSqlQuery query = run(db, statement, binds);
    const QueryRow row(query);
    while (query.next())
        visit(row);
    // next() returns false both at the end and on an error, so lastError tells the two apart.
    if (query.lastError().isValid())
        throw DatabaseError(query.lastError().text());
}

QVariant optionalInt(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Prepared::Prepared(const QSqlDatabase& db, const QString& statement) : m_query(db) {
    if (!m_query.prepare(statement))
        throw DatabaseError(m_query.lastError().text());
}

Prepared::~Prepared() {
    // Releases the statement's pending results when the object goes away.
    m_query.finish();
}

int Prepared::run(const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        throw DatabaseError(m_query.lastError().text());
    return m_query.numRowsAffected();
}

qint64 Prepared::lastInsertId() const {
    return m_query.lastInsertId().toLongLong();
}

QString presentText(const QString& text) {
    // Turns a null QString into an empty, non-null one, so Qt binds '' rather than NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(presentText(*text)) : QVariant();
}

QVariant trimmedText(const std::optional<QString>& text) {
    return text ? QVariant(presentText(text->trimmed())) : QVariant();
}

Rows select(const QSqlDatabase& db, const QString& statement, const QVariantList& binds) {
    QSqlQuery query = run(db, statement, binds);
    Rows rows;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names << record.fieldName(i);
    // Column names are read once from the record and reused for every row; NULLs become invalid
    // QVariants.
    while (query.next()) {
        Row row;
        for (int i = 0; i < columns; ++i) {
            const QVariant value = query.value(i);
            row.insert(names.at(i), value.isNull() ? QVariant() : value);
        }
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<Row> selectOne(const QSqlDatabase& db, const QString& statement,
                             const QVariantList& binds) {
    Rows rows = select(db, statement, binds);
    if (rows.isEmpty())
        return std::nullopt;
    // Only the first row is returned; the whole result is still read and the rest dropped.
    return rows.takeFirst();
}

int exec(const QSqlDatabase& db, const QString& statement, const QVariantList& binds) {
    QSqlQuery query = run(db, statement, binds);
    return query.numRowsAffected();
}

qint64 insert(const QSqlDatabase& db, const QString& table, const QVariantMap& values) {
    QStringList columns;
    QStringList marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // QVariantMap iterates in key order, so columns, marks and binds stay aligned: {price,
        // name} gives ("name", "price") with binds [name, price].
        columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        binds << it.value();
    }
    // An empty map cannot produce an empty column list, so it inserts a row of default values.
    const QString statement =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table)
            : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QSqlQuery query = run(db, statement, binds);
    return query.lastInsertId().toLongLong();
}

int update(const QSqlDatabase& db, const QString& table, const QVariantMap& values,
           const QString& where, const QVariantList& whereBinds) {
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << QStringLiteral("\"%1\" = ?").arg(it.key());
        binds << it.value();
    }
    // SET placeholders come before WHERE ones, so the where binds go last: values {name, price}
    // with "id_produk = ?" bind [name, price, id].
    binds << whereBinds;
    return exec(db,
                QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3")
                    .arg(table, sets.join(QStringLiteral(", ")), where),
                binds);
}

Transaction::Transaction(const QSqlDatabase& db, Mode mode) : m_db(db) {
    if (mode == Mode::Immediate) {
        // Sent as a plain statement because QSqlDatabase::transaction() cannot ask for IMMEDIATE.
        run(m_db, QStringLiteral("BEGIN IMMEDIATE"), {});
        return;
    }
    if (!m_db.transaction())
        throw DatabaseError(m_db.lastError().text());
}

Transaction::~Transaction() {
    // A Transaction left without commit, for example by an exception, rolls back here.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit() {
    // A failed commit is rolled back and marked done, so the destructor does not roll back a
    // second time, then the error is thrown.
    if (!m_db.commit()) {
        const QString text = m_db.lastError().text();
        m_db.rollback();
        m_done = true;
        throw DatabaseError(text);
    }
    m_done = true;
}

} // namespace sql
