#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTcpSocket>

#include <optional>

// One TCP connection to the service that sends exactly the bytes a test gives it: for what a
// well-behaved HTTP client never sends (slow, cut short, oversized, pipelined, hostile).
class RawHttpConnection final {
public:
    struct Reply {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(QByteArrayView name) const;
        QJsonObject json() const;
    };

    // Connects to 127.0.0.1:port, from `from` when given (another loopback address).
    explicit RawHttpConnection(quint16 port, const QHostAddress& from = {});

    bool waitForConnected(int timeoutMs = 10000);
    void send(const QByteArray& bytes);
    // The next whole reply; nothing when none arrived in time or the connection closed first.
    std::optional<Reply> nextReply(int timeoutMs = 15000);
    // True once the service has closed the connection (waits at most `timeoutMs`).
    bool waitForClosed(int timeoutMs = 20000);
    bool isOpen() const;
    QTcpSocket& socket() { return m_socket; }

    // "METHOD path HTTP/1.1" with a Host field, the given fields and, with a body,
    // Content-Length.
    static QByteArray request(const QByteArray& method, const QByteArray& path,
                              const QList<QByteArray>& fields = {}, const QByteArray& body = {},
                              const QByteArray& version = "HTTP/1.1");

private:
    std::optional<Reply> takeReply();

    QTcpSocket m_socket;
    QByteArray m_received;
};
