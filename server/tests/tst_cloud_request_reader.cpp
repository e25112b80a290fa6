// The HTTP/1.x request reader on its own: what it accepts, what it refuses with which status,
// and that it never takes more than one request (or one head and one body) at a time.

#include "cloud_test_database.h"
#include "http/request_reader.h"

#include <QTest>

using namespace tarvo::cloud;
using State = RequestReader::State;

Q_DECLARE_METATYPE(RequestReader::State)

namespace {

// A complete request with no body and no Content-Length, so the head alone completes it.
const QByteArray getMe = QByteArrayLiteral("GET /api/v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

// fields are inserted before Content-Length, and each field must end in \r\n. The length is always
// the true size of body.
QByteArray post(const QByteArray& body, const QByteArray& fields = {}) {
    return "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Feeds `bytes` in pieces of `piece` bytes, as a network would deliver them.
qsizetype feed(RequestReader& reader, const QByteArray& bytes, qsizetype piece) {
    // consume returns how many bytes it took. A return of 0 means the reader wants no more, for
    // example because it is complete or has failed, and stopping then keeps the loop from
    // spinning. For example, 150 bytes in pieces of 64 are fed as 64, 64 and 22.
    qsizetype used = 0;
    while (used < bytes.size()) {
        const qsizetype taken = reader.consume(
            QByteArrayView(bytes).sliced(used).first(std::min(piece, bytes.size() - used)));
        used += taken;
        if (taken == 0)
            break;
    }
    // Callers compare this with the input size to tell whether every byte was taken.
    return used;
}

} // namespace

class TestCloudRequestReader final : public QObject {
    Q_OBJECT

private slots:
    void readsWholeRequests_data();
    void readsWholeRequests();
    void keepAliveFollowsTheClient_data();
    void keepAliveFollowsTheClient();
    void refusesWithStatus_data();
    void refusesWithStatus();
    void refusesNoiseAtItsFirstByte();
    void stopsAtTheEndOfARequest();
    void throwsAwayABodyJustOverTheLimit();
    void waitsForTheBodyWhenContinueIsExpected();
    void bodyLimitIsDecidedPerRequest_data();
    void bodyLimitIsDecidedPerRequest();
};

// Only method, path, body and the Authorization value are checked. The path comes back without its
// query string.
void TestCloudRequestReader::readsWholeRequests_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("GET") << getMe << QByteArray("GET") << "/api/v1/me" << QByteArray()
                         << QByteArray();
    QTest::newRow("POST with a body")
        << post(R"({"email":"a@b.c"})") << QByteArray("POST") << "/api/v1/login"
        << QByteArray(R"({"email":"a@b.c"})") << QByteArray();
    QTest::newRow("query string") << QByteArray("GET /api/v1/sync/pull?dari=1 HTTP/1.1\r\n"
                                                "Host: x\r\n\r\n")
                                  << QByteArray("GET") << "/api/v1/sync/pull" << QByteArray()
                                  << QByteArray();
    // Bare line feeds end lines as CRLF does. The value "  Bearer abc " is trimmed to "Bearer
    // abc".
    QTest::newRow("bare line feeds")
        << QByteArray("GET /api/v1/me HTTP/1.1\nHost: x\nAuthorization:  Bearer abc \n\n")
        << QByteArray("GET") << "/api/v1/me" << QByteArray() << QByteArray("Bearer abc");
    QTest::newRow("empty lines before it")
        << "\r\n\r\n" + getMe << QByteArray("GET") << "/api/v1/me" << QByteArray() << QByteArray();
    // Host is required only under HTTP/1.1, as the 400 row "HTTP/1.1 without Host" shows.
    QTest::newRow("HTTP/1.0 without Host")
        << QByteArray("GET /api/v1/me HTTP/1.0\r\n\r\n") << QByteArray("GET") << "/api/v1/me"
        << QByteArray() << QByteArray();
    // With default HttpLimits, 1 MiB is accepted and 1 MiB + 1 is refused with 413 in
    // throwsAwayABodyJustOverTheLimit.
    QTest::newRow("body of exactly 1 MiB")
        << post(QByteArray(1024 * 1024, ' ')) << QByteArray("POST") << "/api/v1/login"
        << QByteArray(1024 * 1024, ' ') << QByteArray();
}

void TestCloudRequestReader::readsWholeRequests() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, authorization);
    // All at once, and a byte at a time.
    for (const qsizetype piece : {bytes.size(), qsizetype(1)}) {
        RequestReader reader{HttpLimits{}};
        QCOMPARE(feed(reader, bytes, piece), bytes.size());
        QCOMPARE(reader.state(), State::Complete);
        const HttpRequest request = reader.takeRequest();
        QCOMPARE(request.methodName, method);
        QCOMPARE(request.path(), path);
        QCOMPARE(request.body, body);
        // The header is looked up in upper case, so names match without regard to case. An absent
        // header gives an empty value.
        QCOMPARE(request.header("AUTHORIZATION"), authorization);
        // takeRequest returns the reader to Idle, ready for the next request on the same
        // connection.
        QCOMPARE(reader.state(), State::Idle);
    }
}

// HTTP/1.1 keeps the connection unless a close token appears, in any case and anywhere in the
// list. HTTP/1.0 closes unless Keep-Alive is asked for.
void TestCloudRequestReader::keepAliveFollowsTheClient_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("HTTP/1.1") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true;
    QTest::newRow("HTTP/1.1, close")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << false;
    QTest::newRow("HTTP/1.1, close among options")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: Upgrade, CLOSE\r\n\r\n") << false;
    QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
    QTest::newRow("HTTP/1.0, keep-alive")
        << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << true;
}

void TestCloudRequestReader::keepAliveFollowsTheClient() {
    QFETCH(QByteArray, head);
    QFETCH(bool, keepAlive);
    RequestReader reader{HttpLimits{}};
    reader.consume(head);
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(reader.keepAlive(), keepAlive);
}

// Oversized heads get 431. An announced body over the limit gets 413, even when the number does
// not fit in 64 bits. Malformed framing gets 400, and chunked bodies get 411, so only a
// Content-Length body is read.
void TestCloudRequestReader::refusesWithStatus_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QByteArray hundredFields;
    // 100 extra fields plus Host make the 101 fields of the first row.
    for (int i = 0; i < 100; ++i)
        hundredFields += "X-" + QByteArray::number(i) + ": 1\r\n";
    QTest::newRow("101 header fields") << "GET / HTTP/1.1\r\nHost: x\r\n" + hundredFields + "\r\n"
                                       << 431;
    QTest::newRow("head over 16 KiB")
        << "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(16 * 1024, 'a') + "\r\n\r\n"
        << 431;
    // 40000 bytes with no blank line: the head is refused for its size without waiting for an end
    // that may never come.
    QTest::newRow("head without end")
        << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(40000, 'a') << 431;
    QTest::newRow("body over 1 MiB announced")
        << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 9000000\r\n\r\n") << 413;
    QTest::newRow("length of 10^12")
        << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n") << 413;
    QTest::newRow("length beyond 64 bits")
        << QByteArray(
               "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n")
        << 413;
    QTest::newRow("negative length")
        << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n") << 400;
    QTest::newRow("two different lengths")
        << QByteArray(
               "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}")
        << 400;
    QTest::newRow("chunked body")
        << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n") << 411;
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("two Host fields")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n") << 400;
    QTest::newRow("unknown version") << QByteArray("GET / HTTP/2.0\r\nHost: x\r\n\r\n") << 400;
    QTest::newRow("absolute target")
        << QByteArray("GET http://x/ HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
    QTest::newRow("space before the colon")
        << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
    QTest::newRow("folded field") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n 2\r\n\r\n")
                                  << 400;
    QTest::newRow("field without colon")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nno colon\r\n\r\n") << 400;
    QTest::newRow("control character in a value")
        << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\x01\r\n\r\n") << 400;
    QTest::newRow("method in lower case") << QByteArray("get / HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
    QTest::newRow("two spaces in the request line")
        << QByteArray("GET  / HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
}

// A single consume call with the whole input is enough to reach the failure. Every failure also
// turns keep-alive off.
void TestCloudRequestReader::refusesWithStatus() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    RequestReader reader{HttpLimits{}};
    reader.consume(bytes);
    QCOMPARE(reader.state(), State::Failed);
    QCOMPARE(reader.failureStatus(), status);
    QVERIFY(!reader.keepAlive());
}

void TestCloudRequestReader::refusesNoiseAtItsFirstByte() {
    // A TLS ClientHello starts with 0x16: no request line starts like that.
    RequestReader reader{HttpLimits{}};
    // The byte is counted as taken even though it fails the request.
    QCOMPARE(reader.consume(QByteArray::fromHex("16")), 1);
    QCOMPARE(reader.state(), State::Failed);
    QCOMPARE(reader.failureStatus(), 400);
    RequestReader longMethod{HttpLimits{}};
    // Seventeen letters with no space yet already fail, without waiting for the rest of the
    // request line.
    longMethod.consume(QByteArray(17, 'A'));
    QCOMPARE(longMethod.state(), State::Failed);
}

void TestCloudRequestReader::stopsAtTheEndOfARequest() {
    // Two pipelined requests: the reader takes the first and leaves the second.
    const QByteArray first = post("{}");
    RequestReader reader{HttpLimits{}};
    // Given two requests at once, consume takes only the first. The caller must keep the leftover
    // bytes and feed them again after takeRequest.
    QCOMPARE(reader.consume(first + getMe), first.size());
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(reader.takeRequest().body, QByteArray("{}"));
    QCOMPARE(reader.consume(getMe), getMe.size());
    QCOMPARE(reader.takeRequest().methodName, QByteArray("GET"));
}

void TestCloudRequestReader::throwsAwayABodyJustOverTheLimit() {
    // Read and dropped (nothing kept), then refused: the client gets to read its 413.
    const QByteArray body(1024 * 1024 + 1, ' ');
    RequestReader reader{HttpLimits{}};
    // All but the last body byte are fed in 64 KiB pieces. Every byte is taken, so nothing is left
    // unread on the connection, and the state is Discarding rather than Failed.
    QCOMPARE(feed(reader, post(body).chopped(1), 64 * 1024), post(body).size() - 1);
    QCOMPARE(reader.state(), State::Discarding);
    // The final byte completes the body, and only then does the reader fail with 413.
    QCOMPARE(reader.consume(" "), 1);
    QCOMPARE(reader.state(), State::Failed);
    QCOMPARE(reader.failureStatus(), 413);
}

// With Expect: 100-continue and an acceptable length, the reader stops in Body and reports
// wantsContinue. This lets the server invite the body first.
void TestCloudRequestReader::waitsForTheBodyWhenContinueIsExpected() {
    RequestReader reader{HttpLimits{}};
    reader.consume(QByteArray("POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                              "Content-Length: 2\r\n\r\n"));
    QCOMPARE(reader.state(), State::Body);
    QVERIFY(reader.wantsContinue());
    reader.consume("{}");
    QCOMPARE(reader.state(), State::Complete);

    // Too large: refused at once instead of inviting the body.
    RequestReader tooLarge{HttpLimits{}};
    // When Expect is sent, an oversized length fails at once with 413 rather than discarding,
    // because the body has not been sent yet.
    tooLarge.consume(QByteArray("POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                                "Content-Length: 2000000\r\n\r\n"));
    QCOMPARE(tooLarge.state(), State::Failed);
    QCOMPARE(tooLarge.failureStatus(), 413);
}

// The limit comes from the callback in the test: 300 for /large and 100 otherwise. Each row checks
// exactly the limit and one byte over it.
void TestCloudRequestReader::bodyLimitIsDecidedPerRequest_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("large path, at its limit") << QByteArray("/large") << qsizetype{300} << true;
    QTest::newRow("large path, over its limit") << QByteArray("/large") << qsizetype{301} << false;
    QTest::newRow("other path, at its limit") << QByteArray("/other") << qsizetype{100} << true;
    QTest::newRow("other path, over its limit") << QByteArray("/other") << qsizetype{101} << false;
}

void TestCloudRequestReader::bodyLimitIsDecidedPerRequest() {
    QFETCH(QByteArray, target);
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);
    HttpLimits limits;
    // This default is overridden by the callback. /large accepts 300 bytes, which is more than
    // this value.
    limits.maxBodyBytes = 100;
    // The limit is asked for with the head read, before any byte of the body.
    bool bodyBeforeLimit = false;
    // The callback sees the parsed head. bodyBeforeLimit records whether any body had already been
    // stored when the limit was asked for.
    RequestReader reader(limits, [&](const HttpRequest& head) {
        bodyBeforeLimit = bodyBeforeLimit || !head.body.isEmpty();
        return head.path() == QLatin1String("/large") ? qsizetype{300} : qsizetype{100};
    });
    // The Expect header makes an over-limit length fail on the head itself, so the refused rows
    // reach Failed without any body being sent.
    const QByteArray bytes = "POST " + target +
                             " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(size) +
                             "\r\nExpect: 100-continue\r\n\r\n";
    QCOMPARE(reader.consume(bytes), bytes.size());
    QVERIFY(!bodyBeforeLimit);
    if (!accepted) {
        QCOMPARE(reader.state(), State::Failed);
        QCOMPARE(reader.failureStatus(), 413);
        return;
    }
    QCOMPARE(reader.state(), State::Body);
    // The body is fed in 64-byte pieces. For example, 300 bytes arrive as four pieces of 64 and
    // one of 44.
    QCOMPARE(feed(reader, QByteArray(size, ' '), 64), size);
    QCOMPARE(reader.state(), State::Complete);
    QCOMPARE(reader.takeRequest().body.size(), size);
}

TARVO_CLOUD_TEST_MAIN(TestCloudRequestReader)
#include "tst_cloud_request_reader.moc"
