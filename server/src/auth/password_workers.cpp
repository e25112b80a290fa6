/*
 * Runs password checks on a thread pool of its own and reports each result on the thread of a
 * given QObject. verify takes a stored hash or none, runs the hasher's matching call on a worker,
 * then queues done(matches) to the context.
 */
#include "auth/password_workers.h"

#include "auth/password_hasher.h"

#include <QMetaObject>

namespace tarvo::cloud {

PasswordWorkers::PasswordWorkers(const PasswordHasher& hasher, int threads) : m_hasher(hasher) {
    m_pool.setMaxThreadCount(std::max(1, threads));
    m_pool.setObjectName(QStringLiteral("password-workers"));
}

PasswordWorkers::~PasswordWorkers() {
    // Unstarted tasks are dropped and running ones awaited, since each uses m_hasher through this.
    m_pool.clear();
    m_pool.waitForDone();
}

void PasswordWorkers::verify(std::optional<QString> storedHash, QString password, QObject* context,
                             std::function<void(bool)> done) {
    m_pool.start([this, storedHash = std::move(storedHash), password = std::move(password), context,
                  done = std::move(done)]() mutable {
        bool matches = false;
        // Without a hash the placeholder check runs and matches stays false.
        if (storedHash)
            matches = m_hasher.verify(*storedHash, password);
        else
            m_hasher.verifyWithoutAccount(password);
        // Posted to the context's thread; dropped by Qt if the context is deleted first.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), matches] { done(matches); }, Qt::QueuedConnection);
    });
}

} // namespace tarvo::cloud
