#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

class QTcpSocket;

// A TCP relay on 127.0.0.1 between the program and the cloud service that spoils the requests
// whose path contains a chosen text, to see the program recover from a bad line. Every other
// request passes untouched. One request per connection is relayed: the connection closes after
// its reply, so a fault never leaks into the next request.
class FaultProxy final : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        // Closes the connection as soon as the request has arrived; the service sees nothing.
        Drop,
        // Hands the request to the service but keeps its reply until `delay` has passed, then
        // closes without it: the service stored what came, the program never heard.
        LateReply,
        // Relays the first half of the service's reply, then closes.
        CutReply,
        // Answers 500 with an error body; the service sees nothing.
        ServerError,
        // Answers 200 with a body that is not JSON; the service sees nothing.
        MalformedJson,
        // Answers 200 with the body set by answerWith(); the service sees nothing.
        Canned,
    };
    Q_ENUM(Fault)

    explicit FaultProxy(const QUrl& upstream, QObject* parent = nullptr);
    ~FaultProxy() override;

    // Listens on a free loopback port; false when that fails.
    bool start();
    // "http://127.0.0.1:<port>".
    QUrl origin() const;

    // Spoils the requests whose target contains `pathPart` from now on, until set to None.
    void setFault(Fault fault, const QByteArray& pathPart = "/sync/");
    void setLateReplyDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void answerWith(const QByteArray& body) { m_canned = body; }
    // Requests that met a fault so far.
    int faulted() const { return m_faulted; }

    // Length of the first whole HTTP message (headers and a Content-Length body) in `buffer`,
    // or -1 while it is incomplete.
    static qsizetype messageLength(const QByteArray& buffer);

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray request;
        QByteArray reply;
        Fault fault = Fault::None;
        bool sent = false;
    };

    void onNewConnection();
    void onRequestData(QTcpSocket* client);
    void onReplyData(QTcpSocket* client);
    void forward(QTcpSocket* client);
    void answer(QTcpSocket* client, int status, const QByteArray& body);
    void finish(QTcpSocket* client);

    QTcpServer m_server;
    QUrl m_upstream;
    QHash<QTcpSocket*, Link> m_links;
    Fault m_fault = Fault::None;
    QByteArray m_pathPart;
    QByteArray m_canned;
    std::chrono::milliseconds m_delay{1000};
    int m_faulted = 0;
};
