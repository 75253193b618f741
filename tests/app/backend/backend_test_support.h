#pragma once
// Small helpers shared by the backend tests.

#include "app/backend/api_client.h"
#include "app/backend/api_exception.h"
#include "fakes/wait_for_task.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace kestrin::backend::testing {

using kestrin::fakes::waitForTask;

// Limits short enough for tests; the retry wait keeps its shape at a smaller unit.
inline ApiTimeouts quickTimeouts()
{
    ApiTimeouts timeouts;
    timeouts.connectMs = 1000;
    timeouts.headMs = 400;
    timeouts.bodyMs = 400;
    timeouts.uploadFileMs = 1000;
    timeouts.retryDelayUnitMs = 100;
    return timeouts;
}

// Runs the task to its end and returns the ApiException it failed with (none when it succeeded).
template<typename T>
std::optional<ApiException> failureOf(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::waitForTask(std::move(task));
    } catch (const ApiException &error) {
        return error;
    }
    return std::nullopt;
}

// Any failure of the task, as an exception pointer.
template<typename T>
std::exception_ptr exceptionOf(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::waitForTask(std::move(task));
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
