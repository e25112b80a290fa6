/*
 * Drives one client connection as a loop: readInput pulls socket bytes in chunks into m_carry,
 * feeds them to the RequestReader and hands each complete request to the dispatch callback, then
 * parses nothing more until reply() clears m_busy. One single-shot timer serves three deadlines,
 * and m_deadlineKind records which one is running as the reader moves from idle to head to body.
 * Refusals, timeouts and shutdown all end in closeAfterWriting(), which disconnects politely and
 * aborts after a five-second grace if the socket is still up.
 */
#include "http/http_connection.h"

#include "common/api_error.h"
#include "http/json_http.h"

namespace tarvo::cloud {

namespace {

// What is read from the socket at a time; also the socket's own receive buffer, so a client
// that sends faster than requests are handled waits in TCP instead of in our memory.
constexpr qint64 readChunkBytes = 16 * 1024;
// A closing connection whose client does not take the last reply is dropped after this.
constexpr int closeGraceMs = 5000;

// Any status not listed here, zero included, becomes a plain 400.
ApiError refusalFor(int status) {
    switch (status) {
    case 408:
        return ApiError::requestTimeout();
    case 411:
        return ApiError::lengthRequired();
    case 413:
        return ApiError::payloadTooLarge();
    case 431:
        return ApiError::headersTooLarge();
    default:
        return ApiError::badRequest();
    }
}

// The socket is the timer's context, so the abort does not run once the socket has been deleted.
void dropAfterGrace(QTcpSocket* socket) {
    QTimer::singleShot(closeGraceMs, socket, [socket] { socket->abort(); });
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, Dispatch dispatch,
                               RequestReader::BodyLimit bodyLimit, Refused refused, QObject* parent)
    : QObject(parent), m_socket(socket), m_limits(limits), m_dispatch(std::move(dispatch)),
      m_refused(std::move(refused)), m_reader(limits, std::move(bodyLimit)) {
    // Reparenting ties the socket's lifetime to this object, which deletes itself through
    // deleteLater on disconnect.
    m_socket->setParent(this);
    m_socket->setReadBufferSize(readChunkBytes);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onDeadline);
    connect(m_socket, &QIODevice::readyRead, this, &HttpConnection::readInput);
    // Emitting finished here lets the listener lower its open and per-address counts.
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        m_deadline.stop();
        emit finished();
        deleteLater();
    });
    // A new connection must bring its first request head (and its TLS handshake) in time.
    startDeadline(Deadline::Header);
    // Data that arrived before readyRead was connected would not signal again, so a queued read
    // picks it up.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::readInput);
}

// Passing false to serialize marks this reply as the last one on the connection.
void HttpConnection::refuse(QTcpSocket* socket, const HttpResponse& response) {
    socket->write(response.serialize(false));
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        dropAfterGrace(socket);
}

void HttpConnection::closeWhenIdle() {
    m_closeWhenIdle = true;
    // Any of these defers the close to reply(), which then drops keep-alive because
    // m_closeWhenIdle is set.
    const bool requestUnderWay = m_busy || m_reader.state() != RequestReader::State::Idle ||
                                 !m_carry.isEmpty() || m_socket->bytesAvailable() > 0;
    if (requestUnderWay || m_closing)
        return;
    m_closing = true;
    closeAfterWriting();
}

void HttpConnection::readInput() {
    // While a handler holds a request, pipelined bytes wait in m_carry or the socket.
    while (!m_busy && !m_closing) {
        if (m_carry.isEmpty()) {
            if (m_socket->bytesAvailable() <= 0)
                return;
            // m_carry is refilled only after the reader has taken all of it, so at most one chunk
            // is held outside the reader.
            m_carry = m_socket->read(readChunkBytes);
            if (m_carry.isEmpty())
                return;
        }
        const RequestReader::State before = m_reader.state();
        // The reader may take only part of the chunk, for example up to the end of one request;
        // the rest stays in m_carry for the next one.
        const qsizetype used = m_reader.consume(m_carry);
        m_carry.remove(0, used);
        const RequestReader::State now = m_reader.state();

        // The header deadline starts at a request's first byte and replaces the idle deadline.
        if (before == RequestReader::State::Idle && now != RequestReader::State::Idle)
            startDeadline(Deadline::Header);
        // The body deadline starts once, when the head ends; a request that goes from Idle
        // straight to Complete in one chunk never starts it.
        if ((before == RequestReader::State::Idle || before == RequestReader::State::Head) &&
            (now == RequestReader::State::Body || now == RequestReader::State::Discarding)) {
            startDeadline(Deadline::Body);
            if (now == RequestReader::State::Body && m_reader.wantsContinue())
                m_socket->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
        }

        // A refusal always closes the connection, because refuseRequest replies without
        // keep-alive.
        if (now == RequestReader::State::Failed) {
            refuseRequest(errorResponse(refusalFor(m_reader.failureStatus())));
            return;
        }
        if (now == RequestReader::State::Complete) {
            m_deadline.stop();
            m_deadlineKind = Deadline::None;
            const bool keepAlive = m_reader.keepAlive();
            HttpRequest request = m_reader.takeRequest();
            request.remoteAddress = m_socket->peerAddress();
            m_busy = true;
            // The QPointer, the request number and m_busy make the callback ignore a reply that
            // comes after the connection is gone, or one given a second time.
            const quint64 number = ++m_requestNumber;
            QPointer<HttpConnection> self(this);
            m_dispatch(request, [self, number, keepAlive](const HttpResponse& response) {
                if (self && self->m_busy && self->m_requestNumber == number)
                    self->reply(response, keepAlive);
            });
        }
    }
}

// Restarting the timer replaces any running deadline, so each limit counts from the start of its
// phase.
void HttpConnection::startDeadline(Deadline deadline) {
    m_deadlineKind = deadline;
    switch (deadline) {
    case Deadline::None:
        m_deadline.stop();
        return;
    case Deadline::Idle:
        m_deadline.start(m_limits.idleTimeout);
        return;
    case Deadline::Header:
        m_deadline.start(m_limits.headerTimeout);
        return;
    case Deadline::Body:
        m_deadline.start(m_limits.bodyTimeout);
        return;
    }
}

void HttpConnection::onDeadline() {
    // Half a request gets a 408; a connection with nothing under way is just closed.
    const bool requestUnderWay = m_reader.state() != RequestReader::State::Idle;
    if (m_deadlineKind == Deadline::Idle || !requestUnderWay) {
        m_closing = true;
        closeAfterWriting();
        return;
    }
    refuseRequest(errorResponse(ApiError::requestTimeout()));
}

// Once closing has begun, the reply is dropped unwritten.
void HttpConnection::reply(const HttpResponse& response, bool keepAlive) {
    m_busy = false;
    if (m_closing)
        return;
    // After closeWhenIdle this reply is the last one, sent with keep-alive off.
    keepAlive = keepAlive && !m_closeWhenIdle;
    m_socket->write(response.serialize(keepAlive));
    if (!keepAlive) {
        m_closing = true;
        closeAfterWriting();
        return;
    }
    // Leftover pipelined bytes mean a request has already begun, so the header deadline applies;
    // otherwise the idle one.
    startDeadline(m_carry.isEmpty() && m_socket->bytesAvailable() == 0 ? Deadline::Idle
                                                                       : Deadline::Header);
    // A request sent right behind the last one is already waiting.
    QTimer::singleShot(0, this, &HttpConnection::readInput);
}

// Like reply(), this stays silent once the connection is closing, so the refusal is neither logged
// nor written.
void HttpConnection::refuseRequest(const HttpResponse& response) {
    if (m_refused && !m_closing)
        m_refused(response, m_socket->peerAddress());
    reply(response, false);
}

// Clearing m_carry makes closeWhenIdle and readInput see no pending input.
void HttpConnection::closeAfterWriting() {
    m_deadline.stop();
    m_carry.clear();
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        dropAfterGrace(m_socket);
}

} // namespace tarvo::cloud
