/*
 * Checks and picks the origin of the cloud service. refusal() parses the trimmed text strictly and
 * refuses, in this order: text that is not an http(s) URL with a host, text that holds more than
 * scheme, host and port, and plain http to a non-loopback host. resolve() takes the first
 * non-empty source, runs it through refusal(), and only then normalises it.
 */
#include "core/utils/cloud_origin.h"

#include "core/platform/preferences.h"

#include <QHostAddress>

namespace {

// Only the name "localhost" or an address literal in the loopback range passes; any other host
// name parses as a null address and fails.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl parse(const QString& text) {
    return QUrl(text.trimmed(), QUrl::StrictMode);
}

} // namespace

QString CloudOrigin::refusal(const QString& text) {
    const QUrl url = parse(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("Alamat server tidak valid: %1").arg(text);
    // An origin only: the program appends its own base path to it.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return QStringLiteral("Alamat server hanya berisi skema, host dan port: %1").arg(text);
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return QStringLiteral("Alamat server harus memakai https (http hanya untuk localhost): %1")
            .arg(text);
    return {};
}

CloudOrigin CloudOrigin::resolve(const QString& commandLineValue, const QProcessEnvironment& env,
                                 const Preferences* preferences) {
    QString chosen = commandLineValue.trimmed();
    Source source = Source::CommandLine;
    if (chosen.isEmpty()) {
        chosen = env.value(environmentVariable()).trimmed();
        source = Source::Environment;
    }
    if (chosen.isEmpty() && preferences) {
        chosen = preferences->value(preferenceKey()).toString().trimmed();
        source = Source::Preference;
    }
    if (chosen.isEmpty()) {
        chosen = defaultOrigin();
        source = Source::Default;
    }

    QString error = refusal(chosen);
    // The reason is returned along with the source the refused text came from; no later source is
    // tried.
    if (!error.isEmpty())
        return CloudOrigin({}, source, std::move(error));
    QUrl url = parse(chosen);
    url.setScheme(url.scheme().toLower());
    // Clears a lone "/" so url() has no trailing slash; any other path was already refused by
    // refusal().
    url.setPath({});
    return CloudOrigin(url, source, {});
}
