/*
 * Turns an HttpResponse into the bytes of an HTTP/1.1 reply. It writes a status line with its
 * phrase from a fixed table, then the fixed fields, then the caller's extra fields, a blank line
 * and the body.
 */
#include "http/http_response.h"

namespace tarvo::cloud {

QByteArray HttpResponse::serialize(bool keepAlive) const {
    QByteArray out = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' +
                     reasonPhrase(status) + QByteArrayLiteral("\r\n");
    // Content-Type is left out only when the body is empty and the type was cleared. The default
    // application/json keeps it on empty replies too.
    if (!body.isEmpty() || !contentType.isEmpty())
        out += QByteArrayLiteral("Content-Type: ") + contentType + QByteArrayLiteral("\r\n");
    // Content-Length is always written, 0 for an empty body, so a kept-alive client knows where
    // this reply ends.
    out += QByteArrayLiteral("Content-Length: ") + QByteArray::number(body.size()) +
           QByteArrayLiteral("\r\n");
    // Replies carry tokens and account data: no cache may keep them.
    out += QByteArrayLiteral("Cache-Control: no-store\r\n");
    out += keepAlive ? QByteArrayLiteral("Connection: keep-alive\r\n")
                     : QByteArrayLiteral("Connection: close\r\n");
    // Extra fields follow the fixed ones as given, with no check against duplicating them.
    for (const auto& [name, value] : headers)
        out += name + QByteArrayLiteral(": ") + value + QByteArrayLiteral("\r\n");
    out += QByteArrayLiteral("\r\n");
    out += body;
    return out;
}

QByteArray HttpResponse::reasonPhrase(int status) {
    switch (status) {
    case 100:
        return QByteArrayLiteral("Continue");
    case 200:
        return QByteArrayLiteral("OK");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 408:
        return QByteArrayLiteral("Request Timeout");
    case 411:
        return QByteArrayLiteral("Length Required");
    case 413:
        return QByteArrayLiteral("Payload Too Large");
    case 415:
        return QByteArrayLiteral("Unsupported Media Type");
    case 421:
        return QByteArrayLiteral("Misdirected Request");
    case 422:
        return QByteArrayLiteral("Unprocessable Entity");
    case 429:
        return QByteArrayLiteral("Too Many Requests");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    default:
        // Any status not listed gets this generic phrase, while the number in the status line
        // still carries the meaning.
        return QByteArrayLiteral("Status");
    }
}

} // namespace tarvo::cloud
