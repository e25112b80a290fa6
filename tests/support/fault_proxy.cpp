/*
 * Relays one HTTP request per client connection. Each accepted client gets a Link, and its request
 * is buffered until messageLength reports a whole message. The fault set at that moment then
 * decides whether the request is dropped, answered locally, or forwarded to the upstream port on a
 * new socket. Replies from upstream are buffered the same way and then passed on whole, cut in
 * half, or held back. Links are keyed by the client socket, and a client's disconnect removes its
 * Link and schedules both sockets for deletion.
 */
#include "fault_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

FaultProxy::FaultProxy(const QUrl& upstream, QObject* parent)
    : QObject(parent), m_upstream(upstream) {
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

FaultProxy::~FaultProxy() {
    // Links are copied out and the hash is cleared first, and each socket's signals to this object
    // are cut before abort(), so no disconnect handler runs against a proxy being destroyed.
    const QList<Link> links = m_links.values();
    m_links.clear();
    for (const Link& link : links) {
        for (QTcpSocket* socket : {link.upstream.data(), link.client.data()}) {
            if (!socket)
                continue;
            socket->disconnect(this);
            socket->abort();
        }
    }
}

bool FaultProxy::start() {
    // Port 0 lets the system choose a free port, which origin() reads back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FaultProxy::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FaultProxy::setFault(Fault fault, const QByteArray& pathPart) {
    m_fault = fault;
    m_pathPart = pathPart;
}

qsizetype FaultProxy::messageLength(const QByteArray& buffer) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return -1;
    // Headers without Content-Length count as an empty body. With headers ending at index 100 and
    // Content-Length 20, the message is 100 + 4 + 20 = 124 bytes, and -1 comes back until that
    // many have arrived.
    qsizetype length = 0;
    for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    const qsizetype total = headerEnd + 4 + length;
    return buffer.size() < total ? -1 : total;
}

void FaultProxy::onNewConnection() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(this);
        m_links.insert(client, Link{client, nullptr, {}, {}, Fault::None, false});
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onRequestData(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            const Link link = m_links.take(client);
            if (link.upstream)
                link.upstream->deleteLater();
            client->deleteLater();
        });
    }
}

void FaultProxy::onRequestData(QTcpSocket* client) {
    Link& link = m_links[client];
    link.request += client->readAll();
    // Bytes after the first whole request are still appended but never relayed.
    if (link.sent)
        return;
    const qsizetype length = messageLength(link.request);
    if (length < 0)
        return;
    link.request.truncate(length);
    link.sent = true;
    const QByteArray requestLine = link.request.left(link.request.indexOf("\r\n"));
    // The fault is fixed per connection once its request is whole and is matched against the
    // request line only, so a later setFault does not change a request already in flight.
    if (m_fault != Fault::None && requestLine.contains(m_pathPart)) {
        link.fault = m_fault;
        ++m_faulted;
    }
    switch (link.fault) {
    case Fault::Drop:
        client->abort();
        return;
    case Fault::ServerError:
        answer(client, 500, R"({"status":"error","message":"Internal Server Error"})");
        return;
    case Fault::MalformedJson:
        answer(client, 200, R"({"status":"success","ids":{"penjualan":)");
        return;
    case Fault::Canned:
        answer(client, 200, m_canned);
        return;
    case Fault::None:
    case Fault::LateReply:
    case Fault::CutReply:
        forward(client);
        return;
    }
}

void FaultProxy::forward(QTcpSocket* client) {
    Link& link = m_links[client];
    auto* upstream = new QTcpSocket(this);
    link.upstream = upstream;
    connect(upstream, &QTcpSocket::connected, this,
            [upstream, request = link.request] { upstream->write(request); });
    connect(upstream, &QTcpSocket::readyRead, this, [this, client] { onReplyData(client); });
    connect(upstream, &QTcpSocket::disconnected, this, [this, client] {
        // When upstream closes, the client is closed too, unless its Link has already been
        // removed.
        if (m_links.contains(client) && client->state() == QAbstractSocket::ConnectedState)
            client->disconnectFromHost();
    });
    // Only the port of the upstream URL is used; the host is always loopback.
    upstream->connectToHost(QHostAddress::LocalHost, quint16(m_upstream.port()));
}

void FaultProxy::onReplyData(QTcpSocket* client) {
    if (!m_links.contains(client))
        return;
    Link& link = m_links[client];
    link.reply += link.upstream->readAll();
    const qsizetype length = messageLength(link.reply);
    if (length < 0)
        return;
    switch (link.fault) {
    case Fault::LateReply: {
        // The program gives up first; the reply, had it come, would be too late.
        QPointer<QTcpSocket> late(client);
        // The QPointer makes the timer do nothing if the client disconnected and was deleted while
        // the reply was held.
        QTimer::singleShot(m_delay, this, [this, late] {
            if (late)
                finish(late);
        });
        return;
    }
    case Fault::CutReply:
        // With a 200-byte reply, 100 bytes are sent and flushed, then the connection is aborted.
        client->write(link.reply.left(length / 2));
        client->flush();
        finish(client);
        return;
    default:
        // Only the first whole message is relayed, followed by a graceful close that lets pending
        // bytes be written.
        client->write(link.reply.left(length));
        client->disconnectFromHost();
        return;
    }
}

void FaultProxy::answer(QTcpSocket* client, int status, const QByteArray& body) {
    // The reason phrase is always "Status" whatever the code; Connection: close keeps to one
    // request per connection.
    client->write("HTTP/1.1 " + QByteArray::number(status) +
                  " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    client->disconnectFromHost();
}

void FaultProxy::finish(QTcpSocket* client) {
    // abort() drops the connection at once and discards unwritten data, which is why the cut reply
    // is flushed first.
    client->abort();
}
