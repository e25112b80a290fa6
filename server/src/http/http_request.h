#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QUrl>

namespace tarvo::cloud {

// One request as the connection read it: the head checked, the whole body received.
struct HttpRequest {
    enum class Method { Get, Post, Put, Delete, Patch, Head, Options, Other };

    Method method = Method::Other;
    QByteArray methodName;
    QByteArray target; // as sent: "/api/v1/me?x=1"
    QUrl url;
    int minorVersion = 1; // HTTP/1.0 or HTTP/1.1
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress remoteAddress;

    // The path without the query, in its encoded form, which is what routes are matched on.
    QString path() const { return url.path(QUrl::FullyEncoded); }
    // The first header of this name (any letter case); empty when there is none.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;

    static Method methodFromName(QByteArrayView name);
};

} // namespace tarvo::cloud
