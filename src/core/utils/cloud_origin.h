#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

class Preferences;

// The origin (scheme, host and port) of the cloud service the program talks to. The first one
// given wins: the command line's --server, the TARVO_CLOUD_URL environment variable, the
// "server_url" preference, then the bundled reference service on this machine. Plain http is
// only good for loopback hosts; anything that leaves the machine must be https.
class CloudOrigin final {
public:
    enum class Source { CommandLine, Environment, Preference, Default };

    static QString defaultOrigin() { return QStringLiteral("http://127.0.0.1:8787"); }
    static QString environmentVariable() { return QStringLiteral("TARVO_CLOUD_URL"); }
    static QString preferenceKey() { return QStringLiteral("server_url"); }

    // `commandLineValue` is the value of --server, empty when the option was not given.
    // `preferences` may be null when the preferences store is unavailable. A chosen origin that
    // is not acceptable gives an invalid result carrying the reason; it never falls through to
    // the next source, so a typo cannot silently send the shop's data somewhere else.
    static CloudOrigin resolve(const QString& commandLineValue, const QProcessEnvironment& env,
                               const Preferences* preferences);

    // Why `text` is refused as an origin, or an empty text when it is acceptable.
    static QString refusal(const QString& text);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // "https://host[:port]" without a trailing slash; empty when invalid.
    QUrl url() const { return m_url; }
    Source source() const { return m_source; }

private:
    CloudOrigin(QUrl url, Source source, QString error)
        : m_url(std::move(url)), m_source(source), m_error(std::move(error)) {}

    QUrl m_url;
    Source m_source = Source::Default;
    QString m_error;
};
