/*
 * Runs SQL straight on the sqlite3 handle that sits under a QSQLITE connection. handleOf digs the
 * handle out of the driver. The constructor prepares one statement and binds its values. Callers
 * then either call execute() for a statement with no rows, or loop on next() and read each row
 * through value, integer, type or textBytes. rebind and the bind* methods let one prepared
 * statement run again and again. Each SQLite failure becomes a DatabaseError carrying
 * sqlite3_errmsg, and the statement is finalized by the destructor, or by the constructor itself
 * when it throws.
 */
#include "core/database/sqlite_query.h"

#include "core/exceptions/app_exceptions.h"
#include "core/models/map_reader.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

sqlite3* handleOf(const QSqlDatabase& db) {
    // With no driver, or a driver that exposes no handle, the QVariant stays invalid and the
    // function returns nullptr.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type-name check makes sure the QVariant really holds a sqlite3 pointer before the cast
    // below; any other driver yields nullptr.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData points at the stored pointer, so dereferencing it yields the connection handle
    // itself.
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

bool SqliteQuery::supports(const QSqlDatabase& db) {
    return db.isOpen() && handleOf(db) != nullptr;
}

bool SqliteQuery::openedReadOnly(const QSqlDatabase& db) {
    sqlite3* handle = db.isOpen() ? handleOf(db) : nullptr;
    // sqlite3_db_readonly returns 1 for read-only, 0 for read-write and -1 when "main" names no
    // database, so only 1 counts as true.
    return handle && sqlite3_db_readonly(handle, "main") == 1;
}

SqliteQuery::SqliteQuery(const QSqlDatabase& db, const QString& statement,
                         const QVariantList& binds)
    : m_db(handleOf(db)) {
    // This throws before prepare, so m_statement is still null and nothing needs finalizing.
    if (!m_db)
        throw DatabaseError(QStringLiteral("Basis data tidak terbuka"));
    const QByteArray text = statement.toUtf8();
    // The destructor does not run for a constructor that throws: the statement goes here.
    try {
        // Passing the byte length spares SQLite a scan for the terminator. With a null tail
        // pointer, only the first statement in the text is compiled.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) !=
            SQLITE_OK)
            fail();
        bindAll(binds);
    } catch (...) {
        // sqlite3_finalize accepts a null statement, so this also covers a prepare that failed
        // without creating one.
        sqlite3_finalize(m_statement);
        throw;
    }
}

void SqliteQuery::rebind(const QVariantList& binds) {
    // Bindings can only change on a statement that has been reset. Clearing them sets every
    // parameter to NULL, so parameters past the end of `binds` do not keep values from the
    // previous run.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    bindAll(binds);
}

void SqliteQuery::bindAll(const QVariantList& binds) {
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& value = binds.at(i);
        // SQLite parameters are 1-based: binds[0] goes to ?1.
        const int index = i + 1;
        int result = SQLITE_OK;
        if (value.isNull()) {
            result = sqlite3_bind_null(m_statement, index);
        } else if (value.typeId() == QMetaType::Bool || MapReader::isInteger(value)) {
            result = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            result = sqlite3_bind_double(m_statement, index, value.toDouble());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` (and `utf8` below) are
            // destroyed at the end of this iteration.
            result = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
        } else {
            // Any other type, such as QString or a date, binds as the text of
            // QVariant::toString().
            const QByteArray utf8 = value.toString().toUtf8();
            result = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
        }
        if (result != SQLITE_OK)
            fail();
    }
}

SqliteQuery::~SqliteQuery() {
    sqlite3_finalize(m_statement);
}

void SqliteQuery::fail() const {
    // sqlite3_errmsg reports the connection's most recent error, so this must be called straight
    // after the failing call.
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteQuery::bindNull(int index) {
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        fail();
}

void SqliteQuery::bindInteger(int index, qint64 value) {
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail();
}

void SqliteQuery::bindReal(int index, double value) {
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK)
        fail();
}

void SqliteQuery::bindText(int index, std::string_view utf8) {
    // A null pointer would bind NULL: an empty text stays a text.
    const char* bytes = utf8.data() ? utf8.data() : "";
    // SQLITE_STATIC tells SQLite not to copy, which is why the caller must keep the bytes alive
    // until the statement has run.
    if (sqlite3_bind_text(m_statement, index, bytes, int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
}

void SqliteQuery::execute() {
    const int result = sqlite3_step(m_statement);
    // SQLITE_ROW also counts as success, so a statement that returns rows runs only up to its
    // first row before the reset.
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        // The message is captured before the reset.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(m_statement);
        throw DatabaseError(message);
    }
    // The reset makes the statement ready to run again; bindings are kept, so bind* calls can
    // change just some of them.
    sqlite3_reset(m_statement);
}

bool SqliteQuery::next() {
    // Unlike execute, next never resets the statement. To run it again, call rebind, which resets
    // it.
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    return false;
}

int SqliteQuery::columnCount() const {
    return sqlite3_column_count(m_statement);
}

const char* SqliteQuery::columnName(int column) const {
    return sqlite3_column_name(m_statement, column);
}

qint64 SqliteQuery::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

SqliteQuery::Type SqliteQuery::type(int column) const {
    // FLOAT and BLOB both map to Other.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_TEXT:
        return Type::Text;
    default:
        return Type::Other;
    }
}

std::string_view SqliteQuery::textBytes(int column) const {
    // The text is fetched before the byte count, so the count is the size of the UTF-8 form. A
    // NULL column gives a null pointer and a length of 0.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return {text, std::size_t(sqlite3_column_bytes(m_statement, column))};
}

QVariant SqliteQuery::value(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB: {
        // An empty blob can come back as a null pointer with a size of 0, which still makes an
        // empty QByteArray.
        const void* data = sqlite3_column_blob(m_statement, column);
        return QVariant(
            QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_statement, column)));
    }
    // Only SQLITE_TEXT reaches this branch.
    default: {
        const std::string_view text = textBytes(column);
        return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    }
}
