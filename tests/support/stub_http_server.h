#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QTcpSocket;

// A scripted HTTP/1.1 peer on 127.0.0.1 for the replies a real service cannot be made to give
// on demand (a 500 body, no answer at all, a body that is not JSON). Every request is recorded
// with its headers and body; each path answers as set, unknown paths with 404.
class StubHttpServer final : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        Reply,      // status line, headers and the body, then close
        NeverReply, // keep the connection open and say nothing
        Close,      // close the connection without a reply
        Hold,       // keep the request until the test answers it with answer()
        Flood,      // a JSON body that goes on and on: setFlood()
    };

    struct Request {
        QByteArray method;
        QByteArray target;                     // path with query, as sent
        QByteArray path;                       // without the query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    explicit StubHttpServer(QObject* parent = nullptr);
    ~StubHttpServer() override;

    // Listens on a free loopback port; false when that fails.
    bool start();
    // "http://127.0.0.1:<port>".
    QUrl origin() const;

    // How `path` (for example "/api/v1/me") answers from now on, whatever the method.
    void setReply(const QByteArray& path, int status, const QByteArray& body,
                  Behaviour behaviour = Behaviour::Reply);
    void setBehaviour(const QByteArray& path, Behaviour behaviour);
    // `path` answers 200 with a body of `bytes` bytes (announced in Content-Length), or one that
    // never ends when `bytes` is 0. It is written as the peer reads, so the stub holds little.
    void setFlood(const QByteArray& path, qint64 bytes);

    const QList<Request>& requests() const { return m_requests; }
    int count(const QByteArray& path) const;
    Request last() const { return m_requests.isEmpty() ? Request{} : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }
    // Connections that have ended, whichever side closed them.
    int closedConnections() const { return m_closedConnections; }

    // Requests held back (Behaviour::Hold) and not answered yet, oldest first; answering one
    // leaves the others where they are, so replies can be made to arrive in any order.
    qsizetype pending() const { return m_held.size(); }
    const Request& pendingRequest(qsizetype index) const { return m_held.at(index).request; }
    void answer(qsizetype index, const QByteArray& body, int status = 200);

    // A loopback origin where nothing listens: connections to it are refused.
    static QUrl closedOrigin();

signals:
    void requestReceived();

private:
    struct Route {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Reply;
        qint64 floodBytes = 0;
    };
    void flood(QTcpSocket* socket, qint64 bytes);

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    struct Held {
        QTcpSocket* socket = nullptr;
        Request request;
    };

    void respond(QTcpSocket* socket, const Request& request);
    void reply(QTcpSocket* socket, int status, const QByteArray& body);

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    QList<Held> m_held;
    int m_closedConnections = 0;
};
