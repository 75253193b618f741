#pragma once
// Runs a QCoro task to its end in a nested event loop and hands back its result or rethrows its
// failure. (QCoro::waitFor has no limit, and never returns when the task throws: its loop is not
// told to quit.) A task still running at the tests' wait ceiling fails the test with the place of
// the wait and throws TaskTimedOut, so a hang ends with a word of what hung instead of at ctest's
// time-out.

#include "support/eventually.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestrin::fakes {

class TaskTimedOut : public std::runtime_error
{
public:
    TaskTimedOut(const std::string &where, int limitMs)
        : std::runtime_error("the task awaited at " + where + " did not finish within " + std::to_string(limitMs) +
                             " ms")
    {
    }
};

namespace detail {

template<typename T>
struct TaskSlot
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

// Owns the task until it ends, however late: the slot outlives a wait that gave up on it.
template<typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::shared_ptr<TaskSlot<T>> slot)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            slot->value.emplace();
        } else {
            slot->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        slot->error = std::current_exception();
    }
    slot->done = true;
    if (slot->loop)
        slot->loop->quit();
}

} // namespace detail

namespace detail {

template<typename T>
T runTaskToItsEnd(QCoro::Task<T> task, int limitMs, const char *file, int line)
{
    limitMs = std::max(limitMs, kestrin::testing::kWaitCeilingMs);
    auto slot = std::make_shared<detail::TaskSlot<T>>();
    QEventLoop loop;
    slot->loop = &loop;
    detail::settleInto<T>(std::move(task), slot);
    if (!slot->done) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(limitMs);
        loop.exec();
    }
    slot->loop = nullptr;
    if (!slot->done) {
        const TaskTimedOut timedOut(std::string(file) + ":" + std::to_string(line), limitMs);
        ADD_FAILURE_AT(file, line) << timedOut.what();
        throw timedOut;
    }
    if (slot->error)
        std::rethrow_exception(slot->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*slot->value);
}

} // namespace detail

// file and line default to the caller's, which name the wait in the failure. A limit written at the
// call is kept only where it is above the ceiling (see waitFor). A task's result (whether something
// happened, what came back) is never dropped unread: a set-up step whose result does not matter says
// so at the call.
template<typename T>
    requires(!std::is_void_v<T>)
[[nodiscard]] T waitForTask(QCoro::Task<T> task, int limitMs = kestrin::testing::kWaitCeilingMs,
                            const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    return detail::runTaskToItsEnd<T>(std::move(task), limitMs, file, line);
}

inline void waitForTask(QCoro::Task<> task, int limitMs = kestrin::testing::kWaitCeilingMs,
                        const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    detail::runTaskToItsEnd<void>(std::move(task), limitMs, file, line);
}

// Runs the task to its end and rethrows its failure as waitForTask does, for a task run for what it
// does (what it sends or stores) or for how it fails: what it returns when it succeeds is not looked
// at. Never for a task whose result says whether the thing under test worked: assert that instead.
template<typename T>
void finishTask(QCoro::Task<T> task, int limitMs = kestrin::testing::kWaitCeilingMs,
                          const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    detail::runTaskToItsEnd<T>(std::move(task), limitMs, file, line);
}

} // namespace kestrin::fakes
