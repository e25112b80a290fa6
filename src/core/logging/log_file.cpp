/*
 * Writes timestamped, redacted lines to a size-capped file and can take over Qt's message handler.
 * Each handled message is redacted, passed to the installed LogFile's write(), then to the
 * replaced handler. Lines written while the file is closed are dropped, so open() should succeed
 * before install().
 */
#include "core/logging/log_file.h"

#include "core/logging/log_redaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>

namespace {

// The log that receives the process's messages, and the handler it replaced.
std::atomic<LogFile*> installedLog{nullptr};
// Shared by every LogFile. install() saves Qt's previous handler here and uninstall() restores it.
QtMessageHandler previousHandler = nullptr;

const char* kindName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "debug";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Redacted here so the chained console handler also gets masked text; formatLine redacts
    // again, so direct write() calls are masked too.
    const QString redacted = LogRedaction::redact(message);
    if (LogFile* log = installedLog.load())
        log->write(type, redacted);
    if (previousHandler)
        previousHandler(type, context, redacted);
}

} // namespace

LogFile::LogFile(QString filePath, qint64 maxBytes, int keep)
    : m_path(std::move(filePath)), m_maxBytes(qMax<qint64>(maxBytes, 1024)), m_keep(qMax(keep, 0)) {
}

LogFile::~LogFile() {
    uninstall();
}

bool LogFile::open() {
    QMutexLocker lock(&m_mutex);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error =
            QStringLiteral("folder %1 tidak dapat dibuat").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_error = m_file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

QString LogFile::formatLine(QtMsgType type, const QString& message) {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           QStringLiteral(" [") + QLatin1String(kindName(type)) + QStringLiteral("] ") +
           LogRedaction::redact(message);
}

void LogFile::write(QtMsgType type, const QString& message) {
    // Built before locking, so formatting and redaction run outside the mutex.
    const QByteArray line = formatLine(type, message).toUtf8() + '\n';
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return;
    // An empty file is never rotated, so a single oversized line goes into a fresh file. Example:
    // with a 1024 limit, 1000 bytes already written and a 30-byte line, the file rotates first.
    if (m_file.size() > 0 && m_file.size() + line.size() > m_maxBytes)
        rotate();
    if (!m_file.isOpen())
        return;
    // A single line longer than the whole limit is cut rather than left to grow the file.
    m_file.write(line.size() > m_maxBytes ? line.left(m_maxBytes - 1) + '\n' : line);
    m_file.flush();
}

QString LogFile::rotatedPath(int number) const {
    return m_path + u'.' + QString::number(number);
}

void LogFile::rotate() {
    m_file.close();
    if (m_keep == 0) {
        // With keep 0, no old copies are kept and the full log is deleted.
        QFile::remove(m_path);
    } else {
        // The oldest copy goes first, then renames run top-down so none lands on an existing file.
        // With keep 3: .3 is deleted, .2 becomes .3, .1 becomes .2, and the log becomes .1.
        QFile::remove(rotatedPath(m_keep));
        for (int number = m_keep - 1; number >= 1; --number)
            QFile::rename(rotatedPath(number), rotatedPath(number + 1));
        QFile::rename(m_path, rotatedPath(1));
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        m_error = m_file.errorString();
}

void LogFile::install() {
    if (m_installed)
        return;
    // A second install() would save handleMessage as the previous handler, and that handler would
    // then call itself.
    m_installed = true;
    installedLog.store(this);
    previousHandler = qInstallMessageHandler(handleMessage);
}

void LogFile::uninstall() {
    if (!m_installed)
        return;
    m_installed = false;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    installedLog.store(nullptr);
}
