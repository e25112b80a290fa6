#pragma once

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Runs a task to its end in the background and keeps what it gave, so a test can wait for it
// with QTRY_VERIFY(outcome->done) instead of nesting an event loop.
struct TaskOutcomeBase {
    bool done = false;
    std::exception_ptr error;

    // The exception if it is an E, else nothing.
    template <class E> std::optional<E> errorAs() const {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template <class T> struct TaskOutcome : TaskOutcomeBase { std::optional<T> value; };

template <> struct TaskOutcome<void> : TaskOutcomeBase {};

namespace detail {
template <class T>
QCoro::Task<void> runToOutcome(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace detail

template <class T> std::shared_ptr<TaskOutcome<T>> track(QCoro::Task<T>&& task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    detail::runToOutcome(std::move(task), outcome);
    return outcome;
}
