/*
 * Runs the tarvo-cloud executable as a child process for tests. start() first calls ensureFolder,
 * which lazily makes a temporary folder and a database. It then launches the service on port 0 and
 * reads its output until the listening line gives the origin. stop(), waitForExit() and the
 * destructor end the child, and collectExit records how it ended. addUser and runToEnd run
 * separate one-shot processes of the same executable. m_errorString holds the reason for the last
 * failure.
 */
#include "cloud_server_process.h"

#include "cloud_test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#ifndef TARVO_CLOUD_EXE
#error "Define TARVO_CLOUD_EXE as the path of the tarvo-cloud executable"
#endif

namespace {

// The service announces its address by printing this prefix followed by a URL.
const QByteArray listeningPrefix = QByteArrayLiteral("tarvo-cloud listening on ");
constexpr int startTimeoutMs = 10000;
constexpr int stopTimeoutMs = 10000;
constexpr int userAddTimeoutMs = 30000;

} // namespace

CloudServerProcess::CloudServerProcess() = default;

// The service is stopped before its database is released, so it never outlives its schema.
CloudServerProcess::~CloudServerProcess() {
    stop();
    // Only a database this object made: one given with useDatabase() belongs to another.
    if (m_madeDatabase)
        cloud_test_database::release(m_location);
}

QString CloudServerProcess::executablePath() {
    return QStringLiteral(TARVO_CLOUD_EXE);
}

QString CloudServerProcess::databasePath() const {
    return m_location;
}

bool CloudServerProcess::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 CloudServerProcess::processId() const {
    return m_process ? m_process->processId() : 0;
}

QProcessEnvironment CloudServerProcess::childEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVO_CLOUD_FAST_HASH"), QStringLiteral("1"));
    return environment;
}

bool CloudServerProcess::start(const QStringList& extraArgs) {
    // A second start would replace m_process, so it is refused while a child runs.
    if (isRunning()) {
        m_errorString = QStringLiteral("already running");
        return false;
    }
    // Cleared so a failed start shows no origin, output or error left over from an earlier run.
    m_origin.clear();
    m_startupOutput.clear();
    m_errorString.clear();
    if (!ensureFolder())
        return false;

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(childEnvironment());
    // The service's log goes straight to the test's own error output: nobody has to read the
    // pipe, so it can never fill up and stall the service.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the service choose a free port, which is then read back from its listening line.
    m_process->start(executablePath(), QStringList{QStringLiteral("--db"), databasePath(),
                                                   QStringLiteral("--port"), QStringLiteral("0")} +
                                           extraArgs);
    if (!m_process->waitForStarted(startTimeoutMs)) {
        m_errorString =
            QStringLiteral("cannot start %1: %2").arg(executablePath(), m_process->errorString());
        return false;
    }

    // One deadline bounds the whole wait for the listening line, apart from the waitForStarted
    // above.
    const QDeadlineTimer deadline(startTimeoutMs);
    while (true) {
        // All complete lines are drained before the exit check below, so a line printed just
        // before the child exits still counts.
        while (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            if (!line.startsWith(listeningPrefix)) {
                m_startupOutput.append(QString::fromUtf8(line));
                continue;
            }
            const QUrl url(QString::fromUtf8(line.sliced(listeningPrefix.size())));
            // A URL without a port reports -1, so it is refused here as well.
            if (!url.isValid() || url.port() <= 0) {
                m_errorString =
                    QStringLiteral("unreadable listening line: %1").arg(QString::fromUtf8(line));
                stop();
                return false;
            }
            m_origin = url;
            return true;
        }
        if (m_process->state() == QProcess::NotRunning) {
            m_errorString = QStringLiteral("tarvo-cloud exited with code %1 before listening")
                                .arg(m_process->exitCode());
            stop();
            return false;
        }
        if (deadline.hasExpired()) {
            m_errorString = QStringLiteral("tarvo-cloud did not report listening in time");
            stop();
            return false;
        }
        // Returns on new output, on exit or at the deadline; the loop then re-checks all three.
        m_process->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
}

// Runs without childEnvironment, so the fast-hash variable is set only if this process has it. A
// child that cannot start gives a default Run: not finished, exit code -1.
CloudServerProcess::Run CloudServerProcess::runToEnd(const QStringList& arguments,
                                                     const QByteArray& input) {
    QProcess process;
    process.start(executablePath(), arguments);
    Run run;
    if (!process.waitForStarted(startTimeoutMs))
        return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(userAddTimeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 even though exitCode() would return some value.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool CloudServerProcess::addUser(const QString& email, const QString& name, int level,
                                 const QString& password, const QString& store,
                                 const QString& state) {
    if (!ensureFolder())
        return false;
    QStringList arguments{QStringLiteral("--db"),
                          databasePath(),
                          QStringLiteral("user-add"),
                          QStringLiteral("--email"),
                          email,
                          QStringLiteral("--name"),
                          name,
                          QStringLiteral("--level"),
                          QString::number(level),
                          QStringLiteral("--state"),
                          state};
    // Without --store the account is made without a store.
    if (!store.isEmpty())
        arguments << QStringLiteral("--store") << store;

    QProcess process;
    process.setProcessEnvironment(childEnvironment());
    // stdout and stderr are merged, so readAll() on failure returns the command's whole message as
    // the error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executablePath(), arguments);
    if (!process.waitForStarted(startTimeoutMs)) {
        m_errorString =
            QStringLiteral("cannot start %1: %2").arg(executablePath(), process.errorString());
        return false;
    }
    // The password goes on standard input, ended by a newline, and never appears in the argument
    // list.
    process.write(password.toUtf8() + '\n');
    process.closeWriteChannel();
    if (!process.waitForFinished(userAddTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        m_errorString = QStringLiteral("user-add did not finish in time");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_errorString = QString::fromUtf8(process.readAll()).trimmed();
        return false;
    }
    return true;
}

void CloudServerProcess::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // The child gets 10 s to end after terminate(), then another 10 s after kill().
        if (!m_process->waitForFinished(stopTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(stopTimeoutMs);
        }
    }
    collectExit();
}

bool CloudServerProcess::waitForExit(int timeoutMs) {
    if (!m_process)
        return true;
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs))
        return false;
    collectExit();
    return true;
}

// Must be called before start(). The copy lands at databasePath(), which ensureFolder sets up.
bool CloudServerProcess::useDatabaseCopy(const QString& file) {
    if (isRunning()) {
        m_errorString = QStringLiteral("already running");
        return false;
    }
    if (!ensureFolder())
        return false;
    // QFile::copy does not overwrite an existing file, so any earlier database is removed first.
    QFile::remove(databasePath());
    if (!QFile::copy(file, databasePath())) {
        m_errorString = QStringLiteral("cannot copy %1").arg(file);
        return false;
    }
    // A copy of a read-only file is read-only too.
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// Runs its setup once per object. A location set by useDatabase() is kept and not marked as made
// here, so the destructor leaves it alone.
bool CloudServerProcess::ensureFolder() {
    if (m_dir)
        return true;
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_dir.reset();
        m_errorString = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    if (m_location.isEmpty()) {
        m_location = cloud_test_database::create(m_dir->path());
        m_madeDatabase = true;
    }
    // create() gives empty text when no PostgreSQL schema could be made. The folder is dropped so
    // a later call tries again.
    if (m_location.isEmpty()) {
        m_dir.reset();
        m_errorString = QStringLiteral("cannot create a database");
        return false;
    }
    return true;
}

void CloudServerProcess::collectExit() {
    // The exit code and status are read before the QProcess is destroyed, so exitCode() and
    // exitStatus() stay valid afterwards.
    m_exitCode = m_process->exitCode();
    m_exitStatus = m_process->exitStatus();
    m_process.reset();
    m_origin.clear();
}
