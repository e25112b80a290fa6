#pragma once

#include <QString>

// A throw-away PostgreSQL server for tests and benchmarks: initdb in a temporary folder, a free
// port on 127.0.0.1 (no Unix socket), trust authentication for the role "tarvo", durability
// off. PostgreSQL refuses to run as root, so as root it runs as the user "nobody".
class PostgresTestServer final {
public:
    PostgresTestServer() = default;
    // Stops the server unless detach() handed it on.
    ~PostgresTestServer();

    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    // Why no server can be started here (no PostgreSQL or no Qt driver for it), else empty.
    static QString unavailableReason();

    // False on failure, with the reason in errorString().
    bool start();
    // Stops the server and removes its folder.
    void stop();
    // Leaves the server running past this object (another process stops it with stopAt()).
    void detach() { m_folder.clear(); }
    static bool stopAt(const QString& folder, QString* problem = nullptr);

    int port() const { return m_port; }
    // The server's main process (the parent of the connections' processes); 0 when not running.
    qint64 serverProcessId() const;
    QString folder() const { return m_folder; }
    QString errorString() const { return m_errorString; }

    // postgresql://tarvo@127.0.0.1:port/postgres, in the schema `schema` when one is given.
    static QString uri(int port, const QString& schema = {});
    // Creates an empty schema in the database "postgres": far quicker than a database of its
    // own (which copies a template of several MB), and as separate for the service. False
    // with the reason in `problem` on failure.
    static bool createSchema(int port, const QString& name, QString* problem = nullptr);
    // Drops the schema `name` with everything in it; true when it is gone (or was not there).
    static bool dropSchema(int port, const QString& name, QString* problem = nullptr);

private:
    QString m_folder;
    int m_port = 0;
    QString m_errorString;
};
