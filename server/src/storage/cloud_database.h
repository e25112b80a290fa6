#pragma once

#include "storage/sql_dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>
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

// The connection to the database server is gone (PostgreSQL restarted, the connection was
// ended, the network failed). The service answers 503 until reconnect() succeeds.
class DatabaseUnavailable : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The service's database: a SQLite file (WAL journal) or a PostgreSQL database that several
// service processes may share. One Qt SQL connection; the schema is brought up to date on open
// by numbered migrations. Each instance has its own connection name, so tests can open several
// side by side.
class CloudDatabase final {
public:
    // `location` as --db takes it: a file path, or a PostgreSQL URI or key=value string.
    explicit CloudDatabase(QString location);
    ~CloudDatabase();

    CloudDatabase(const CloudDatabase&) = delete;
    CloudDatabase& operator=(const CloudDatabase&) = delete;

    // Opens (creating a SQLite file when missing) and migrates. Throws DatabaseError.
    void open();

    // After a statement failed: whether that was because the connection to the server is gone
    // (never for a SQLite file). A lost connection is closed and every statement refused until
    // reconnect(), so that no later statement of the same work runs on a fresh connection
    // outside the transaction it belonged to.
    bool connectionLost();
    // Opens a lost connection again, before a request: true when there is a connection. Says
    // in the log when the connection is lost, when it cannot be opened, and when it is back.
    bool reconnect();

    // As given to the constructor.
    QString location() const { return m_location; }
    // The SQLite file; empty for PostgreSQL.
    QString filePath() const;
    bool isPostgres() const { return m_dialect.isPostgres(); }
    const SqlDialect& dialect() const { return m_dialect; }
    // The highest migration applied, and how many there are.
    int schemaVersion() const;
    static int currentSchemaVersion();

    // Prepares `sql`, binds `values` in order and runs it. SQL text is always a constant of
    // this program; whatever comes from outside travels as a bound value.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    // For a statement run many times in a row: prepare once, then run() with each row's values.
    QSqlQuery prepare(const QString& sql) const;
    static void run(QSqlQuery& query, const QVariantList& values);
    // Runs an INSERT ... RETURNING id; nothing when no row went in (ON CONFLICT DO NOTHING).
    std::optional<qint64> insertReturningId(const QString& sql, const QVariantList& values) const;

    // An INSERT of `columns` into `table`, one bound value each, for a row that may be there
    // already under its `key` columns: then it takes the new values of the other columns
    // (Update) or stays as it is (Ignore).
    enum class OnConflict { Update, Ignore };
    static QString insertStatement(const QString& table, const QStringList& columns,
                                   const QStringList& key, OnConflict onConflict);

    // Inside a transaction: waits until no other process is storing for this store, and keeps
    // others waiting until this transaction ends.
    void lockStore(qint64 storeId) const;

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
    void openConnection();
    void migrate();
    void begin();
    void commit();
    void rollback();

    QString m_location;
    SqlDialect m_dialect;
    QString m_connectionName;
    bool m_lost = false;
    bool m_toldReconnectFailure = false;
};

} // namespace tarvo::cloud
