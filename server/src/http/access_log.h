#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QString>

#include <memory>

namespace tarvo::cloud {

// One line of the access log: what was asked and how it ended. Never the headers, the query or
// the body: those carry tokens and passwords.
struct AccessLogEntry {
    QDateTime time; // when the request was complete
    QByteArray method;
    QString path; // without the query
    int status = 0;
    qint64 durationUs = 0; // from the complete request to its reply
    qint64 bytes = 0;      // of the reply body
    QHostAddress client;
};

// The service's access log: one JSON object per line, for tools that read logs line by line
// (journald, jq, a log shipper). Written to standard error or appended to a file.
class AccessLog final {
public:
    // Paths longer than this are cut: a client may send any path, the log should stay readable.
    static constexpr qsizetype maxPathChars = 256;

    static std::unique_ptr<AccessLog> toStandardError();
    // Appends to `filePath`, creating it when missing; null with the reason in `error`.
    static std::unique_ptr<AccessLog> toFile(const QString& filePath, QString* error);

    // The line written for `entry`, ending with a line break.
    static QByteArray format(const AccessLogEntry& entry);

    void write(const AccessLogEntry& entry);

private:
    AccessLog() = default;

    QFile m_file;
};

} // namespace tarvo::cloud
