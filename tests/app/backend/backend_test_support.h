#pragma once
// Small helpers shared by the backend tests.

#include "app/backend/api_client.h"
#include "app/backend/api_exception.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace kestrin::backend::testing {

using kestrin::fakes::waitForTask;
using kestrin::testing::loopbackTimeouts;

// Runs the task to its end and returns the ApiException it failed with (none when it succeeded). A
// task that outlasts the wait ceiling fails the test at the caller's line.
template<typename T>
std::optional<ApiException> failureOf(QCoro::Task<T> task, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    try {
        kestrin::fakes::finishTask(std::move(task), kestrin::testing::kWaitCeilingMs, file, line);
    } catch (const ApiException &error) {
        return error;
    }
    return std::nullopt;
}

// Any failure of the task, as an exception pointer.
template<typename T>
std::exception_ptr exceptionOf(QCoro::Task<T> task, const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
    try {
        kestrin::fakes::finishTask(std::move(task), kestrin::testing::kWaitCeilingMs, file, line);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Clears the process-wide expiry handler when a test ends.
struct ExpiryHandlerScope
{
    explicit ExpiryHandlerScope(AuthExpiredHandler handler) { setAuthExpiredHandler(std::move(handler)); }
    ~ExpiryHandlerScope() { clearAuthExpiredHandler(); }
};

} // namespace kestrin::backend::testing
