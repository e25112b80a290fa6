#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace tarvo::cloud {

// What the record of failed logins keeps instead of an e-mail or an address: a keyed hash
// (HMAC-SHA256) of it. The key lives in a file beside the database, so a copy of the database
// alone tells nobody which e-mails (or passwords typed into the e-mail field) failed.
class ThrottleKeys final {
public:
    static constexpr qsizetype secretBytes = 32;

    explicit ThrottleKeys(QByteArray secret);

    // The key of `databasePath` + ".throttle-key", created (readable by its owner only) when
    // missing. Throws std::runtime_error when the file cannot be read or written.
    static ThrottleKeys besideDatabase(const QString& databasePath);
    static QString secretPath(const QString& databasePath);
    // A fresh random key.
    static QByteArray newSecret();

    // Failed logins count per e-mail whatever its letter case or surrounding spaces.
    QString forEmail(const QString& email) const;
    QString forAddress(const QHostAddress& address) const;

private:
    QString keyed(QByteArrayView kind, const QByteArray& text) const;

    QByteArray m_secret;
};

} // namespace tarvo::cloud
