/*
 * Runs the service inside the test process. It makes a temporary folder, a database from
 * cloud_test_database, minimal password hashing, a server on a free localhost port and a client
 * aimed at it. The destructor tears these down in reverse order and releases the database.
 */
#include "in_process_cloud.h"

#include "cloud_test_database.h"

#include "auth/password_hasher.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

using namespace tarvo::cloud;

InProcessCloud::InProcessCloud(const Clock& clock) : InProcessCloud(clock, CloudServerSettings{}) {}

InProcessCloud::InProcessCloud(const Clock& clock, const CloudServerSettings& settings)
    : m_clock(clock) {
    // Nothing else is made here: m_port stays 0, so isListening() is false, and server() and
    // database() have nothing behind them.
    if (!m_dir.isValid()) {
        m_errorString = QStringLiteral("no temporary folder");
        return;
    }
    m_database = std::make_unique<CloudDatabase>(cloud_test_database::create(m_dir.path()));
    m_database->open();
    m_hasher = std::make_unique<PasswordHasher>(PasswordHasher::Strength::Minimal);
    m_server = std::make_unique<CloudServer>(*m_database, *m_hasher, m_clock, settings);
    // Port 0 asks for any free port; the port returned, 0 on failure, is what isListening()
    // checks.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    m_errorString = m_server->errorString();
    m_client.setOrigin(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)));
}

// The server goes before the database it uses.
InProcessCloud::~InProcessCloud() {
    m_server.reset();
    if (!m_database)
        return;
    // Read before the reset, since the object is gone afterwards; release comes last, once nothing
    // holds the schema.
    const QString location = m_database->location();
    m_database.reset();
    cloud_test_database::release(location);
}

qint64 InProcessCloud::storeId(const QString& store) {
    return m_server->accounts().ensureStore(store, m_clock.now());
}

QString InProcessCloud::addLoggedInUser(const QString& store, const QString& email) {
    const QString password = QStringLiteral("rahasia");
    UserRecord user;
    user.email = email;
    user.name = email.section(u'@', 0, 0);
    user.storeId = storeId(store);
    user.passwordHash = m_hasher->hash(password);
    // When insertion fails, no login is tried and the token is empty.
    if (!m_server->accounts().insertUser(user, m_clock.now()))
        return {};
    return m_client.loginToken(email, password);
}
