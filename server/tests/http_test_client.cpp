/*
 * Sends JSON requests to the service under test and blocks until each reply arrives or a timeout
 * passes. send() resolves the path against the origin and sets the JSON headers, optional
 * authorization and extra headers. With certificates set, it also limits TLS trust to them. It
 * folds the reply into a status, content type, JSON object and error text; login() and
 * loginToken() are built on it.
 */
#include "http_test_client.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <memory>

namespace {
// Bound for each reply: a reply still unfinished after 15 s is aborted and reported with status 0.
constexpr int replyTimeoutMs = 15000;
} // namespace

HttpTestClient::HttpTestClient() {
    m_network.setProxy(QNetworkProxy::NoProxy);
}

void HttpTestClient::setTrustedCertificates(const QList<QSslCertificate>& certificates) {
    m_trusted = certificates;
    // A cached connection keeps the TLS settings of the request that opened it.
    m_network.clearConnectionCache();
}

HttpTestClient::Reply HttpTestClient::send(const QByteArray& verb, const QString& path,
                                           const QByteArray& body, const QByteArray& authorization,
                                           const Headers& headers) {
    // An absolute path such as "/api/v1/login" replaces the origin's path but keeps its scheme,
    // host and port.
    QNetworkRequest request(m_origin.resolved(QUrl(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!m_trusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The CA list is replaced, not extended, so only the given certificates are trusted.
        tls.setCaCertificates(m_trusted);
        request.setSslConfiguration(tls);
    }

    // The unique_ptr deletes the reply on every return, the timeout path included.
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, verb, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that finished before the spy connected would never signal again, so isFinished() is
    // checked before waiting.
    if (!reply->isFinished() && !finished.wait(replyTimeoutMs)) {
        reply->abort();
        return {0, {}, {}, QStringLiteral("no reply in time")};
    }

    Reply result;
    // 0 when no HTTP status arrived, e.g. a refused connection; an error reply such as 404 keeps
    // its status and body and sets error as well.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // A body that is not a JSON object gives an empty object.
    result.body = QJsonDocument::fromJson(reply->readAll()).object();
    if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    return result;
}

HttpTestClient::Reply HttpTestClient::login(const QString& email, const QString& password) {
    return send("POST", QStringLiteral("/api/v1/login"), loginBody(email, password));
}

QString HttpTestClient::loginToken(const QString& email, const QString& password) {
    const Reply reply = login(email, password);
    // Any status but 200 gives an empty token; a 200 without data.token also ends empty, through
    // toString() of an undefined value.
    if (reply.status != 200)
        return {};
    return reply.body.value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}

QByteArray HttpTestClient::loginBody(const QString& email, const QString& password) {
    return QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                     {QStringLiteral("password"), password}})
        .toJson(QJsonDocument::Compact);
}
