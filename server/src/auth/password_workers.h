#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace tarvo::cloud {

class PasswordHasher;

// Password checks (Argon2id, tens of milliseconds and 64 MiB each) run here, on a few worker
// threads, never on the service's event loop: other requests are answered while logins wait.
// At most `threads` checks run at once; the others queue (their number is bounded by the open
// connections, each of which has at most one request under way).
class PasswordWorkers final {
public:
    PasswordWorkers(const PasswordHasher& hasher, int threads);
    // Drops the checks that have not started and waits for the running ones.
    ~PasswordWorkers();

    PasswordWorkers(const PasswordWorkers&) = delete;
    PasswordWorkers& operator=(const PasswordWorkers&) = delete;

    // Checks `password` against `storedHash` (no hash: the same work against a throw-away one,
    // false) and then calls `done` with the outcome on the thread of `context`. `context` must
    // outlive this object; `done` is not called once it is gone.
    void verify(std::optional<QString> storedHash, QString password, QObject* context,
                std::function<void(bool)> done);

private:
    const PasswordHasher& m_hasher;
    QThreadPool m_pool;
};

} // namespace tarvo::cloud
