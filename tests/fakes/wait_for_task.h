#pragma once
// Runs a QCoro task to its end in a nested event loop and hands back its result or rethrows its
// failure. (QCoro::waitFor never returns when the task throws: its loop is not told to quit.)

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kestrin::fakes {

namespace detail {

template<typename T>
struct TaskOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// A task's own result type may not be an exception pointer, so the failure travels wrapped.
struct Failure
{
    std::exception_ptr error;
};

inline QCoro::Task<Failure> captureFailure(QCoro::Task<> task)
{
    Failure failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}

} // namespace detail

template<typename T>
T waitForTask(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        if (const detail::Failure failure = QCoro::waitFor(detail::captureFailure(std::move(task))); failure.error)
            std::rethrow_exception(failure.error);
    } else {
        detail::TaskOutcome<T> outcome = QCoro::waitFor(detail::captureOutcome(std::move(task)));
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        return std::move(*outcome.value);
    }
}

} // namespace kestrin::fakes
