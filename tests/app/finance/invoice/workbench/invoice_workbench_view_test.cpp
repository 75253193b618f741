// The workbench screen on the invoice fake: layout by width, the skeleton and "刷新", figures and
// panel texts, the failure sheet, and the pages it opens with the reloads after them.
#include "app/finance/invoice/invoice_page_factories.h"
#include "app/finance/invoice/invoice_test_support.h"
#include "app/finance/invoice/query/invoice_query_page.h"
#include "app/finance/invoice/results/issued_results_view.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/invoice/workbench/invoice_workbench_rules.h"
#include "app/finance/invoice/workbench/workbench_panels.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace invoice_workbench_view_test {

using namespace invoice_testing;
using namespace kestrin::finance;
using kestrin::ui::ColumnGrid;
using kestrin::ui::PageStack;

// Several pages read this path, so a test that counts requests to it must know which page sent
// each one: the workbench load, the query page and the red-invoice page all add to the same
// number.
const QString kResultsPage = QStringLiteral("/invoice/results/page");

// Members are built in declaration order and destroyed in reverse. The server has to come first,
// because the invoice fake and the session store are built from it, and the stack with its pages
// goes before the three they talk to. workbench stays null until open().
struct ScreenFixture
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    std::shared_ptr<kestrin::backend::SessionStore> store = invoiceSession(server.baseUrl(), "tok-view");
    PageStack stack;
    InvoiceWorkbench *workbench = nullptr;

    // Everything is seeded before open(), so a test that wants other data for the first load must
    // set its answer between construction and open(). The bootstrap answer repeats the token the
    // session store was made with.
    ScreenFixture()
    {
        // One succeeded and one failed result, so both kinds of card are on the panel. BAD-1
        // carries no failure reason on purpose: the failure sheet then has to fall back to its
        // general text.
        invoice.issuedResults = invoiceJson(R"([
            {"invoiceReqSerialNo":"OK-1","resultStatus":"2","buyerName":"甲公司","totalAmount":"1130","issueTime":"20260305",
             "pdfUrl":"https://files.example.com/ok.pdf","ofdUrl":"https://files.example.com/ok.ofd",
             "xmlUrl":"https://files.example.com/ok.xml","electronicInvoiceNo":"2432001"},
            {"invoiceReqSerialNo":"BAD-1","resultStatus":"3","buyerName":"乙公司","totalAmount":"20","createTime":"2026-03-04 09:00:00"}])");
        invoice.applyTasks = invoiceJson(R"([{"id":11,"taskStatus":{"code":"TODO"},"sourceTypeLabel":"销售订单","sourceNo":"SO-1",
            "buyerName":"丙公司","applyAmount":"300"},{"id":12,"taskStatus":{"code":"TODO"},"sourceNo":"SO-2"}])");
        // The rows are empty while the total is 120, so the badge can only get its number from the
        // total. 120 is also above 99, which makes the badge read "99+".
        invoice.answer("GET", QStringLiteral("/invoice/accounts/page"), FakeResponse::json(invoiceJson(R"({"code":0,"data":[],"total":120})")));
        server.envelope("GET", QStringLiteral("/auth/bootstrap"), invoiceJson(R"({"token":"tok-view"})"));
    }

    // The width is that of the content inside the padding, not of the window. The page is placed,
    // sized and shown before start(), so the state before the first answer can be checked as soon
    // as this returns.
    InvoiceWorkbench &open(int width = 1000)
    {
        auto state = InvoiceWorkbenchState::create(store);
        state->repository()->invalidateIssuingStats();
        workbench = new InvoiceWorkbench(state);
        stack.setRootPage(workbench);
        // The padding on both sides is added back, so open(920) leaves exactly 920 for the grids
        // and panels. Without it the threshold cases would be off by twice the padding.
        stack.resize(width + 2 * kWorkbenchPadding, 900);
        stack.show();
        state->start();
        return *workbench;
    }

    // Needs open() first, since it reads through workbench. The list and the statistics load under
    // separate flags, and both must be clear before figures and cards can be compared.
    void waitLoaded() const
    {
        // A timeout here is recorded as a failure but does not stop the test, so the checks after
        // it still run.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state()->loadBusy() && !workbench->state()->statsBusy(); }));
        QApplication::processEvents();
    }

    // Searches by object name through the whole stack, including pages pushed on top of the
    // workbench. It gives null when nothing has that name or when the widget is not a T.
    template <typename T = QWidget>
    T *find(const QString &key) const { return stack.findChild<T *>(key); }

    // Counts from the start of the server and is never reset here, so tests take a number first
    // and compare later counts with it.
    int listRounds() const { return int(server.requestsTo(kResultsPage).size()); }
};

TEST(InvoiceWorkbenchView, TilesStatisticsAndPanelsFollowTheWidth)
{
    struct Case
    {
        int width;
        int tiles;
        int stats;
        bool sideBySide;
    };
    // The widths sit on both sides of two thresholds. From 919 to 920 the tiles go from 2 to 4 and
    // the panels move side by side; from 819 to 820 only the statistics change, from 2 to 4. Each
    // case gets a fresh fixture, so no layout is carried over from the width before.
    for (const Case c : {Case{919, 2, 4, false}, Case{920, 4, 4, true}, Case{819, 2, 2, false}, Case{820, 2, 4, false}}) {
        SCOPED_TRACE(c.width);
        ScreenFixture f;
        f.open(c.width);
        f.waitLoaded();
        // Proves that the layout really had the width under test, otherwise the column counts
        // below would say nothing about the threshold.
        EXPECT_EQ(f.workbench->width() - 2 * kWorkbenchPadding, c.width);
        EXPECT_EQ(f.find<ColumnGrid>(QStringLiteral("desktop-invoice-workbench-actions"))->columns(), c.tiles);
        EXPECT_EQ(f.find<ColumnGrid>(QStringLiteral("desktop-invoice-workbench-stats-grid"))->columns(), c.stats);
        auto *panels = f.find<WorkbenchPanelsRow>(QStringLiteral("desktop-invoice-workbench-panels"));
        ASSERT_NE(panels, nullptr);
        EXPECT_EQ(panels->sideBySide(), c.sideBySide);
        const QWidget *pending = f.find(QStringLiteral("desktop-invoice-pending-panel"));
        const QWidget *results = f.find(QStringLiteral("desktop-invoice-results-panel"));
        if (c.sideBySide) {
            EXPECT_EQ(pending->y(), results->y());
            EXPECT_LT(pending->x(), results->x());
            // The panels share the row 9 to 11, about 0.818. The tolerance of 0.01 absorbs the
            // rounding of widths to whole pixels.
            EXPECT_NEAR(double(pending->width()) / results->width(), 9.0 / 11.0, 0.01);
        } else {
            // Stacked panels keep the order, pending above results, and each takes the full width.
            EXPECT_LT(pending->y(), results->y());
            EXPECT_EQ(pending->width(), results->width());
        }
        if (c.width == 920)
            kestrin::testing::saveScreenshot(&f.stack, QStringLiteral("invoice-workbench-920"));
    }
}

TEST(InvoiceWorkbenchView, TheSkeletonShowsUntilTheFirstLoadAndRefreshIsDisabledMeanwhile)
{
    ScreenFixture f;
    FakeResponse slow = FakeResponse::json(invoiceJson(R"({"code":0,"data":[],"total":0})"));
    // The delay keeps the first load running long enough for the skeleton and the disabled button
    // to be seen before the answer comes.
    slow.delayMs = 200;
    f.invoice.answer("GET", kResultsPage, slow);
    f.open();
    // Checked without any wait: the skeleton has to be there as soon as the page has started.
    EXPECT_NE(f.find(QStringLiteral("desktop-invoice-workbench-loading-skeleton")), nullptr);
    auto *refresh = f.find<QPushButton>(QStringLiteral("desktop-invoice-workbench-refresh"));
    EXPECT_FALSE(refresh->isEnabled());
    kestrin::testing::saveScreenshot(&f.stack, QStringLiteral("invoice-workbench-skeleton"));
    f.waitLoaded();
    EXPECT_TRUE(refresh->isEnabled());
    // Polled instead of checked at once, so the test does not depend on the skeleton being gone at
    // the very moment the busy flags clear.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.find(QStringLiteral("desktop-invoice-workbench-loading-skeleton")) == nullptr; }));
    const auto empty = f.find(QStringLiteral("desktop-invoice-results-panel"))->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(empty.begin(), empty.end(), [](QLabel *l) { return l->text() == QStringLiteral("当前暂无开票结果"); }));

    // A refresh keeps the content on screen and leaves the button enabled.
    QTest::mouseClick(refresh, Qt::LeftButton);
    // The slow answer is still in force, so this second load is still running while the next two
    // checks look at the screen. Busy alone must not bring the skeleton back or disable the
    // button; only the first load does that.
    EXPECT_TRUE(f.workbench->state()->loadBusy());
    EXPECT_EQ(f.find(QStringLiteral("desktop-invoice-workbench-loading-skeleton")), nullptr);
    EXPECT_TRUE(refresh->isEnabled());
    f.waitLoaded();
}

TEST(InvoiceWorkbenchView, FiguresBadgeAndPanelTexts)
{
    ScreenFixture f;
    f.open();
    f.waitLoaded();
    // The fixture sets no statistics, so these figures are the defaults of the invoice fake. A
    // change of those defaults has to be followed here.
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-invoice-stat-value-0"))->text(), "1,000,000.00");
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-invoice-stat-value-1"))->text(), "12");
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-invoice-stat-value-3"))->text(), "0.00");
    // The badge's object name does not say which tile it belongs to, so the search starts from the
    // tile and not from the stack.
    auto *badge = f.find(QStringLiteral("desktop-finance-action-账号认证"))->findChild<QLabel *>(QStringLiteral("desktop-finance-action-badge"));
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), "99+");
    const auto pendingTitle = f.find(QStringLiteral("desktop-invoice-pending-panel"))->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(pendingTitle.begin(), pendingTitle.end(), [](QLabel *l) { return l->text() == QStringLiteral("待协同开票（2）"); }));
    EXPECT_NE(f.find(QStringLiteral("desktop-invoice-apply-task-11")), nullptr);
    EXPECT_NE(f.find(QStringLiteral("desktop-invoice-result-card-OK-1")), nullptr);

    // No account needs a login any more: the badge goes.
    f.invoice.answer("GET", QStringLiteral("/invoice/accounts/page"), FakeResponse::json(invoiceJson(R"({"code":0,"data":[],"total":0})")));
    // The badge pointer from above is used again after this refresh, so the tile must hide its
    // label rather than build a new one.
    waitForTask(f.workbench->state()->refreshInvoiceWorkbench());
    f.waitLoaded();
    EXPECT_FALSE(badge->isVisible());
}

TEST(InvoiceWorkbenchView, AFailedRecentResultShowsItsReasonAndASucceededOneOpensTheDeliveryPage)
{
    ScreenFixture f;
    f.open();
    f.waitLoaded();
    QTest::mouseClick(f.find(QStringLiteral("desktop-invoice-result-card-BAD-1")), Qt::LeftButton);
    QWidget *sheet = nullptr;
    // The lambda stores what it finds in sheet, so the pointer is ready once the wait ends. The
    // search starts at the top-level window, so it does not matter where in that window the sheet
    // is attached.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return (sheet = f.stack.window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-failure-sheet"))) != nullptr; }));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("desktop-invoice-failure-reason"))->text(),
              QStringLiteral("暂未返回明确失败原因，请到 PC 端或后端日志进一步排查。"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("desktop-invoice-failure-serial"))->text(), "BAD-1");
    // The sheet lies over the workbench and is not a page of the stack, so closing it cannot
    // trigger the reload that follows a page.
    EXPECT_EQ(f.stack.pushedCount(), 0);
    const int rounds = f.listRounds();
    // The absence of a request cannot be waited for, so the test gives an unwanted reload 50 ms to
    // show up before it compares the counts.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(f.listRounds(), rounds);  // the sheet reloads nothing

    // The failure sheet has not been closed; the click is sent to the card widget itself.
    QTest::mouseClick(f.find(QStringLiteral("desktop-invoice-result-card-OK-1")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    EXPECT_EQ(f.stack.topPage()->objectName(), QStringLiteral("desktop-invoice-delivery-sub-page"));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-delivery-sub-page-back")), Qt::LeftButton);
    EXPECT_EQ(f.stack.pushedCount(), 0);
    // Returning from the delivery page reloads, unlike the sheet: the count must go up by one from
    // the number taken before the page was opened.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.listRounds() == rounds + 1; }));
}

TEST(InvoiceWorkbenchView, ViewAllOpensThePendingAndQueryPagesAndReloadsOnReturn)
{
    ScreenFixture f;
    f.open();
    f.waitLoaded();
    const int rounds = f.listRounds();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-pending-view-all")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    // Read straight after the push with no wait, so the total has to be handed over by the
    // workbench and cannot come from the page's own request.
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-invoice-pending-total"))->text(), "待协同 2 条");
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        // The page size of 20 picks out the pending page's own request from others to the same
        // path.
        return !requestsWhere(f.server, [](const FakeRequest &r) { return r.query.queryItemValue("pageSize") == "20" && r.path.endsWith("invoice-apply/page"); }).isEmpty();
    }));
    // Popped without a result, and the workbench still reloads: for this page the reload does not
    // depend on what was done there.
    f.stack.pop();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.listRounds() == rounds + 1; }));
    // The panel must hold its results again before the next page opens, because the query page is
    // given what the panel has at that moment.
    f.waitLoaded();

    // The query page starts with the panel's results and their number, then loads its first page.
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-results-view-all")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    auto *query = f.find<InvoiceQueryPage>(QStringLiteral("invoice-query-center"));
    ASSERT_NE(query, nullptr);
    // Both numbers are read before the query page's own request can be answered, so they show the
    // rows taken from the panel.
    EXPECT_EQ(query->issuedView()->rows().size(), 2);
    EXPECT_EQ(query->issuedView()->total(), 2);
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-query-sub-page-back")), Qt::LeftButton);
    // Counted from the start of the test: one reload after the pending page, one first load of the
    // query page and one reload on the return from it make three.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.listRounds() == rounds + 3; }));  // its own page + the reload
}

TEST(InvoiceWorkbenchView, RedInvoiceAndAccountsOpenTheirBuildersPagesOrAPlaceholder)
{
    ScreenFixture f;
    // The test replaces entries of invoicePageFactories(), which is shared beyond this test, so
    // this guard is in place before the first change and lives until the end of the body.
    ScopedInvoicePageFactories factories;
    f.open();
    f.waitLoaded();
    const int before = f.listRounds();
    QTest::mouseClick(f.find(QStringLiteral("desktop-finance-action-发票红冲")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    EXPECT_EQ(f.stack.topPage()->objectName(), QStringLiteral("desktop-red-invoice-page"));
    // The red-invoice page reads the issued invoices it may flush.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.listRounds() == before + 1; }));
    // Taken again after the red-invoice page has sent its own request, so that this request is not
    // mistaken for a reload of the workbench.
    const int rounds = f.listRounds();
    f.stack.pop(nullptr, QVariant());  // closed without a change: no reload
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(f.listRounds(), rounds);

    // A bare widget sends no requests, so after it is closed a higher count can only come from the
    // workbench.
    invoicePageFactories().sellerAccountsPage = [](InvoiceRepositoryPtr) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("test-accounts-page"));
        return page;
    };
    QTest::mouseClick(f.find(QStringLiteral("desktop-finance-action-账号认证")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    EXPECT_EQ(f.stack.topPage()->objectName(), QStringLiteral("test-accounts-page"));
    f.stack.pop();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.listRounds() == rounds + 1; }));  // always reloads

    // With no builder set, the tile must still open something: a placeholder page is pushed
    // instead of a call through an empty function.
    invoicePageFactories().redInvoicePage = nullptr;
    QTest::mouseClick(f.find(QStringLiteral("desktop-finance-action-发票红冲")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    EXPECT_EQ(f.stack.topPage()->objectName(), QStringLiteral("desktop-invoice-red-placeholder"));
    f.stack.pop(nullptr, QVariant());
}

}  // namespace invoice_workbench_view_test
