// A page taken away while its work goes on: the push waits until the work settles it, and ends
// without a result when the stack goes first; closing every page lets such a page take itself away.
#include "app/ui/controls/page_stack.h"
#include "support/eventually.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace kestrin::ui;

namespace {

QCoro::Task<> awaitPush(PageStack &stack, QWidget *page, std::optional<QVariant> &result) { result = co_await stack.push(page); }

}  // namespace

TEST(PageStackSettleLater, ThePushWaitsForTheSettleAndEndsEmptyWhenTheStackGoesFirst)
{
    auto stack = std::make_unique<PageStack>();
    auto *root = new QWidget;
    stack->setRootPage(root);
    QPointer<QWidget> page = new QWidget;
    std::optional<QVariant> result;
    auto pushed = awaitPush(*stack, page, result);
    const auto settle = stack->popAndSettleLater(page);
    EXPECT_EQ(stack->topPage(), root);
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));  // the page itself goes
    EXPECT_FALSE(result.has_value());
    settle(QVariant(true));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 3000));
    EXPECT_EQ(*result, QVariant(true));
    settle(QVariant(false));  // once only

    // The stack goes before the work ends: the push ends without a result, a later settle does nothing.
    auto *second = new QWidget;
    std::optional<QVariant> secondResult;
    auto secondPush = awaitPush(*stack, second, secondResult);
    const auto late = stack->popAndSettleLater(second);
    stack.reset();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return secondResult.has_value(); }, 3000));
    EXPECT_FALSE(secondResult->isValid());
    late(QVariant(true));
}

namespace {

// What a page with work was asked, kept outside the page, which goes at once.
struct LateWork
{
    bool working = true;
    int asked = 0;
    std::function<void(const QVariant &)> settle;
};

// Keeps its work past the stack's closing of every page while it is working.
struct LateWorkPage : QWidget, PageWithLateWork
{
    explicit LateWorkPage(LateWork &work) : work(work) {}
    LateWork &work;
    void leaveKeepingWork() override
    {
        ++work.asked;
        if (work.working)
            work.settle = PageStack::of(this)->popAndSettleLater(this);
    }
};

}  // namespace

// Closing every page at once: a page whose work runs on takes itself away with its push waiting,
// the others close at once; a stack that goes asks it as well.
TEST(PageStackSettleLater, ClosingEveryPageLetsAPageWithWorkKeepItsPushWaiting)
{
    auto stack = std::make_unique<PageStack>();
    auto *root = new QWidget;
    stack->setRootPage(root);
    std::optional<QVariant> below, working, idle, above;
    auto belowPush = awaitPush(*stack, new QWidget, below);
    LateWork work;
    auto workingPush = awaitPush(*stack, new LateWorkPage(work), working);
    LateWork idleWork{false};
    auto idlePush = awaitPush(*stack, new LateWorkPage(idleWork), idle);
    auto abovePush = awaitPush(*stack, new QWidget, above);
    stack->popToRoot();
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_EQ(stack->topPage(), root);
    EXPECT_EQ(work.asked, 1);
    EXPECT_EQ(idleWork.asked, 1);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return below && idle && above; }, 3000));
    EXPECT_FALSE(below->isValid());
    EXPECT_FALSE(idle->isValid());
    EXPECT_FALSE(working.has_value());
    ASSERT_TRUE(work.settle);
    work.settle(QVariant(true));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return working.has_value(); }, 3000));
    EXPECT_EQ(*working, QVariant(true));

    LateWork lastWork;
    QPointer<LateWorkPage> last = new LateWorkPage(lastWork);
    std::optional<QVariant> lastResult;
    auto lastPush = awaitPush(*stack, last, lastResult);
    stack.reset();
    EXPECT_EQ(lastWork.asked, 1);
    EXPECT_TRUE(last.isNull());
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return lastResult.has_value(); }, 3000));
    EXPECT_FALSE(lastResult->isValid());
}
