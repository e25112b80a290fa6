/*
 * Serves scripted HTTP replies on loopback. Each accepted socket gets a byte buffer, and
 * onReadyRead collects a whole request from it: the headers, then Content-Length bytes of body.
 * The request is recorded and handed to respond(), which looks up the route for its path and then
 * replies, holds, floods, closes or stays silent. Routes and held requests live in the object, so
 * a test can change them between requests.
 */
#include "stub_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace {

// Codes not listed get the phrase "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

StubHttpServer::StubHttpServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &StubHttpServer::onNewConnection);
}

StubHttpServer::~StubHttpServer() = default;

bool StubHttpServer::start() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl StubHttpServer::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

// Binds a free port, notes it and closes it again, so the returned origin points at a port with no
// listener.
QUrl StubHttpServer::closedOrigin() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void StubHttpServer::setReply(const QByteArray& path, int status, const QByteArray& body,
                              Behaviour behaviour) {
    m_routes.insert(path, Route{status, body, behaviour});
}

void StubHttpServer::setBehaviour(const QByteArray& path, Behaviour behaviour) {
    // operator[] creates a default route for a path not set before, so that path then gets status
    // 200 and an empty body rather than the 404 of unknown paths.
    m_routes[path].behaviour = behaviour;
}

int StubHttpServer::count(const QByteArray& path) const {
    int n = 0;
    for (const Request& request : m_requests) {
        if (request.path == path)
            ++n;
    }
    return n;
}

void StubHttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parenting ties the socket's lifetime to the stub; the disconnected handler drops its
        // buffer, counts the close and deletes the socket later.
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            ++m_closedConnections;
            socket->deleteLater();
        });
    }
}

void StubHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Nothing is parsed until the blank line that ends the headers has arrived; partial data waits
    // in the buffer for the next readyRead.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // The path is the target up to the first '?': /a/b?x=1 gives /a/b, and a target without '?' is
    // kept whole.
    request.path = request.target.left(
        request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines with no name before the colon; names are lower-cased so header()
        // lookups ignore case.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
    }
    // A missing Content-Length reads as 0. With headers ending at 100 and a length of 20, the
    // request is complete once 124 bytes are buffered: 100, then 4 for the blank line, then 20.
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return; // the rest of the body is still on its way
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    m_requests.append(request);
    respond(socket, request);
    // The signal fires after the reply has been queued, so a test woken by it already finds the
    // request in requests().
    emit requestReceived();
}

void StubHttpServer::answer(qsizetype index, const QByteArray& body, int status) {
    // Removing the entry moves every later held request down one index.
    const Held held = m_held.at(index);
    m_held.remove(index);
    reply(held.socket, status, body);
}

void StubHttpServer::respond(QTcpSocket* socket, const Request& request) {
    Route route{404, R"({"status":"error","message":"Not found"})", Behaviour::Reply};
    route = m_routes.value(request.path, route);
    switch (route.behaviour) {
    case Behaviour::NeverReply:
        return;
    case Behaviour::Close:
        socket->disconnectFromHost();
        return;
    case Behaviour::Hold:
        m_held.append({socket, request});
        return;
    case Behaviour::Flood:
        flood(socket, route.floodBytes);
        return;
    case Behaviour::Reply:
        break;
    }
    reply(socket, route.status, route.body);
}

void StubHttpServer::setFlood(const QByteArray& path, qint64 bytes) {
    Route route;
    route.behaviour = Behaviour::Flood;
    route.floodBytes = bytes;
    m_routes.insert(path, route);
}

void StubHttpServer::flood(QTcpSocket* socket, qint64 bytes) {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    if (bytes > 0)
        head += "Content-Length: " + QByteArray::number(bytes) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray start = R"({"status":"success","data":[)";
    socket->write(start);
    // Shared so the count survives between calls of the lambda; -1 means no limit. For 100000
    // bytes, 28 have gone out with the opening text, which leaves 99972 to write.
    auto left = std::make_shared<qint64>(bytes > 0 ? bytes - start.size() : -1);
    // Numbers of a list that never closes, a piece at a time whenever the line has room.
    auto more = [socket, left] {
        static const QByteArray piece = QByteArray("1234567,").repeated(8192);
        // Writing stops once four pieces (262144 bytes) are queued; bytesWritten calls the lambda
        // again as the peer takes data.
        while (socket->bytesToWrite() < 4 * piece.size() && *left != 0) {
            const qint64 size = *left < 0 ? piece.size() : std::min<qint64>(*left, piece.size());
            socket->write(piece.constData(), size);
            if (*left > 0)
                *left -= size;
        }
        if (*left == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

void StubHttpServer::reply(QTcpSocket* socket, int status, const QByteArray& body) {
    QByteArray response =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += body;
    socket->write(response);
    // disconnectFromHost waits for queued data to be written before closing, so the reply is sent
    // in full.
    socket->disconnectFromHost();
}
