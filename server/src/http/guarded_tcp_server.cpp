#include "http/guarded_tcp_server.h"

#include "common/api_error.h"
#include "http/json_http.h"

#include <QJsonDocument>

#include <memory>

namespace tarvo::cloud {

namespace {

QByteArray payloadTooLargeReply() {
    const QByteArray body =
        QJsonDocument(errorBody(ApiError::payloadTooLarge())).toJson(QJsonDocument::Compact);
    return QByteArrayLiteral("HTTP/1.1 413 Payload Too Large\r\n"
                             "Content-Type: application/json\r\n"
                             "Connection: close\r\n"
                             "Content-Length: ") +
           QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
}

} // namespace

void guardConnection(QTcpSocket* socket, qint64 limit) {
    // The HTTP server reads a request inside a socket transaction, so everything received for
    // an unanswered request stays in the socket's buffer; capping that buffer caps the memory.
    socket->setReadBufferSize(limit);

    // Bytes received since the last reply went out. The HTTP server drains the socket on every
    // readyRead, so what is available when this slot runs (before the server's) is new data.
    auto unanswered = std::make_shared<qint64>(0);
    QObject::connect(socket, &QIODevice::bytesWritten, socket,
                     [unanswered](qint64) { *unanswered = 0; });
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket, unanswered, limit] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        *unanswered += socket->bytesAvailable();
        if (*unanswered < limit)
            return;
        socket->write(payloadTooLargeReply());
        socket->disconnectFromHost();
    });
}

} // namespace tarvo::cloud
