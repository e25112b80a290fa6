#pragma once

#include <QtGlobal>

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement on a bare sqlite3 connection, for the generator's bulk inserts (about
// twice as fast as Qt SQL). Failures throw std::runtime_error with SQLite's message.
class SqliteStatement final {
public:
    SqliteStatement(sqlite3* db, const char* statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values to the parameters in order, runs the statement once and resets it.
    template <typename... Values> void run(const Values&... values) {
        int index = 0;
        (bindValue(++index, values), ...);
        step();
    }

    // Runs a statement without parameters or results ("BEGIN", "PRAGMA ...").
    static void exec(sqlite3* db, const char* statement);
    // The first column of the first row of a query, as an integer.
    static qint64 queryInteger(sqlite3* db, const char* statement);

private:
    void bindValue(int index, qint64 value);
    void bindValue(int index, int value) { bindValue(index, qint64(value)); }
    void bindValue(int index, double value);
    void bindValue(int index, std::nullptr_t);
    // The text must outlive the call to run(): it is bound without a copy.
    void bindValue(int index, const std::string& value);
    void bindValue(int index, const char* value);
    template <typename T> void bindValue(int index, const std::optional<T>& value) {
        if (value)
            bindValue(index, *value);
        else
            bindValue(index, nullptr);
    }
    void step();
    [[noreturn]] void fail(int code) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};
