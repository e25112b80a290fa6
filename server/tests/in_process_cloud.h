#pragma once

#include "http_test_client.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tarvo::cloud {
class Clock;
class CloudDatabase;
class CloudServer;
class PasswordHasher;
struct CloudServerSettings;
} // namespace tarvo::cloud

// The service inside the test process, for tests that pin its clock or reach its stores
// directly: a throw-away database (see cloud_test_database.h), the HTTP service on a free port of
// 127.0.0.1, the cheapest password hashing and a client pointed at it.
class InProcessCloud final {
public:
    explicit InProcessCloud(const tarvo::cloud::Clock& clock);
    InProcessCloud(const tarvo::cloud::Clock& clock,
                   const tarvo::cloud::CloudServerSettings& settings);
    ~InProcessCloud();

    InProcessCloud(const InProcessCloud&) = delete;
    InProcessCloud& operator=(const InProcessCloud&) = delete;

    // False when the service could not listen; errorString() says why.
    bool isListening() const { return m_port != 0; }
    QString errorString() const { return m_errorString; }
    quint16 port() const { return m_port; }

    tarvo::cloud::CloudServer& server() { return *m_server; }
    HttpTestClient& client() { return m_client; }
    // For what the service keeps but does not answer.
    tarvo::cloud::CloudDatabase& database() { return *m_database; }

    // Adds an account (password "rahasia") working for `store`, made when missing, and logs it
    // in: the bearer token, empty when that failed.
    QString addLoggedInUser(const QString& store, const QString& email);
    // The id of the store with this name, made when missing.
    qint64 storeId(const QString& store);

private:
    const tarvo::cloud::Clock& m_clock;
    QTemporaryDir m_dir;
    std::unique_ptr<tarvo::cloud::CloudDatabase> m_database;
    std::unique_ptr<tarvo::cloud::PasswordHasher> m_hasher;
    std::unique_ptr<tarvo::cloud::CloudServer> m_server;
    HttpTestClient m_client;
    quint16 m_port = 0;
    QString m_errorString;
};
