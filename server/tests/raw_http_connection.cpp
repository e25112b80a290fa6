/*
 * Speaks HTTP over a bare TCP socket to localhost, so tests can send arbitrary bytes and read
 * replies exactly. Incoming bytes collect in m_received, both from readyRead and from takeReply().
 * takeReply() cuts one complete reply off the front. nextReply() polls it while QTest::qWaitFor
 * spins the event loop, and request() builds the bytes that send() writes.
 */
#include "raw_http_connection.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTest>

RawHttpConnection::RawHttpConnection(quint16 port, const QHostAddress& from) {
    m_socket.setProxy(QNetworkProxy::NoProxy);
    // Binding before connecting lets a test choose the source address the service sees.
    if (!from.isNull())
        m_socket.bind(from);
    // Buffering in the slot keeps bytes that arrive while nobody waits, for a later takeReply().
    QObject::connect(&m_socket, &QIODevice::readyRead, &m_socket,
                     [this] { m_received += m_socket.readAll(); });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

bool RawHttpConnection::waitForConnected(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                           timeoutMs);
}

void RawHttpConnection::send(const QByteArray& bytes) {
    m_socket.write(bytes);
}

bool RawHttpConnection::isOpen() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

std::optional<RawHttpConnection::Reply> RawHttpConnection::nextReply(int timeoutMs) {
    std::optional<Reply> reply;
    // Whether it ended with a reply or a closed connection is told by `reply` below.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            // Each poll tries a parse, stopping once a reply is complete or the peer has closed.
            reply = takeReply();
            return reply.has_value() || m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    // Bytes still buffered when the wait ended get one more parse, which catches a reply that
    // arrived together with the close.
    if (!reply)
        reply = takeReply();
    return reply;
}

bool RawHttpConnection::waitForClosed(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

std::optional<RawHttpConnection::Reply> RawHttpConnection::takeReply() {
    m_received += m_socket.readAll();
    // Nothing is parsed until the blank line ending the head has arrived.
    const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = m_received.left(headEnd).split('\n');
    Reply reply;
    // "HTTP/1.1 404 Not Found" splits into four parts; index 1 gives 404.
    const QList<QByteArray> statusLine = lines.constFirst().trimmed().split(' ');
    if (statusLine.size() < 2)
        return std::nullopt;
    reply.status = statusLine.at(1).toInt();
    // Without Content-Length the body counts as empty, and any later bytes stay for the next
    // reply.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed();
        const QByteArray value = lines.at(i).sliced(colon + 1).trimmed();
        reply.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // A head ending at offset 40 with Content-Length 12 needs 56 bytes; with fewer, the buffer is
    // left untouched for a later try.
    if (m_received.size() < headEnd + 4 + length)
        return std::nullopt;
    reply.body = m_received.sliced(headEnd + 4, length);
    // Only this reply is removed, so bytes of pipelined replies that follow remain.
    m_received.remove(0, headEnd + 4 + length);
    return reply;
}

QByteArray RawHttpConnection::Reply::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonObject RawHttpConnection::Reply::json() const {
    return QJsonDocument::fromJson(body).object();
}

QByteArray RawHttpConnection::request(const QByteArray& method, const QByteArray& path,
                                      const QList<QByteArray>& fields, const QByteArray& body,
                                      const QByteArray& version) {
    // Every request gets a Host header. Fields are written as given, one per line. Content-Length
    // is added from the body's size, and only when there is a body.
    QByteArray bytes = method + ' ' + path + ' ' + version + "\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray& field : fields)
        bytes += field + "\r\n";
    if (!body.isEmpty())
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}
