#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Starts the reference cloud service, tarvo-cloud, as a child process for tests that need a
// real peer: a throw-away database (see cloud_test_database.h), a free port on 127.0.0.1 and cheap
// password hashing. Uses only Qt Core and Network, so any test target can link it.
class CloudServerProcess final {
public:
    CloudServerProcess();
    ~CloudServerProcess();

    CloudServerProcess(const CloudServerProcess&) = delete;
    CloudServerProcess& operator=(const CloudServerProcess&) = delete;

    // Serves this database (as --db takes it) instead of a fresh one: for a second service on
    // the database of another. Call before start() or addUser().
    void useDatabase(const QString& location) { m_location = location; }

    // Starts the service and waits (at most 10 s) for its "listening on" line. The child
    // inherits this process's environment plus TARVO_CLOUD_FAST_HASH=1. False on failure,
    // with the reason in errorString().
    bool start(const QStringList& extraArgs = {});

    // Where the service answers, e.g. http://127.0.0.1:41234 (empty until started).
    QUrl origin() const { return m_origin; }

    // Adds an account with the user-add command. An empty `store` leaves the account without
    // a store. Works whether or not the service is running.
    bool addUser(const QString& email, const QString& name, int level, const QString& password,
                 const QString& store = QStringLiteral("Toko Test"),
                 const QString& state = QStringLiteral("active"));

    // Makes a copy of `file`, a database the service wrote before, the database of the next
    // start(). False when it cannot be copied, with the reason in errorString().
    bool useDatabaseCopy(const QString& file);

    // Asks the service to stop (SIGTERM) and waits for it; kills it if it does not stop.
    void stop();
    // Waits for the service to end by itself (for example after a signal the test sent).
    // True once it has ended; exitCode() and exitStatus() then tell how.
    bool waitForExit(int timeoutMs = 10000);

    bool isRunning() const;
    qint64 processId() const;

    // The database the service uses, as --db takes it (valid once start() has been called): a
    // file in a temporary folder, or a fresh PostgreSQL database in the service's "_pg" runs.
    QString databasePath() const;
    // The lines the service printed before its "listening on" line.
    QStringList startupOutput() const { return m_startupOutput; }
    QString errorString() const { return m_errorString; }
    // How the last run ended, valid after stop() or a successful waitForExit().
    int exitCode() const { return m_exitCode; }
    QProcess::ExitStatus exitStatus() const { return m_exitStatus; }

    // How a run of tarvo-cloud that ends by itself went (a command, --help, a refusal).
    struct Run {
        bool finished = false;
        int exitCode = -1; // -1 also when it crashed
        QString out;
        QString err;
    };
    // Runs tarvo-cloud with `arguments` and `input` on its standard input, to its end (at most
    // 30 s), with this process's environment.
    static Run runToEnd(const QStringList& arguments, const QByteArray& input = {});

    // The tarvo-cloud executable these helpers run.
    static QString executablePath();

private:
    QProcessEnvironment childEnvironment() const;
    bool ensureFolder();
    void collectExit();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_location;
    bool m_madeDatabase = false;
    std::unique_ptr<QProcess> m_process;
    QUrl m_origin;
    QStringList m_startupOutput;
    QString m_errorString;
    int m_exitCode = -1;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
};
