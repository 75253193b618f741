#pragma once
// Waiting in the approval view tests: QtTest's QTRY_ macros only return from the test body on a
// timeout (GoogleTest never hears of it), so the views' tests wait through this and assert.

#include <QTest>

#include <functional>

namespace kestrin::approval::testing {

// Runs the event loop until the condition holds or the time is up; answers the condition.
[[nodiscard]] inline bool eventually(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    return kestrin::testing::waitFor(condition, timeoutMs);
}

}  // namespace kestrin::approval::testing
