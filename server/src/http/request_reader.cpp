/*
 * Reads HTTP/1.x requests incrementally. consume() drives a state machine from Idle through Head
 * and then Body or Discarding, ending in Complete or Failed, and it takes only the current
 * request's bytes. consumeHead() buffers the head and refuses bad method bytes early; once the
 * blank line arrives, parseHead() checks the request line and fields and sizes the body through
 * the BodyLimit callback. fail() records a status and drops partial state, and takeRequest() must
 * be called on Complete before the next request is read.
 */
#include "http/request_reader.h"

#include <limits>
#include <optional>

namespace tarvo::cloud {

namespace {

// A method name reaching 17 letters is refused with 400 as soon as that byte arrives.
constexpr qsizetype maxMethodLength = 16;

// Only uppercase ASCII letters count, so "get /" fails at its first byte.
bool isMethodChar(char c) {
    return c >= 'A' && c <= 'Z';
}

// RFC 9110 token characters, the only ones a field name may have.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// Only origin-form targets starting with '/' pass. Absolute URLs, "*" and any control, space or
// non-ASCII byte are refused.
bool isValidTarget(const QByteArray& target) {
    if (!target.startsWith('/'))
        return false;
    for (const char c : target) {
        if (isControl(c) || c == ' ' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// A Content-Length value: digits only. Anything above what fits is "too large" anyway.
std::optional<qint64> parseLength(const QByteArray& value) {
    if (value.isEmpty())
        return std::nullopt;
    qint64 length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Near the qint64 range the value is pinned at max/10, far above any body limit. Long
        // digit runs therefore end as 413 instead of overflowing, and the remaining bytes are
        // still checked to be digits.
        if (length > std::numeric_limits<qint64>::max() / 10 - 10)
            length = std::numeric_limits<qint64>::max() / 10;
        else
            length = length * 10 + (c - '0');
    }
    return length;
}

} // namespace

RequestReader::RequestReader(const HttpLimits& limits, BodyLimit bodyLimit)
    : m_limits(limits), m_bodyLimit(std::move(bodyLimit)) {}

qsizetype RequestReader::consume(QByteArrayView data) {
    qsizetype used = 0;
    while (used < data.size()) {
        const QByteArrayView rest = data.sliced(used);
        switch (m_state) {
        // Idle turns into Head without using the byte, so the loop runs again at the same
        // position.
        case State::Idle:
            // Empty lines before a request line are allowed and ignored.
            if (rest.front() == '\r' || rest.front() == '\n') {
                ++used;
                continue;
            }
            m_state = State::Head;
            break;
        case State::Head:
            used += consumeHead(rest);
            break;
        case State::Body: {
            // The take is capped at the body's remaining bytes, so a pipelined next request stays
            // with the caller.
            const qsizetype take = std::min<qint64>(m_remaining, rest.size());
            m_request.body.append(rest.first(take));
            m_remaining -= take;
            used += take;
            if (m_remaining == 0)
                m_state = State::Complete;
            break;
        }
        case State::Discarding: {
            const qsizetype take = std::min<qint64>(m_remaining, rest.size());
            m_remaining -= take;
            used += take;
            // The reader fails only after the oversized body is fully drained, so the 413 reply
            // follows the client's last byte.
            if (m_remaining == 0)
                fail(413);
            break;
        }
        case State::Complete:
        case State::Failed:
            // Nothing more is taken until takeRequest() resets the reader.
            return used;
        }
    }
    return used;
}

qsizetype RequestReader::consumeHead(QByteArrayView data) {
    const qsizetype before = m_head.size();
    // Never more than the limit (and the four bytes of a terminator) in memory.
    const qsizetype room = m_limits.maxHeadBytes + 4 - before;
    const QByteArrayView taken = data.first(std::min(room, data.size()));
    m_head.append(taken);

    // A request line starts with its method: binary noise or a TLS handshake on the plain
    // port is refused at its first bytes instead of waiting for a line end.
    const qsizetype space = m_head.indexOf(' ');
    const qsizetype methodEnd = space < 0 ? m_head.size() : space;
    // At most 17 bytes are checked. Any non-letter before the first space, or a 17th letter,
    // refuses the head.
    for (qsizetype i = 0; i < std::min(methodEnd, maxMethodLength + 1); ++i) {
        if (!isMethodChar(m_head.at(i)) || i == maxMethodLength) {
            fail(400);
            return taken.size();
        }
    }

    // The terminator may straddle chunks, so scanning restarts three bytes before the new data
    // rather than at the start.
    const qsizetype scanFrom = std::max<qsizetype>(0, before - 3);
    const qsizetype crlf = m_head.indexOf("\n\r\n", scanFrom);
    const qsizetype lf = m_head.indexOf("\n\n", scanFrom);
    qsizetype end = -1;
    // Both "\n\r\n" and a bare "\n\n" end a head. The earlier one wins, and end points just past
    // it.
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        end = crlf + 3;
    else if (lf >= 0)
        end = lf + 2;

    if (end < 0) {
        if (m_head.size() > m_limits.maxHeadBytes)
            fail(431);
        return taken.size();
    }
    // A head whose terminator falls within the spare bytes is still refused if it ends more than
    // two bytes past maxHeadBytes.
    if (end > m_limits.maxHeadBytes + 2) {
        fail(431);
        return taken.size();
    }
    // Bytes after the head belong to the body (or the next request): give them back.
    const qsizetype giveBack = m_head.size() - end;
    // Example: with 20 bytes held, taking 100 gives 120; if end is 80, giveBack is 40 and 60 is
    // returned, so consume() resumes at the body.
    m_head.truncate(end);
    parseHead();
    return taken.size() - giveBack;
}

void RequestReader::parseHead() {
    // Splitting on LF and dropping each trailing CR makes CRLF lines and bare LF lines read alike.
    QList<QByteArray> lines = m_head.split('\n');
    m_head.clear();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Trailing empty lines are the terminator. Once they are gone, the first line is the request
    // line and the rest are fields.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return fail(400);
    if (lines.size() - 1 > m_limits.maxHeaderLines)
        return fail(431);

    const QList<QByteArray> parts = lines.constFirst().split(' ');
    // A doubled space or a space inside the target gives more than three parts, which is a 400.
    if (parts.size() != 3)
        return fail(400);
    if (parts.at(0).isEmpty())
        return fail(400);
    m_request.methodName = parts.at(0);
    m_request.method = HttpRequest::methodFromName(m_request.methodName);
    m_request.target = parts.at(1);
    if (!isValidTarget(m_request.target))
        return fail(400);
    // In StrictMode QUrl marks the URL invalid on encoding errors instead of correcting them.
    m_request.url = QUrl::fromEncoded(m_request.target, QUrl::StrictMode);
    if (!m_request.url.isValid())
        return fail(400);
    if (parts.at(2) == "HTTP/1.1")
        m_request.minorVersion = 1;
    else if (parts.at(2) == "HTTP/1.0")
        m_request.minorVersion = 0;
    else
        return fail(400);

    int hosts = 0;
    std::optional<qint64> contentLength;
    bool close = false;
    bool keepAliveAsked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        // Continuation lines (obsolete folding) and empty lines inside the head are refused.
        if (line.isEmpty() || line.front() == ' ' || line.front() == '\t')
            return fail(400);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400);
        const QByteArray name = line.left(colon);
        for (const char c : name) {
            if (!isTokenChar(c))
                return fail(400);
        }
        // Surrounding whitespace is dropped. Tabs inside the value are kept, but any other control
        // byte refuses the head.
        const QByteArray value = line.sliced(colon + 1).trimmed();
        for (const char c : value) {
            if (isControl(c) && c != '\t')
                return fail(400);
        }
        m_request.headers.append({name, value});

        if (name.compare("host", Qt::CaseInsensitive) == 0) {
            ++hosts;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> length = parseLength(value);
            // A repeated Content-Length is accepted only when it is equal: "10" then "12" gives
            // 400.
            if (!length || (contentLength && *contentLength != *length))
                return fail(400);
            contentLength = length;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // Any Transfer-Encoding, chunked or not, is refused, since only Content-Length bodies
            // are read.
            return fail(411);
        } else if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& token : value.split(',')) {
                const QByteArray option = token.trimmed().toLower();
                close = close || option == "close";
                keepAliveAsked = keepAliveAsked || option == "keep-alive";
            }
        } else if (name.compare("expect", Qt::CaseInsensitive) == 0) {
            // Only the last Expect field counts, and only an exact 100-continue sets the flag.
            m_wantsContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
        }
    }
    // HTTP/1.1 requires exactly one Host field; HTTP/1.0 may leave it out.
    if (hosts > 1 || (m_request.minorVersion == 1 && hosts == 0))
        return fail(400);
    // HTTP/1.1 stays open unless "close" is listed, while HTTP/1.0 needs "keep-alive". For
    // example, "keep-alive, close" closes.
    m_keepAlive = !close && (m_request.minorVersion == 1 || keepAliveAsked);

    const qint64 length = contentLength.value_or(0);
    // The callback sees the parsed head, so the limit can vary by method or path.
    const qint64 maxBody = m_bodyLimit ? m_bodyLimit(m_request) : m_limits.maxBodyBytes;
    if (length > maxBody) {
        // A client waiting for 100-continue would send no body, so it is refused at once, as is
        // any body beyond maxDiscardedBytes.
        if (m_wantsContinue || length > maxDiscardedBytes)
            return fail(413);
        m_remaining = length;
        m_state = State::Discarding;
        return;
    }
    m_remaining = length;
    // With no Content-Length the body is empty, so the request completes with its head.
    if (length == 0) {
        m_state = State::Complete;
        return;
    }
    // Here length is at most maxBody, which bounds this allocation.
    m_request.body.reserve(length);
    m_state = State::Body;
}

// Dropping the head and the partial request means a failed reader holds no request data.
// Keep-alive goes off because the connection closes after the reply.
void RequestReader::fail(int status) {
    m_failureStatus = status;
    m_keepAlive = false;
    m_head.clear();
    m_request = {};
    m_state = State::Failed;
}

// Every per-request field goes back to its start value. Without this call the reader stays in
// Complete and consume() takes no bytes.
HttpRequest RequestReader::takeRequest() {
    HttpRequest request = std::move(m_request);
    m_request = {};
    m_head.clear();
    m_remaining = 0;
    m_wantsContinue = false;
    m_keepAlive = true;
    m_state = State::Idle;
    return request;
}

} // namespace tarvo::cloud
