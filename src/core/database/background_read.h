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
namespace background_read {

// Opens a read-only connection to `filePath` under a fresh name, runs `work` on it and closes it
// again; throws DatabaseError when the file cannot be opened.
void withReadConnection(const QString& filePath,
                        const std::function<void(const QSqlDatabase& db)>& work);
// The same with a connection that may write, with the program's durability (synchronous=FULL),
// for one bulk write (a restore) that would otherwise hold up the window. Its transaction
// excludes the window's writes until it ends; reads go on from the last commit.
void withWriteConnection(const QString& filePath,
                         const std::function<void(const QSqlDatabase& db)>& work);

namespace detail {
template <class T>
QFuture<T> start(const QString& filePath, std::function<T(const QSqlDatabase& db)> work,
                 bool writing) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, filePath, work = std::move(work), writing] {
        try {
            const auto deliver = [&](const QSqlDatabase& db) {
                if constexpr (std::is_void_v<T>)
                    work(db);
                else
                    promise->addResult(work(db));
            };
            if (writing)
                withWriteConnection(filePath, deliver);
            else
                withReadConnection(filePath, deliver);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
} // namespace detail

template <class T>
QFuture<T> run(const QString& filePath, std::function<T(const QSqlDatabase& db)> work) {
    return detail::start<T>(filePath, std::move(work), false);
}

template <class T>
QFuture<T> runWriting(const QString& filePath, std::function<T(const QSqlDatabase& db)> work) {
    return detail::start<T>(filePath, std::move(work), true);
}

} // namespace background_read
