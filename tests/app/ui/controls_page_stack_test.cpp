// A page taken away while its work goes on: the push waits until the work settles it, and ends
// without a result when the stack goes first.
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
