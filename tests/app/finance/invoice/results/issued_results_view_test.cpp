// The issued-results list on the invoice fake: initial rows, what loads and what only changes the
// filters, the query it sends, paging limits, failures, and the row actions.
#include "app/finance/invoice/invoice_test_support.h"
#include "app/finance/invoice/results/issued_results_view.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace issued_results_view_test {

using namespace invoice_testing;
using namespace kestrin::finance;
using kestrin::ui::ClockOverride;

// Answers are registered and loads are counted under this one path, so the two can't drift apart.
const QString kPage = QStringLiteral("/invoice/results/page");

// Serials run from R0 upwards when from is left out. Each row totals 1000.20, which the summary
// check multiplies by the row count.
Json resultRows(int count, int from = 0)
{
    Json rows = Json::array();
    for (int i = from; i < from + count; ++i)
        rows.push_back(Json{{"invoiceReqSerialNo", "R" + std::to_string(i)}, {"resultStatus", "2"}, {"buyerName", "甲公司"},
                            {"noTaxAmount", "1000.10"}, {"taxAmount", "0.1"}, {"totalAmount", "1000.20"}, {"issueTime", "20260305"}});
    return rows;
}

// The total is independent of the rows sent, so ten rows can stand for a result of 25 and give
// three pages.
FakeResponse pageOf(const Json &rows, int total)
{
    return FakeResponse::json(Json{{"code", 0}, {"data", rows}, {"total", total}});
}

// Member order matters: the stack is declared after the clock and the backend, so it is destroyed
// before them and the view in it never outlives what it uses. The view pointer is null until
// open() runs, so waitIdle() must come after it.
struct ResultsFixture
{
    // Today is fixed at 17 March 2026, which makes the default date range 1 to 17 March whenever
    // the tests run.
    ClockOverride clock{QDateTime(QDate(2026, 3, 17), QTime(15, 0))};
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    kestrin::ui::PageStack stack;
    IssuedResultsView *view = nullptr;

    // Opening alone leads to the first load, so a test sets the backend's answer before calling
    // this.
    IssuedResultsView &open(QList<IssuedInvoiceResult> initial = {}, std::optional<qint64> total = {})
    {
        view = new IssuedResultsView(liveInvoiceRepository(server), std::move(initial), total);
        stack.setRootPage(view);
        stack.resize(1200, 900);
        stack.show();
        return *view;
    }

    // Returns at once when nothing is loading, so call it after the action that starts a load. A
    // timeout is recorded as a failure but does not stop the test.
    void waitIdle() const { EXPECT_TRUE(kestrin::testing::waitFor([&] { return !view->isLoading(); })); }
    // Searches only below the stack; the failure dialog and the snack bar are looked up from its
    // window instead. A widget of another type than T is not found, even under the right name.
    template <typename T = QWidget>
    T *find(const QString &key) const { return stack.findChild<T *>(key); }
    QList<FakeRequest> loads() const { return server.requestsTo(kPage); }
};

TEST(IssuedResultsView, InitialRowsShowAtOnceAndTheFirstLoadSendsTheDefaultFilters)
{
    ResultsFixture f;
    FakeResponse slow = pageOf(resultRows(3), 23);
    // The delay holds the first load open long enough to check the initial row and the progress
    // mark before the answer replaces them.
    slow.delayMs = 150;
    f.invoice.answer("GET", kPage, slow);
    IssuedInvoiceResult initial;
    initial.invoiceReqSerialNo = QStringLiteral("INIT-1");
    initial.resultStatus = QStringLiteral("2");
    auto &view = f.open({initial}, std::nullopt);
    EXPECT_EQ(view.total(), 1);  // none given: the number of initial rows
    EXPECT_NE(f.find(QStringLiteral("desktop-invoice-result-row-INIT-1")), nullptr);
    EXPECT_NE(f.find(QStringLiteral("desktop-invoice-result-progress")), nullptr);
    f.waitIdle();
    ASSERT_EQ(f.loads().size(), 1);
    const QUrlQuery query = f.loads()[0].query;
    EXPECT_EQ(query.queryItemValue("pageNumber"), "0");
    EXPECT_EQ(query.queryItemValue("pageSize"), "10");
    // Filters that are not set are left out of the query, not sent as empty values.
    EXPECT_FALSE(query.hasQueryItem("keyword"));
    EXPECT_FALSE(query.hasQueryItem("resultStatus"));
    EXPECT_FALSE(query.hasQueryItem("redFlushStatus"));
    // Dates travel as milliseconds since the epoch, taken at local midnight.
    EXPECT_EQ(query.queryItemValue("issueDateStart"), QString::number(QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toMSecsSinceEpoch()));
    // The end day goes as its own midnight.
    EXPECT_EQ(query.queryItemValue("issueDateEnd"), QString::number(QDateTime(QDate(2026, 3, 17), QTime(0, 0)).toMSecsSinceEpoch()));

    // The server's total of 23 has replaced the initial 1, and at 10 rows a page that makes three
    // pages.
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-invoice-result-pager-text"))->text(), "共 23 条 · 第 1 / 3 页");
    // The sum covers the loaded page only: 3 × 1000.20 = 3000.60, not the 23 rows of the whole
    // result.
    const auto summary = f.find(QStringLiteral("desktop-invoice-summary-价税合计"))->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(summary.begin(), summary.end(), [](QLabel *l) { return l->text() == QStringLiteral("3000.60"); }));
    kestrin::testing::saveScreenshot(&f.stack, QStringLiteral("invoice-issued-results"));
}

TEST(IssuedResultsView, FiltersChangeOnlyTheStateUntilSearchAndPagingStaysInRange)
{
    ResultsFixture f;
    f.invoice.answer("GET", kPage, pageOf(resultRows(10), 25));
    auto &view = f.open();
    f.waitIdle();
    // The combo box's object name ends in the chosen status, so it changes with the choice. Keep
    // this pointer, because a second search by the old name would find nothing.
    auto *status = f.find<QComboBox>(QStringLiteral("desktop-invoice-result-status-"));
    ASSERT_NE(status, nullptr);
    status->setCurrentIndex(3);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // itself.
    Q_EMIT status->activated(3);
    EXPECT_EQ(view.statusFilter(), "3");
    EXPECT_EQ(status->objectName(), "desktop-invoice-result-status-3");
    f.find<QLineEdit>(QStringLiteral("desktop-invoice-result-keyword"))->setText(QStringLiteral(" 2432 "));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (f.loads().size()) == (1); }));
    // One load is already in; the short wait gives a load wrongly started by the filter changes
    // time to show up.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(f.loads().size(), 1);

    auto *previous = f.find<QPushButton>(QStringLiteral("desktop-invoice-result-previous"));
    auto *next = f.find<QPushButton>(QStringLiteral("desktop-invoice-result-next"));
    EXPECT_FALSE(previous->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // The first click leads to page index 1 and this one is dropped. The click after the wait
    // reaches index 2, the last page for 25 rows.
    QTest::mouseClick(next, Qt::LeftButton);  // pressed again while loading: nothing
    f.waitIdle();
    QTest::mouseClick(next, Qt::LeftButton);
    f.waitIdle();
    EXPECT_EQ(view.pageIndex(), 2);
    EXPECT_FALSE(next->isEnabled());
    view.goToResultsPage(3);  // outside the pages: never loaded
    // The three loads are the opening one and page indexes 1 and 2; the refused page 3 adds none.
    ASSERT_EQ(f.loads().size(), 3);
    EXPECT_EQ(f.loads()[2].query.queryItemValue("pageNumber"), "2");
    // Paging sends the filters as they stand, so the status and the trimmed keyword reach the
    // server here without a search.
    EXPECT_EQ(f.loads()[2].query.queryItemValue("resultStatus"), "3");
    EXPECT_EQ(f.loads()[2].query.queryItemValue("keyword"), "2432");

    // "查询" starts again from the first page; "重置" clears the filters and loads page 1.
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-result-search")), Qt::LeftButton);
    f.waitIdle();
    EXPECT_EQ(f.loads().last().query.queryItemValue("pageNumber"), "0");
    // Moving off the first page again makes the reset's return to page 0 visible.
    QTest::mouseClick(next, Qt::LeftButton);
    f.waitIdle();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-result-reset")), Qt::LeftButton);
    f.waitIdle();
    const QUrlQuery reset = f.loads().last().query;
    EXPECT_EQ(reset.queryItemValue("pageNumber"), "0");
    EXPECT_FALSE(reset.hasQueryItem("resultStatus"));
    EXPECT_FALSE(reset.hasQueryItem("keyword"));
    EXPECT_EQ(view.statusFilter(), "");
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-invoice-result-start-date"))->text(), "2026-03-01");
}

// What a failure shows depends on whether rows are already there: without them an error card with
// a retry button, with them the old rows and total plus a line of error text.
TEST(IssuedResultsView, AFailedLoadKeepsTheRowsOrOffersARetry)
{
    ResultsFixture f;
    f.invoice.answer("GET", kPage, FakeResponse::envelope(nullptr, 500, QStringLiteral("结果服务异常")));
    auto &view = f.open();
    f.waitIdle();
    EXPECT_NE(f.find(QStringLiteral("invoice-error-card")), nullptr);
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-invoice-result-pager-text"))->text(), "共 0 条 · 第 1 / 1 页");
    // The good answer must be in place before the click, since the retry asks the same path again.
    f.invoice.answer("GET", kPage, pageOf(resultRows(2), 2));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-error-retry")), Qt::LeftButton);
    f.waitIdle();
    EXPECT_EQ(view.rows().size(), 2);

    f.invoice.answer("GET", kPage, FakeResponse::envelope(nullptr, 500, QStringLiteral("结果服务异常")));
    // Return in the keyword field starts a load just as the search button does, here one that
    // fails with two rows on show.
    QTest::keyClick(f.find<QLineEdit>(QStringLiteral("desktop-invoice-result-keyword")), Qt::Key_Return);
    f.waitIdle();
    EXPECT_EQ(view.rows().size(), 2);
    EXPECT_EQ(view.total(), 2);
    auto *line = f.find<QLabel>(QStringLiteral("desktop-invoice-result-error-line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "结果服务异常");
}

TEST(IssuedResultsView, RowActionsFollowTheStatus)
{
    ResultsFixture f;
    // One row for each outcome: status 3 opens the failure reason, 4 only shows a message, and 2
    // opens the delivery page.
    f.invoice.answer("GET", kPage, FakeResponse::json(invoiceJson(R"({"code":0,"total":3,"data":[
        {"invoiceReqSerialNo":"F1","resultStatus":"3","resultMsg":" 购买方税号有误 "},
        {"invoiceReqSerialNo":"W1","resultStatus":"4"},
        {"invoiceReqSerialNo":"S1","resultStatus":"2","electronicInvoiceNo":"2432","pdfUrl":"https://x/a.pdf",
         "ofdUrl":"https://x/a.ofd","xmlUrl":"https://x/a.xml"}]})")));
    f.open();
    f.waitIdle();
    auto *failed = f.find<QPushButton>(QStringLiteral("desktop-invoice-result-open-F1"));
    EXPECT_EQ(failed->text(), "查看原因");
    QTest::mouseClick(failed, Qt::LeftButton);
    QWidget *dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is set once the wait succeeds.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return (dialog = f.stack.window()->findChild<QWidget *>(QStringLiteral("desktop-invoice-result-failure-dialog"))) != nullptr; }));
    ASSERT_NE(dialog, nullptr);
    // The reason is shown without the blanks that surround it in the answer.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("desktop-invoice-failure-reason"))->text(), "购买方税号有误");
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-invoice-result-failure-ok")), Qt::LeftButton);

    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-result-open-W1")), Qt::LeftButton);
    // The text is looked up without waiting, so the click itself has to put up the snack bar.
    auto *snack = f.stack.window()->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), "处理中记录暂不支持查看发票。");
    // Still 0 after both clicks: neither the failed nor the pending row may push a page.
    EXPECT_EQ(f.stack.pushedCount(), 0);

    // Counted before the delivery page opens, so that a reload caused by opening it or by coming
    // back would show as a difference.
    const int loads = int(f.loads().size());
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("desktop-invoice-result-open-S1")), Qt::LeftButton);
    ASSERT_EQ(f.stack.pushedCount(), 1);
    EXPECT_EQ(f.stack.topPage()->objectName(), QStringLiteral("desktop-invoice-delivery-sub-page"));
    f.stack.pop();
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(f.loads().size(), loads);  // nothing reloads after the delivery page
}

}  // namespace issued_results_view_test
