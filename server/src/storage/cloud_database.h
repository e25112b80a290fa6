#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>
#include <type_traits>
#include <utility>

class QDateTime;

namespace tarvo::cloud {

// Any failure of the database. Request handlers let it escape and answer 500; the text names
// the statement's failure, never a bound value, so it is safe to log.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The service's own SQLite file: one Qt SQL connection, WAL journal, schema brought up to date
// on open. Each instance has its own connection name, so tests can open several side by side.
class CloudDatabase final {
public:
    explicit CloudDatabase(QString filePath);
    ~CloudDatabase();

    CloudDatabase(const CloudDatabase&) = delete;
    CloudDatabase& operator=(const CloudDatabase&) = delete;

    // Opens (creating when missing) and migrates the file. Throws DatabaseError.
    void open();

    QString filePath() const { return m_filePath; }
    int schemaVersion() const;

    // Prepares `sql`, binds `values` in order and runs it. SQL text is always a constant of
    // this program; whatever comes from outside travels as a bound value.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    // For a statement run many times in a row: prepare once, then run() with each row's values.
    QSqlQuery prepare(const QString& sql) const;
    static void run(QSqlQuery& query, const QVariantList& values);

    // Runs `work` in one transaction: committed when it returns, rolled back when it throws.
    template <typename Work> decltype(auto) inTransaction(Work&& work) {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                std::forward<Work>(work)();
                commit();
            } else {
                decltype(auto) result = std::forward<Work>(work)();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Time stamps are stored as UTC ISO 8601 text with milliseconds, so that comparing the
    // texts compares the times.
    static QString timestamp(const QDateTime& time);

private:
    void migrate();
    void begin();
    void commit();
    void rollback();

    QString m_filePath;
    QString m_connectionName;
};

} // namespace tarvo::cloud
