#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// The program's log: what it writes to its debug console, also kept in a file in the data
// folder, so a shop can send it when asking for help. Secrets are taken out of every line
// (LogRedaction). The file is rotated: past maxBytes it becomes <name>.1 (and .1 becomes .2 and
// so on, up to `keep` old files), so the log never takes more than (keep + 1) * maxBytes.
class LogFile final {
public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;
    static constexpr int defaultKeep = 3;
    static QString fileName() { return QStringLiteral("tarvo-pos.log"); }

    explicit LogFile(QString filePath, qint64 maxBytes = defaultMaxBytes, int keep = defaultKeep);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens (appends to) the file, creating its folder; false with the reason in errorString().
    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_error; }
    QString filePath() const { return m_path; }

    // Appends one line (redacted, with the time and kind in front), rotating first when it would
    // pass the size limit. Safe from any thread.
    void write(QtMsgType type, const QString& message);

    // The line written for `message`, without the line break.
    static QString formatLine(QtMsgType type, const QString& message);

    // Makes this file receive every qDebug/qInfo/qWarning/qCritical of the process; each line
    // still goes to the console as before, redacted too. uninstall() (and the destructor) put
    // the previous handler back.
    void install();
    void uninstall();

private:
    void rotate();
    QString rotatedPath(int number) const;

    QString m_path;
    qint64 m_maxBytes;
    int m_keep;
    QFile m_file;
    QString m_error;
    QMutex m_mutex;
    bool m_installed = false;
};
