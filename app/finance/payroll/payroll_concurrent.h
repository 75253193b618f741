// Two payroll requests of different types that run at the same time.
#pragma once

#include <QCoroTask>

#include <exception>
#include <utility>

namespace kestrin::finance {

// Both tasks are already running; both are awaited (none is left running), then the first
// failure in order is thrown.
template <typename A, typename B>
QCoro::Task<std::pair<A, B>> bothOfPayroll(QCoro::Task<A> first, QCoro::Task<B> second)
{
    std::pair<A, B> results;
    std::exception_ptr failure;
    try {
        results.first = co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        results.second = co_await std::move(second);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return results;
}

}  // namespace kestrin::finance
