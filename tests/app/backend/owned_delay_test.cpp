// A wait on a timer of its owner's: it ends when the time is up, or at once when the owner goes.
#include "app/backend/reply_stages.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

QCoro::Task<> recordDelay(QObject *owner, int ms, std::optional<bool> &outcome)
{
    outcome = co_await kestrin::backend::detail::delayWhileAlive(owner, ms);
}

TEST(DelayWhileAlive, EndsWhenTheTimeIsUpOrAtOnceWhenTheOwnerGoes)
{
    QObject owner;
    std::optional<bool> elapsed;
    recordDelay(&owner, 30, elapsed);
    QCoreApplication::processEvents();
    EXPECT_FALSE(elapsed.has_value());  // not at once: the time runs first
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return elapsed.has_value(); }, 2000));
    EXPECT_EQ(elapsed, std::optional<bool>(true));
    EXPECT_TRUE(owner.children().isEmpty());  // the timer goes once it has fired

    auto closing = std::make_unique<QObject>();
    std::optional<bool> cut;
    recordDelay(closing.get(), 60'000, cut);
    closing.reset();
    EXPECT_EQ(cut, std::optional<bool>(false));  // no event-loop turn needed

    std::optional<bool> noOwner;
    recordDelay(nullptr, 60'000, noOwner);
    EXPECT_EQ(noOwner, std::optional<bool>(false));
}

}  // namespace
