#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::cloud {

// Where the service keeps its data, as the --db value names it: a PostgreSQL URI
// (postgresql://user@host:port/dbname) or libpq key=value string, else a SQLite file path.
struct DatabaseLocation {
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString filePath; // SQLite
    // PostgreSQL, for Qt's QPSQL driver; whatever has no setter of its own goes into options
    // as libpq key=value pairs, separated by ';'.
    QString host;
    int port = -1;
    QString databaseName;
    QString userName;
    QString password;
    QString options;

    // Nothing when `text` names PostgreSQL but cannot be read; `problem` then says why.
    static std::optional<DatabaseLocation> parse(const QString& text, QString* problem = nullptr);
    static bool namesPostgres(const QString& text);
};

// The few places where SQLite and PostgreSQL need different SQL. Every other statement is
// written once, in the SQL both accept (ON CONFLICT, RETURNING, COALESCE, ? placeholders).
class SqlDialect final {
public:
    explicit SqlDialect(DatabaseLocation::Kind kind) : m_kind(kind) {}

    bool isPostgres() const { return m_kind == DatabaseLocation::Kind::Postgres; }
    QString driverName() const;

    // A schema statement as written for SQLite, in this database's words; empty when it has
    // no meaning here (a SQLite pragma on PostgreSQL).
    QString schemaStatement(const QString& sqliteStatement) const;

    // The statement that starts a writing transaction: on SQLite it takes the write lock at
    // once, so a second process waits for it instead of failing halfway.
    QString beginStatement() const;
    // Statements run first in a transaction that must not overlap the same work in another
    // process: applying migrations (no bound value), or storing a push of one store (its id
    // bound). Empty on SQLite, where the writer lock taken at begin already serialises.
    QString migrationLockStatement() const;
    QString storeLockStatement() const;
    // Run before the migrations, under their lock: what the translated schema relies on.
    QStringList schemaPrelude() const;

    // A real number cut toward zero to a whole one, as C++ casts do.
    QString wholePart(const QString& expression) const;

private:
    DatabaseLocation::Kind m_kind;
};

} // namespace tarvo::cloud
