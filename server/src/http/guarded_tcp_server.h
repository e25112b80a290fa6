#pragma once

#include <QTcpServer>
#include <QTcpSocket>

namespace tarvo::cloud {

// Qt's HTTP server keeps a whole request in memory before any handler sees it, with no upper
// bound. This caps what one connection may buffer while its request is unanswered: past
// `limit` bytes the connection gets a 413 JSON reply and is closed, so a client announcing
// gigabytes cannot exhaust the service's memory. Handlers apply the real 1 MiB body limit with
// a proper reply; this limit is a backstop well above it.
void guardConnection(QTcpSocket* socket, qint64 limit);

// A listening server (QTcpServer or QSslServer) that guards each connection it hands out.
template <typename Base> class GuardedTcpServer final : public Base {
public:
    explicit GuardedTcpServer(qint64 limit) : m_limit(limit) {}

    QTcpSocket* nextPendingConnection() override {
        QTcpSocket* socket = Base::nextPendingConnection();
        // Connected before the HTTP server's own slots, so the guard sees data first.
        if (socket)
            guardConnection(socket, m_limit);
        return socket;
    }

private:
    qint64 m_limit;
};

} // namespace tarvo::cloud
