#pragma once

#include <QtGlobal>

#include <chrono>

namespace tarvo::cloud {

// What one client may cost the service. A connection buffers at most one request head and one
// body, so the memory held for clients stays below maxConnections * (maxHeadBytes +
// maxBodyBytes) plus a small socket buffer each, whatever the clients send.
struct HttpLimits {
    int maxConnections = 128;
    int maxConnectionsPerAddress = 32;
    qsizetype maxHeadBytes = 16 * 1024; // the request line and the header fields together
    int maxHeaderLines = 100;
    qsizetype maxBodyBytes = 1024 * 1024;
    // The body limit of the endpoints that take a till's batch of rows, for a caller with a
    // live session (everyone else stays at maxBodyBytes).
    qsizetype maxBulkBodyBytes = 16 * 1024 * 1024;
    // From the first byte of a request (or the opening of the connection) to the end of its
    // headers, from there to the end of its body, and between requests on a kept-alive
    // connection. Deadlines, not inactivity limits: a byte now and then does not extend them.
    std::chrono::milliseconds headerTimeout{std::chrono::seconds(10)};
    std::chrono::milliseconds bodyTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
};

} // namespace tarvo::cloud
