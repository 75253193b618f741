// Waiting for a condition in a GoogleTest body. QtTest's QTRY_ macros end a timed-out wait with a
// bare return that GoogleTest never hears of, so a test using them passes whatever happens: they
// are taken away here (every test program's precompiled header includes this file), and tests
// wait through these instead, which fail the test when the time runs out.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

#include <utility>

namespace kestrin::testing {

// The one ceiling of every wait that must come true. A passing wait returns as soon as its condition
// holds, so the ceiling costs nothing; it is far above what a loopback answer, a shown widget or a
// finished job takes even when every core of the machine is busy with other work.
inline constexpr int kWaitCeilingMs = 20000;

// Runs the event loop until condition holds; false when the ceiling passes first. A figure written
// at the call (what a quiet machine needs) is kept only where it is above the ceiling.
template <typename Condition>
[[nodiscard]] bool waitFor(Condition &&condition, int ms = kWaitCeilingMs)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), ms > kWaitCeilingMs ? ms : kWaitCeilingMs);
}

// The overall cap of a wait that goes on while its work progresses (waitWhileProgressing): a
// multiple of the one ceiling, far above what the largest such wait takes on a busy machine, and
// under ctest's time-out of a test program, so a wait whose progress goes up and down forever fails
// with its name rather than at that time-out.
inline constexpr int kProgressingCeilingMs = 6 * kWaitCeilingMs;

// Runs the event loop until condition holds, for a wait whose work grows with a count (a hundred
// polls, thousands of rows): the ceiling holds for each step rather than for the whole, so a busy
// machine that keeps moving gets the time its steps take, while a wait whose progress stalls for the
// ceiling fails. progress() is a count that grows as the work goes on (requests answered, rows
// read); the wait fails too once it passes maxSteps or kProgressingCeilingMs passes, so work that
// never ends cannot hold the test.
template <typename Condition, typename Progress>
[[nodiscard]] bool waitWhileProgressing(Condition &&condition, Progress &&progress, long long maxSteps)
{
    QElapsedTimer overall;
    overall.start();
    long long seen = progress();
    for (;;) {
        const qint64 left = kProgressingCeilingMs - overall.elapsed();
        if (left <= 0)
            return condition();
        if (!QTest::qWaitFor([&]() -> bool { return condition() || progress() != seen; },
                             int(std::min<qint64>(kWaitCeilingMs, left))))
            return false;
        if (condition())
            return true;
        seen = progress();
        if (seen > maxSteps)
            return false;
    }
}

// Blocks until the shared thread pool's jobs (pictures decoded, cached files looked up) have ended;
// false when one still runs at the ceiling, so a job that never ends fails the test that started it.
[[nodiscard]] inline bool waitForThreadPool()
{
    return QThreadPool::globalInstance()->waitForDone(kWaitCeilingMs);
}

// Runs the event loop for ms so that what must NOT happen (a second request, a dialog that must not
// open, a timer that must not fire yet) has had its chance: the one kind of wait meant to run out.
// Never a stand-in for something that must come true; wait for that with waitFor.
inline void waitToRuleOut(int ms)
{
    QTest::qWait(ms);
}

// Runs the event loop until condition holds or ms pass, for a check that it stays false:
// EXPECT_FALSE(holdsWithin(...)). Like waitToRuleOut, a wait meant to run out.
template <typename Condition>
[[nodiscard]] bool holdsWithin(Condition &&condition, int ms)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), ms);
}

}  // namespace kestrin::testing

// Runs the event loop until expr holds; fails the test (and returns) when the ceiling passes first.
// ms is what a quiet machine needs (see waitFor).
#define EVENTUALLY_TRUE(expr, ms)                                                                   \
    ASSERT_TRUE(kestrin::testing::waitFor([&]() -> bool { return bool(expr); }, ms))                \
        << "still false after the wait's ceiling: " #expr

// Runs the event loop until actual equals expected; fails the test with both values when the
// ceiling passes first.
#define EVENTUALLY_EQ(actual, expected, ms)                                                         \
    do {                                                                                            \
        if (!kestrin::testing::waitFor([&]() -> bool { return (actual) == (expected); }, ms)) {     \
            ASSERT_EQ(actual, expected) << "after the wait's ceiling";                              \
        }                                                                                           \
    } while (false)

// Runs the event loop until expr holds while progress (a count that grows with the work) keeps
// moving; fails the test when progress stalls for the ceiling, or passes maxSteps or the overall cap
// (kProgressingCeilingMs) first.
#define EVENTUALLY_TRUE_WHILE_PROGRESSING(expr, progress, maxSteps)                                 \
    ASSERT_TRUE(kestrin::testing::waitWhileProgressing([&]() -> bool { return bool(expr); },         \
                                                       [&]() -> long long { return (progress); }, maxSteps)) \
        << "still false when the progress of " #progress " stalled for the wait's ceiling, passed " #maxSteps \
           " or ran past the overall cap: " #expr

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_LOOP_IMPL
#undef QTRY_TIMEOUT_DEBUG_IMPL
#undef QTRY_IMPL
