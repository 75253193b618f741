#pragma once
// Awaiting several requests that run at the same time. QCoro tasks start running when they are
// created, so the requests are already under way when whenAll is called; it waits until every one
// of them has finished (none is left running on a client the caller may close next) and then
// hands back all results in order, or rethrows the first failure in order.

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kestrin::backend {

template <typename T>
QCoro::Task<std::vector<T>> whenAll(std::vector<QCoro::Task<T>> tasks)
{
    std::vector<std::optional<T>> outcomes;
    outcomes.reserve(tasks.size());
    std::exception_ptr firstFailure;
    for (auto &task : tasks) {
        try {
            outcomes.emplace_back(co_await std::move(task));
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
            outcomes.emplace_back();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    std::vector<T> results;
    results.reserve(outcomes.size());
    for (auto &outcome : outcomes)
        results.push_back(std::move(*outcome));
    co_return results;
}

// The outcome of one load: its value, or what it threw (never both).
template <typename T>
struct SettledResult
{
    std::optional<T> value;
    std::exception_ptr error;
};

// Awaits the load and hands back its value or its failure; never throws, so several loads started
// together can be awaited one after another and inspected one by one.
template <typename T>
    requires(!std::is_void_v<T>)
QCoro::Task<SettledResult<T>> settleFuture(QCoro::Task<T> task)
{
    SettledResult<T> settled;
    try {
        settled.value.emplace(co_await std::move(task));
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

// A load without a value settles to an empty marker.
inline QCoro::Task<SettledResult<std::monostate>> settleFuture(QCoro::Task<> task)
{
    SettledResult<std::monostate> settled;
    try {
        co_await std::move(task);
        settled.value.emplace();
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

} // namespace kestrin::backend
