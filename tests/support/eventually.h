// Waiting for a condition in a GoogleTest body. QtTest's QTRY_ macros end a timed-out wait with a
// bare return that GoogleTest never hears of, so a test using them passes whatever happens: they
// are taken away here (every test program's precompiled header includes this file), and tests
// wait through these instead, which fail the test when the time runs out.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Runs the event loop until expr holds; fails the test (and returns) when ms pass first.
#define EVENTUALLY_TRUE(expr, ms)                                                                  \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(expr); }, ms))                          \
        << "still false after " << (ms) << " ms: " #expr

// Runs the event loop until actual equals expected; fails the test with both values when ms pass
// first.
#define EVENTUALLY_EQ(actual, expected, ms)                                                        \
    do {                                                                                           \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, ms);              \
        ASSERT_EQ(actual, expected) << "after " << (ms) << " ms";                                  \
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
