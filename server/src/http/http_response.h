#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

namespace tarvo::cloud {

// A reply: status, extra header fields and body. Content-Length, Connection and Cache-Control
// are added when it is written.
struct HttpResponse {
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The bytes on the wire. `keepAlive` decides the Connection field.
    QByteArray serialize(bool keepAlive) const;

    static QByteArray reasonPhrase(int status);
};

// Hands a reply to the connection that asked. Called once, on the service's thread; when the
// client has gone in the meantime the reply is dropped.
using ReplyCallback = std::function<void(const HttpResponse&)>;

} // namespace tarvo::cloud
