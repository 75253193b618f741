// Waiting for a condition in a GoogleTest body. QtTest's QTRY_ macros end a timed-out wait with a
// bare return that GoogleTest never hears of, so a test using them passes whatever happens: they
// are taken away here (every test program's precompiled header includes this file), and tests
// wait through these instead, which fail the test when the time runs out.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <utility>

namespace kestrin::testing {

// A wait that must end true gets this many times the written figure before it fails: the figures
// are what a quiet machine needs, and a machine running every test program at once (or with two
// cores) can be several times slower. A passing wait returns as soon as its condition holds, so
// the slack costs nothing; waits that are meant to run out (a dialog that must not open) keep
// their written figure through QTest::qWaitFor.
inline constexpr int kWaitSlack = 3;

template <typename Condition>
[[nodiscard]] bool waitFor(Condition &&condition, int ms = 5000)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), ms * kWaitSlack);
}

}  // namespace kestrin::testing

// Runs the event loop until expr holds; fails the test (and returns) when ms pass first.
#define EVENTUALLY_TRUE(expr, ms)                                                                   \
    ASSERT_TRUE(kestrin::testing::waitFor([&]() -> bool { return bool(expr); }, ms))                \
        << "still false after " << (ms) * kestrin::testing::kWaitSlack << " ms: " #expr

// Runs the event loop until actual equals expected; fails the test with both values when ms pass
// first.
#define EVENTUALLY_EQ(actual, expected, ms)                                                         \
    do {                                                                                            \
        (void)kestrin::testing::waitFor([&]() -> bool { return (actual) == (expected); }, ms);      \
        ASSERT_EQ(actual, expected) << "after " << (ms) * kestrin::testing::kWaitSlack << " ms";    \
    } while (false)

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_LOOP_IMPL
#undef QTRY_TIMEOUT_DEBUG_IMPL
#undef QTRY_IMPL
