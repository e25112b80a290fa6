#pragma once

#include "core/registry/service.h"

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class Clock;

// Owns the one connection to the shop's local SQLite file: where the file lives, the schema of
// the current version and the upgrade path from every older version.
class DatabaseHelper final : public Service {
public:
    static constexpr int kVersion = 12;

    // The database file by the location rules: LOCALAPPDATA, else APPDATA, else `fallbackBase`,
    // joined with the folder "Tarvo POS" and the file "pos_database.db".
    static QString locateDatabaseFile(const QProcessEnvironment& env, const QString& fallbackBase);
    // The same rules on this machine's environment. On Windows the fallback base is the working
    // directory; elsewhere the platform's user data location comes first.
    static QString defaultDatabaseFile();

    // An empty path means the default location, worked out at the first open. The clock dates the
    // member codes that an upgrade writes; null means the system clock.
    explicit DatabaseHelper(QString filePath = {}, const Clock* clock = nullptr);
    ~DatabaseHelper() override;
    DatabaseHelper(const DatabaseHelper&) = delete;
    DatabaseHelper& operator=(const DatabaseHelper&) = delete;

    // The open connection; the first call opens (and creates or upgrades) the file. Throws
    // DatabaseError naming the file and the reason when it cannot be opened; a later call tries
    // again.
    QSqlDatabase database();
    bool isOpen() const { return m_open; }

    // Reads every page of the file at `filePath` through a read-only connection of its own, so
    // it may run on any thread. Empty when SQLite finds the file sound; otherwise what it found
    // (the first few problems), or why the file could not be read.
    static QString quickCheck(const QString& filePath);
    // How long the open waits for a file that another program holds (milliseconds).
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    // Runs on the fresh connection before the schema is opened. Tests use it to make the file
    // behave as a read-only or full one.
    void setConnectionHook(std::function<void(QSqlDatabase&)> hook) {
        m_connectionHook = std::move(hook);
    }

    QString filePath() const { return m_path; }
    QString connectionName() const { return m_connectionName; }

private:
    void _initDB();
    void openSchema(QSqlDatabase& db);
    void _createDB(QSqlDatabase& db, int version);
    void _createServerTables(QSqlDatabase& db);
    void _upgradeDB(QSqlDatabase& db, int oldVersion, int newVersion);
    void _fillMemberCodes(QSqlDatabase& db);
    void createIndexes(QSqlDatabase& db);

    QString m_path;
    QString m_connectionName;
    const Clock* m_clock;
    std::function<void(QSqlDatabase&)> m_connectionHook;
    int m_busyTimeoutMs = 5000;
    bool m_open = false;
};
