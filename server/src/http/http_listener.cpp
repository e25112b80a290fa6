/*
 * Accepts each socket, wraps it in TLS when a configuration was given, and either refuses it when
 * the total or per-address count is full or counts it and hands it to a new HttpConnection child.
 * The counts fall when that connection emits finished. While finishAndClose is under way, the drop
 * to zero emits allClosed.
 */
#include "http/http_listener.h"

#include "common/api_error.h"
#include "http/json_http.h"

#include <QSslSocket>

#include <memory>

namespace tarvo::cloud {

namespace {

// An IPv4 client reaching an IPv6 socket is the same client as over IPv4.
QHostAddress clientAddress(const QTcpSocket& socket) {
    const QHostAddress peer = socket.peerAddress();
    bool mapped = false;
    const quint32 ipv4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(ipv4) : peer;
}

} // namespace

HttpListener::HttpListener(const HttpLimits& limits, std::optional<QSslConfiguration> tls,
                           HttpConnection::Dispatch dispatch, RequestReader::BodyLimit bodyLimit,
                           HttpConnection::Refused refused, QObject* parent)
    : QTcpServer(parent), m_limits(limits), m_tls(std::move(tls)), m_dispatch(std::move(dispatch)),
      m_bodyLimit(std::move(bodyLimit)), m_refused(std::move(refused)) {}

void HttpListener::incomingConnection(qintptr socketDescriptor) {
    std::unique_ptr<QTcpSocket> socket;
    if (m_tls) {
        auto sslSocket = std::make_unique<QSslSocket>();
        sslSocket->setSslConfiguration(*m_tls);
        socket = std::move(sslSocket);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    // On failure the unique_ptr deletes the socket and nothing is counted.
    if (!socket->setSocketDescriptor(socketDescriptor))
        return;

    const QHostAddress address = clientAddress(*socket);
    if (m_open >= m_limits.maxConnections ||
        m_perAddress.value(address) >= m_limits.maxConnectionsPerAddress) {
        // A refused socket is not an HttpConnection, so finishAndClose does not ask it to close
        // and it never touches the counts.
        QTcpSocket* refused = socket.release();
        refused->setParent(this);
        connect(refused, &QAbstractSocket::disconnected, refused, &QObject::deleteLater);
        const HttpResponse busy = errorResponse(ApiError::serviceBusy());
        if (m_refused)
            m_refused(busy, address);
        // A TLS client could not read a plain 503 before its handshake, so it is cut off instead.
        if (m_tls)
            refused->abort();
        else
            HttpConnection::refuse(refused, busy);
        // An already closed socket will not emit disconnected again, so it is deleted here.
        if (refused->state() == QAbstractSocket::UnconnectedState)
            refused->deleteLater();
        return;
    }

    ++m_open;
    // The connection is counted before it exists, so the decrement in the finished handler always
    // has a matching increment.
    ++m_perAddress[address];
    if (m_tls)
        static_cast<QSslSocket*>(socket.get())->startServerEncryption();
    auto* connection =
        new HttpConnection(socket.release(), m_limits, m_dispatch, m_bodyLimit, m_refused, this);
    connect(connection, &HttpConnection::finished, this, [this, address] {
        --m_open;
        // Entries that reach zero are removed, so the hash holds only addresses with open
        // connections.
        if (--m_perAddress[address] <= 0)
            m_perAddress.remove(address);
        if (m_finishing && m_open == 0)
            emit allClosed();
    });
}

// close() comes first so no new connection arrives while finishing; with none open, allClosed is
// emitted before this returns.
void HttpListener::finishAndClose() {
    close();
    m_finishing = true;
    if (m_open == 0) {
        emit allClosed();
        return;
    }
    const QList<HttpConnection*> connections =
        findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    for (HttpConnection* connection : connections)
        connection->closeWhenIdle();
}

} // namespace tarvo::cloud
