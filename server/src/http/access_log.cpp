/*
 * Opens the log's output once, either standard error or a file it appends to, and returns null
 * when that fails. Each entry becomes one compact JSON line ending in a line break, and write
 * sends that line in a single unbuffered call.
 */
#include "http/access_log.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace tarvo::cloud {

std::unique_ptr<AccessLog> AccessLog::toStandardError() {
    std::unique_ptr<AccessLog> log(new AccessLog);
    // Not Append: standard error is often a pipe (systemd, a test), which cannot seek.
    if (!log->m_file.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return nullptr;
    return log;
}

std::unique_ptr<AccessLog> AccessLog::toFile(const QString& filePath, QString* error) {
    std::unique_ptr<AccessLog> log(new AccessLog);
    log->m_file.setFileName(filePath);
    if (!log->m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text |
                          QIODevice::Unbuffered)) {
        // The reason is optional: when error is null, it is dropped.
        if (error)
            *error = log->m_file.errorString();
        return nullptr;
    }
    return log;
}

QByteArray AccessLog::format(const AccessLogEntry& entry) {
    QString path = entry.path;
    // For example, a 300-character path keeps its first 256 characters plus "...", 259 characters
    // in all.
    if (path.size() > maxPathChars)
        path = path.left(maxPathChars) + QStringLiteral("...");
    // durationUs is divided by 1000 into fractional milliseconds, so 1500 µs is logged as 1.5.
    const QJsonObject line{
        {QStringLiteral("time"), entry.time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("method"), QString::fromLatin1(entry.method)},
        {QStringLiteral("path"), path},
        {QStringLiteral("status"), entry.status},
        {QStringLiteral("duration_ms"), static_cast<double>(entry.durationUs) / 1000.0},
        {QStringLiteral("bytes"), entry.bytes},
        {QStringLiteral("client"), entry.client.isNull() ? QString() : entry.client.toString()},
    };
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

void AccessLog::write(const AccessLogEntry& entry) {
    // One write per line, so lines of a log shared with other writers stay whole.
    m_file.write(format(entry));
}

} // namespace tarvo::cloud
