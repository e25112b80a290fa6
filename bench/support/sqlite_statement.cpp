/*
 * Wraps one prepared statement on a bare SQLite connection and turns every failing return code
 * into a std::runtime_error that carries SQLite's message and the SQL text. The constructor
 * prepares, the bindValue overloads fill the parameters, step() runs the statement and resets it,
 * so one statement serves row after row of a bulk insert, and the destructor finalizes it.
 */
#include "sqlite_statement.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

SqliteStatement::SqliteStatement(sqlite3* db, const char* statement) : m_db(db) {
    // A length of -1 makes SQLite read the text up to its terminating NUL; with a null tail
    // pointer only the first statement in the text is prepared.
    if (sqlite3_prepare_v2(db, statement, -1, &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db) +
                                 " in: " + statement);
}

SqliteStatement::~SqliteStatement() {
    // A failure reported by finalizing is dropped here, so the destructor never throws.
    sqlite3_finalize(m_statement);
}

void SqliteStatement::exec(sqlite3* db, const char* statement) {
    char* message = nullptr;
    // sqlite3_exec may hand back its own allocated message; it is preferred, and the connection's
    // latest message stands in when none was given.
    if (sqlite3_exec(db, statement, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = std::string("SQLite: ") + (message ? message : sqlite3_errmsg(db)) +
                           " in: " + statement;
        // The message is copied into text first, then freed before the throw, because SQLite
        // allocated it and the exception cannot own it.
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

qint64 SqliteStatement::queryInteger(sqlite3* db, const char* statement) {
    SqliteStatement query(db, statement);
    // Only the first row is read. A query that yields no row ends in SQLITE_DONE and throws
    // through fail(); the local statement is still finalized by its destructor while the exception
    // leaves.
    const int code = sqlite3_step(query.m_statement);
    if (code != SQLITE_ROW)
        query.fail(code);
    return sqlite3_column_int64(query.m_statement, 0);
}

void SqliteStatement::bindValue(int index, qint64 value) {
    if (const int code = sqlite3_bind_int64(m_statement, index, value); code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::bindValue(int index, double value) {
    if (const int code = sqlite3_bind_double(m_statement, index, value); code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::bindValue(int index, std::nullptr_t) {
    if (const int code = sqlite3_bind_null(m_statement, index); code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::bindValue(int index, const std::string& value) {
    // A null destructor is SQLITE_STATIC: the caller's text stays alive until the step.
    const int code =
        sqlite3_bind_text(m_statement, index, value.data(), int(value.size()), nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::bindValue(int index, const char* value) {
    const int code = sqlite3_bind_text(m_statement, index, value, int(std::strlen(value)), nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::step() {
    const int code = sqlite3_step(m_statement);
    // Resetting right after the step readies the statement for the next run() even when this step
    // failed; bound values are kept across a reset.
    sqlite3_reset(m_statement);
    // Only statements that return no rows fit here: a SELECT stepping to SQLITE_ROW counts as a
    // failure as well.
    if (code != SQLITE_DONE)
        fail(code);
}

void SqliteStatement::fail(int code) const {
    // The text joins the generic meaning of the code, the connection's latest message and the
    // statement's SQL.
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errstr(code) + ": " +
                             sqlite3_errmsg(m_db) + " in: " + sqlite3_sql(m_statement));
}
