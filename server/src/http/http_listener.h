#pragma once

#include "http/http_connection.h"
#include "http/http_limits.h"

#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

#include <optional>

namespace tarvo::cloud {

// Accepts connections (plain, or TLS when given a configuration) and runs each as an
// HttpConnection, within the limits on open connections in total and per client address:
// past either, a connection gets a 503 reply (plain) or is dropped (TLS) at once.
class HttpListener final : public QTcpServer {
    Q_OBJECT

public:
    HttpListener(const HttpLimits& limits, std::optional<QSslConfiguration> tls,
                 HttpConnection::Dispatch dispatch, RequestReader::BodyLimit bodyLimit = {},
                 HttpConnection::Refused refused = {}, QObject* parent = nullptr);

    int openConnections() const { return m_open; }

    // Stops listening and asks every open connection to close once its request under way is
    // answered; allClosed() follows when none is left.
    void finishAndClose();

signals:
    void allClosed();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    HttpLimits m_limits;
    std::optional<QSslConfiguration> m_tls;
    HttpConnection::Dispatch m_dispatch;
    RequestReader::BodyLimit m_bodyLimit;
    HttpConnection::Refused m_refused;
    QHash<QHostAddress, int> m_perAddress;
    int m_open = 0;
    bool m_finishing = false;
};

} // namespace tarvo::cloud
