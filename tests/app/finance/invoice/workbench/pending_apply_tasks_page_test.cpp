// The pending page on the invoice fake: its first page of 20 "todo" tasks, the card's tax line, a
// failure with and without tasks, and the reload only after a form that issued.
#include "app/finance/invoice/invoice_test_support.h"
#include "app/finance/invoice/workbench/pending_apply_tasks_page.h"
#include "app/ui/controls/page_stack.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace pending_apply_tasks_page_test {

using namespace invoice_testing;
using namespace kestrin::finance;

// Serves both to count the page's requests and to override the fake's answer, so the two always
// concern the same call.
const QString kTasks = QStringLiteral("/biz/collaboration/invoice-apply/page");

TEST(PendingApplyTasksPage, LoadsTwentyTodoTasksAndReloadsOnlyAfterAnIssue)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    // The tax number has spaces around it to show that the card trims it, task 2 has none at all,
    // and task 3 is already done and must not be counted, which leaves a total of 2.
    invoice.applyTasks = invoiceJson(R"([{"id":1,"taskStatus":{"code":"TODO"},"sourceNo":"SO-1","buyerTaxNo":" 9131 "},
        {"id":2,"taskStatus":{"code":"TODO"},"sourceNo":"SO-2"},{"id":3,"taskStatus":{"code":"SUCCESS"},"sourceNo":"SO-3"}])");
    kestrin::ui::PageStack stack;
    // Opened with no tasks and a total of 0, so there is nothing to show yet and the loading card
    // has to appear.
    auto *page = new PendingApplyTasksPage(liveInvoiceRepository(server), {}, 0);
    stack.setRootPage(page);
    stack.resize(1000, 800);
    stack.show();
    EXPECT_NE(stack.findChild<QWidget *>(QStringLiteral("invoice-loading-card")), nullptr);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page->isLoading(); }));
    // Must hold before the lines below index the first request; it also shows that opening the
    // page loads once, not twice.
    ASSERT_EQ(server.requestsTo(kTasks).size(), 1);
    EXPECT_EQ(server.requestsTo(kTasks)[0].query.queryItemValue("pageSize"), "20");
    EXPECT_EQ(server.requestsTo(kTasks)[0].query.queryItemValue("businessStatus"), "todo");
    EXPECT_EQ(page->total(), 2);
    EXPECT_EQ(stack.findChild<QLabel *>(QStringLiteral("desktop-invoice-pending-total"))->text(), "待协同 2 条");
    auto *withTax = stack.findChild<QWidget *>(QStringLiteral("desktop-invoice-apply-task-1"));
    auto *withoutTax = stack.findChild<QWidget *>(QStringLiteral("desktop-invoice-apply-task-2"));
    ASSERT_NE(withTax, nullptr);
    ASSERT_NE(withoutTax, nullptr);
    ASSERT_NE(withTax->findChild<QLabel *>(QStringLiteral("desktop-invoice-apply-task-tax-line")), nullptr);
    // The missing mail address is shown as "-" because the tax number alone is enough for the
    // line. Task 2 has neither, so its card leaves the line out.
    EXPECT_EQ(withTax->findChild<QLabel *>(QStringLiteral("desktop-invoice-apply-task-tax-line"))->text(), "税号：9131    邮箱：- ");
    EXPECT_EQ(withoutTax->findChild<QLabel *>(QStringLiteral("desktop-invoice-apply-task-tax-line")), nullptr);

    // A failed reload keeps the tasks and shows no error card.
    invoice.answer("GET", kTasks, FakeResponse::envelope(nullptr, 500, QStringLiteral("协同服务异常")));
    waitForTask(page->loadPendingApplyTasks());
    EXPECT_EQ(page->tasks().size(), 2);
    EXPECT_EQ(stack.findChild<QWidget *>(QStringLiteral("invoice-error-card")), nullptr);
    // Without this the reload in the loop below would meet the same failure.
    invoice.clearAnswer("GET", kTasks);

    // An empty result stands for a form closed without issuing, true for one that issued. Only the
    // second may cost another request.
    for (const QVariant &result : {QVariant(), QVariant(true)}) {
        const qsizetype before = server.requestsTo(kTasks).size();
        QTest::mouseClick(stack.findChild<QWidget *>(QStringLiteral("desktop-invoice-apply-task-1")), Qt::LeftButton);
        ASSERT_EQ(stack.pushedCount(), 1);
        EXPECT_EQ(stack.topPage()->objectName(), QStringLiteral("invoice-issue-page"));
        stack.pop(nullptr, result);
        // An empty QVariant converts to false, so the count stays at before in the first round and
        // becomes before + 1 in the second.
        const qsizetype expected = before + (result.toBool() ? 1 : 0);
        // In the first round this holds at once, since nothing has to change. The pause and the
        // second comparison below are what catch an unwanted reload, or a second one after an
        // issue.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo(kTasks).size() == expected; }, 1000));
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(server.requestsTo(kTasks).size(), expected);
        // The reload has to finish before the test ends or the next round clicks a card.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page->isLoading(); }));
    }
}

// The counterpart of the failed reload above: with no tasks to keep, the error card takes the
// place of the list and shows the server's own message.
TEST(PendingApplyTasksPage, AFailureWithoutTasksOffersARetry)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    invoice.answer("GET", kTasks, FakeResponse::envelope(nullptr, 500, QStringLiteral("协同服务异常")));
    // Declared after the server and the fake, so the page is destroyed before what it loads from.
    PendingApplyTasksPage page(liveInvoiceRepository(server), {}, 0);
    page.show();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page.isLoading(); }));
    ASSERT_NE(page.findChild<QWidget *>(QStringLiteral("invoice-error-card")), nullptr);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("desktop-invoice-error-text"))->text(), "协同服务异常");
}

}  // namespace pending_apply_tasks_page_test
