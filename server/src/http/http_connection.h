#pragma once

#include "http/http_limits.h"
#include "http/http_request.h"
#include "http/http_response.h"
#include "http/request_reader.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tarvo::cloud {

// One client connection: reads its requests one at a time within the limits, hands each to
// `dispatch` and writes the reply. Closes the connection when a deadline passes (headers,
// body, idle keep-alive), after a refusal of the request itself, and after a reply when the
// client asked for that ("Connection: close", HTTP/1.0 without keep-alive). Deletes itself
// and its socket once the connection is closed.
class HttpConnection final : public QObject {
    Q_OBJECT

public:
    using Dispatch = std::function<void(const HttpRequest&, ReplyCallback)>;
    // Told of each reply the connection gives by itself, without a handler: a request refused
    // for its size, its form or its time (400, 408, 411, 413, 431), or a busy service (503).
    using Refused = std::function<void(const HttpResponse&, const QHostAddress& client)>;

    // Takes ownership of `socket`, which is connected (and, for TLS, starting encryption).
    HttpConnection(QTcpSocket* socket, const HttpLimits& limits, Dispatch dispatch,
                   RequestReader::BodyLimit bodyLimit = {}, Refused refused = {},
                   QObject* parent = nullptr);

    // Closes the connection now when no request is under way, else right after its reply
    // (which then says "Connection: close"): for stopping the service without cutting off a
    // client in the middle of a request.
    void closeWhenIdle();

    // Writes `response` and closes; for refusing a connection before it is read.
    static void refuse(QTcpSocket* socket, const HttpResponse& response);

signals:
    void finished();

private:
    enum class Deadline { None, Idle, Header, Body };

    void readInput();
    void startDeadline(Deadline deadline);
    void onDeadline();
    void reply(const HttpResponse& response, bool keepAlive);
    void refuseRequest(const HttpResponse& response);
    void closeAfterWriting();

    QTcpSocket* m_socket;
    HttpLimits m_limits;
    Dispatch m_dispatch;
    Refused m_refused;
    RequestReader m_reader;
    QByteArray m_carry; // received bytes not yet taken by the reader
    QTimer m_deadline;
    Deadline m_deadlineKind = Deadline::None;
    bool m_busy = false; // a request is with its handler
    bool m_closing = false;
    bool m_closeWhenIdle = false;
    quint64 m_requestNumber = 0;
};

} // namespace tarvo::cloud
