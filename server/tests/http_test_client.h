#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslCertificate>
#include <QUrl>

// A JSON-over-HTTP client for the service's tests: never uses a proxy, so requests stay on
// 127.0.0.1, and waits (bounded) for each reply.
class HttpTestClient final {
public:
    struct Reply {
        int status = 0; // 0 when no HTTP reply arrived
        QJsonObject body;
        QByteArray contentType;
        QString error; // the network error text, when there was one
    };

    HttpTestClient();

    void setOrigin(const QUrl& origin) { m_origin = origin; }
    // Trust exactly these certificates for HTTPS (the tests' self-signed one).
    void setTrustedCertificates(const QList<QSslCertificate>& certificates);

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    Reply send(const QByteArray& verb, const QString& path, const QByteArray& body = {},
               const QByteArray& authorization = {}, const Headers& headers = {});
    Reply login(const QString& email, const QString& password);
    // The token of a successful login; empty otherwise.
    QString loginToken(const QString& email, const QString& password);

    static QByteArray loginBody(const QString& email, const QString& password);
    static QByteArray bearer(const QString& token) { return "Bearer " + token.toLatin1(); }

private:
    QNetworkAccessManager m_network;
    QUrl m_origin;
    QList<QSslCertificate> m_trusted;
};
