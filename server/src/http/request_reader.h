#pragma once

#include "http/http_limits.h"
#include "http/http_request.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace tarvo::cloud {

// Reads one HTTP/1.x request at a time from the bytes a connection receives, within the
// limits: the head is refused with 431 past maxHeadBytes or maxHeaderLines, a body announced
// above maxBodyBytes with 413, a malformed head with 400 and a chunked body with 411 (this
// service needs Content-Length). Never holds more than one head and one body.
class RequestReader final {
public:
    // A body announced above the limit is still read (and thrown away) up to this size, so a
    // well-behaved client that sends it gets to read its 413; beyond it the reply goes out at
    // once and the connection is closed.
    static constexpr qint64 maxDiscardedBytes = 8 * 1024 * 1024;

    enum class State {
        Idle,       // nothing of a request yet
        Head,       // reading the request line and header fields
        Body,       // reading the announced body
        Discarding, // reading an oversized body to throw it away; then Failed with 413
        Complete,   // a whole request: takeRequest()
        Failed,     // refused: failureStatus(); the connection answers and closes
    };

    // The body limit of one request, decided from its head; maxBodyBytes when not given.
    using BodyLimit = std::function<qsizetype(const HttpRequest& head)>;

    explicit RequestReader(const HttpLimits& limits, BodyLimit bodyLimit = {});

    // Takes bytes of the current request from the front of `data` and returns how many it
    // took. It stops at the end of a request, so the bytes of a following one stay with the
    // caller.
    qsizetype consume(QByteArrayView data);

    State state() const { return m_state; }
    int failureStatus() const { return m_failureStatus; }
    // The client sent "Expect: 100-continue" and waits for that before its body.
    bool wantsContinue() const { return m_wantsContinue; }
    // Whether the connection stays open after the reply (known once the head is read).
    bool keepAlive() const { return m_keepAlive; }

    // With state() Complete: the request. The reader is then ready for the next one.
    HttpRequest takeRequest();

private:
    qsizetype consumeHead(QByteArrayView data);
    void parseHead();
    void fail(int status);

    HttpLimits m_limits;
    BodyLimit m_bodyLimit;
    State m_state = State::Idle;
    QByteArray m_head;
    HttpRequest m_request;
    qint64 m_remaining = 0;
    int m_failureStatus = 0;
    bool m_wantsContinue = false;
    bool m_keepAlive = true;
};

} // namespace tarvo::cloud
