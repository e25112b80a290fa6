#pragma once

#include <QFuture>
#include <QPromise>
#include <QSqlDatabase>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// Long reads (a year of report figures, the dashboard's month) run on a pool thread through a
// read-only connection of their own, so the window keeps painting; WAL lets them read while the
// till writes. The result is awaited on the calling thread (co_await the future), where a failure
// is rethrown.
//
// Long writes (a sync pull of three months) may run the same way on a read-write connection:
// the window keeps painting, and a write on the program's own connection meanwhile waits for the
// pool's transaction to end (busy time-out) instead of failing.
namespace background_read {

enum class Access { ReadOnly, ReadWrite };

// Opens a connection to `filePath` under a fresh name, runs `work` on it and closes it again;
// throws DatabaseError when the file cannot be opened. A read-write connection has the program's
// durability (synchronous=FULL); its transaction excludes the window's writes until it ends,
// while reads go on from the last commit.
void withConnection(const QString& filePath,
                    const std::function<void(const QSqlDatabase& db)>& work,
                    Access access = Access::ReadOnly);

template <class T>
QFuture<T> run(const QString& filePath, std::function<T(const QSqlDatabase& db)> work,
               Access access = Access::ReadOnly) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, filePath, work = std::move(work), access] {
        try {
            withConnection(
                filePath,
                [&](const QSqlDatabase& db) {
                    if constexpr (std::is_void_v<T>)
                        work(db);
                    else
                        promise->addResult(work(db));
                },
                access);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace background_read
