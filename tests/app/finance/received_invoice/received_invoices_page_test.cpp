// The received-invoices page through its real widgets on the invoice fake: the general and the
// small-scale subject, the states of the list, ticking and confirming a deduction, the table's
// widths, the synchronisation dialog, the log, the statistics dialog and the detail with a
// downloaded file in the preview.
#include "app/finance/received_invoice/views/deduction_statistics_dialog.h"
#include "app/finance/received_invoice/views/received_invoice_table.h"
#include "app/finance/received_invoice/views/received_invoice_sync_log_dialog.h"
#include "app/finance/received_invoice/views/received_invoice_table_layout.h"
#include "app/finance/received_invoice/views/received_invoices_page.h"
#include "app/ui/theme/theme.h"
#include "received_invoice_state_test_support.h"
#include "received_page_test_support.h"
#include "app/backend/files/local_file_locations.h"
#include "support/plain_text_checks.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace received_invoices_page_test {

using namespace received_testing;
using namespace kestrin::finance;

// Collects the text of the QLabel descendants of root at any depth, hidden ones included, but not
// of root itself. Callers use contains() on the resulting list, which compares whole strings:
// "9.60" must be the entire text of one label, not a part of a longer one. root is dereferenced at
// once, so a lookup that may come back null has to be asserted first.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Adds the snack recorder to the shared page fixture. As a member of the derived class it is built
// after the base constructor has applied the theme and sized the window, and it is destroyed
// before that window, so it covers the whole test body.
class ReceivedPage : public ReceivedPageFixture
{
protected:
    kestrin::testing::SnackRecorder snacks;
};

TEST_F(ReceivedPage, GeneralTaxpayerTicksAndConfirmsADeduction)
{
    ReceivedInvoicesPage *page = openPage();
    ASSERT_TRUE(waitShown("desktop-received-invoice-row-2"));
    EXPECT_EQ(findShown<QLabel>("desktop-received-invoice-taxpayer-type")->text(), "一般纳税人");
    // findShown compares the complete object name, so the trailing hyphen in the last key is part
    // of the name and not a prefix search.
    for (const char *key : {"received-invoice-sync", "received-invoice-certification-sync", "received-invoice-statistics",
                            "received-invoice-sync-logs", "desktop-received-deduction-"})
        EXPECT_TRUE(findShown(key)) << key;
    EXPECT_TRUE(labelTexts(findShown("desktop-invoice-summary-税额")).contains("9.60"));
    EXPECT_TRUE(labelTexts(findShown("desktop-invoice-summary-入库发票张数")).contains("3"));
    EXPECT_EQ(findShown<QLabel>("desktop-received-invoice-page-text")->text(), "共 3 条 · 第 1 / 1 页");
    EXPECT_FALSE(findShown<QPushButton>("desktop-received-invoice-previous")->isEnabled());
    EXPECT_FALSE(findShown<QPushButton>("desktop-received-invoice-next")->isEnabled());
    EXPECT_FALSE(findShown<QCheckBox>("desktop-received-invoice-select-1")->isEnabled());  // SELECTED
    EXPECT_FALSE(findShown("desktop-received-invoice-deduction"));

    QCheckBox *box = findShown<QCheckBox>("desktop-received-invoice-select-2");
    ASSERT_TRUE(box && box->isEnabled());
    // The click goes 8 pixels from the left edge at half height, where the indicator is. Without a
    // position QTest clicks the centre of the widget, which in a wide check box can lie outside
    // the area that reacts.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // The button was absent while nothing was ticked and carries the number of ticked rows once it
    // shows, so its appearance is waited for rather than looked up at once.
    auto *deduction = waitShown<QPushButton>("desktop-received-invoice-deduction");
    ASSERT_TRUE(deduction);
    EXPECT_EQ(deduction->text(), "勾选抵扣（1）");
    // The box is looked up again by name instead of going through the earlier pointer, so the
    // check also holds if the table replaced its row widgets after the tick.
    EXPECT_TRUE(waitShown<QCheckBox>("desktop-received-invoice-select-2")->isChecked());
    kestrin::testing::saveScreenshot(&window, "received-invoices-general");

    deduction->click();
    auto *confirm = waitShown<QPushButton>("desktop-received-invoice-selection-dialog-confirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(findShown<QLabel>("desktop-received-invoice-selection-dialog-text")->text(),
              "将勾选 1 张发票，有效税额合计 10.50 元。提交后将进入税局抵扣流程。");
    confirm->click();
    EVENTUALLY_EQ(received.requestsTo("/invoice/received/deduction/select").size(), 1, 5000);
    // Waiting for the request alone would end too early. The status refresh has to finish too, and
    // the disappearance of the button shows that the confirmed row is no longer ticked.
    EVENTUALLY_TRUE(!page->state()->refreshingDeduction() && !findShown("desktop-received-invoice-deduction"), 5000);
}

TEST_F(ReceivedPage, SmallScaleSubjectShowsNoDeductionControlsOrColumns)
{
    // The subject has to be switched before openPage, because that call already waits out the
    // first load of the subjects and of the list.
    useSmallScaleSubject();
    openPage();
    ASSERT_TRUE(waitShown("desktop-received-invoice-row-1"));
    EXPECT_EQ(findShown<QLabel>("desktop-received-invoice-taxpayer-type")->text(), "小规模纳税人");
    for (const char *key : {"received-invoice-certification-sync", "received-invoice-statistics", "desktop-received-deduction-",
                            "desktop-received-invoice-select-2"})
        EXPECT_FALSE(findShown(key)) << key;
    auto *table = findShown<ReceivedInvoiceTable>("desktop-received-invoice-table");
    ASSERT_TRUE(table);
    // The small-scale table has no tick column in front, which is also why the width test further
    // down finds the seller at index 1 here and at index 2 with deduction.
    EXPECT_EQ(table->columnWidths().size(), 9);
    kestrin::testing::saveScreenshot(&window, "received-invoices-small-scale");
}

TEST_F(ReceivedPage, EmptyErrorAndNoSubjectStates)
{
    received.invoices = Json::array();
    ReceivedInvoicesPage *page = openPage();
    EXPECT_TRUE(waitShown("desktop-received-invoice-empty"));
    EXPECT_TRUE(labelTexts(findShown("desktop-received-invoice-empty")).contains("当前没有符合条件的已取得发票"));

    // From here on the list request fails. The list on screen is empty, so the message takes the
    // place of the rows as a panel; with rows present the same failure shows as a line instead,
    // which the filter test checks.
    received.answer("GET", "/invoice/received/page", FakeResponse::envelope(nullptr, 500, "列表暂不可用"));
    findShown<QPushButton>("desktop-received-invoice-search")->click();
    QWidget *panel = waitShown("desktop-received-invoice-list-error-panel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(labelTexts(panel).contains("列表暂不可用"));
    // The page is a child of the fixture's window. Left alive, it would offer the same object
    // names as the next page, and findShown could return a widget of the old one.
    delete page;

    invoices.subjects = Json::array();
    openPage();
    QWidget *error = waitShown("desktop-received-invoice-error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(labelTexts(error).contains("当前企业空间尚未配置可用的发票主体"));
}

TEST_F(ReceivedPage, FiltersAreDisabledWhileLoadingAndTheCategoryResetsTheKind)
{
    ReceivedInvoicesPage *page = openPage();
    // The kind is set through the state, not the widget. The kind box carries category and kind in
    // its object name, so "desktop-received-kind--81" reads as no category with kind 81, and the
    // later "desktop-received-kind-ORDINARY-" as ORDINARY with no kind. Finding the second name is
    // what proves the reset.
    page->state()->setKindCode("81");
    auto *category = waitShown<QComboBox>("desktop-received-category-");
    ASSERT_TRUE(category);
    ASSERT_TRUE(waitShown<QComboBox>("desktop-received-kind--81"));
    category->setCurrentIndex(category->findData("ORDINARY"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to imitate that choice.
    Q_EMIT category->activated(category->currentIndex());
    auto *kind = waitShown<QComboBox>("desktop-received-kind-ORDINARY-");
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->itemText(0), "全部票种");
    EXPECT_EQ(kind->count(), 1 + 5);  // 82, 85, 11, 10, 04

    FakeResponse slow = FakeResponse::json(Json{{"code", 0}, {"data", receivedRows(3)}, {"total", 3}});
    // The delay keeps the request open long enough for the checks that follow the click to see the
    // loading state. They run without returning to the event loop, so the controls must be
    // disabled during the click itself.
    slow.delayMs = 300;
    received.answer("GET", "/invoice/received/page", slow);
    findShown<QPushButton>("desktop-received-invoice-search")->click();
    EXPECT_FALSE(kind->isEnabled());
    EXPECT_FALSE(findShown<QPushButton>("desktop-received-invoice-start-date")->isEnabled());
    EXPECT_TRUE(findShown("desktop-received-invoice-row-1"));  // rows stay under the thin progress bar
    EVENTUALLY_TRUE(kind->isEnabled(), 5000);
    // The category must reach the query of the latest request; a change of the combo box alone
    // would not satisfy this.
    EXPECT_TRUE(received.targets().last().contains("invoiceCategory=ORDINARY"));

    // The same failure as in the test of the empty list, but now three rows are loaded: they stay,
    // and the error appears as a single line with no panel.
    received.answer("GET", "/invoice/received/page", FakeResponse::envelope(nullptr, 500, "列表暂不可用"));
    findShown<QPushButton>("desktop-received-invoice-search")->click();
    auto *redLine = waitShown<QLabel>("desktop-received-invoice-list-error");
    ASSERT_TRUE(redLine);  // under the rows that stay
    EXPECT_EQ(redLine->text(), "列表暂不可用");
    EXPECT_TRUE(findShown("desktop-received-invoice-row-1"));
    EXPECT_FALSE(findShown("desktop-received-invoice-list-error-panel"));
}

// Checks the pure width calculation without a widget. Below the compact total the widths stay
// compact, between compact and full they grow in proportion, and beyond the full total the seller
// column gets 40 % and the number column 35 % of the surplus.
TEST(ReceivedInvoiceTableWidths, StretchBetweenCompactAndFullThenShareTheExtra)
{
    struct Case { double offered; bool deduction; double total; double seller; double number; };
    // Two pixels of the offered width are not handed out. With deduction the range runs from 1320
    // to 1476, so 1477 leaves 1475, which is 155 of 156 steps: the seller column gets 160 + 50 *
    // 155 / 156, about 209.68. At 1578 there are 1576, 100 beyond full, giving 210 + 40 = 250 and
    // 190 + 35 = 225. Without deduction the range is 1068 to 1208.
    const Case cases[] = {
        {1000, true, 1320, 160, 170},      // narrower than compact: compact, scrolls
        {1321, true, 1320, 160, 170},
        {1322, true, 1320, 160, 170},
        {1477, true, 1475, 160 + 50 * 155.0 / 156, 170 + 20 * 155.0 / 156},
        {1478, true, 1476, 210, 190},
        {1578, true, 1576, 250, 225},      // 100 beyond: 40 % and 35 %
        {1069, false, 1068, 160, 170},
        {1210, false, 1208, 210, 190},
    };
    for (const Case &c : cases) {
        const QList<double> widths = receivedInvoiceColumnWidths(c.offered, c.deduction);
        double total = 0;
        for (double w : widths)
            total += w;
        // The deduction table has one more column ahead of the seller. The number column follows
        // four places later in both layouts, at index 6 or 5.
        const int seller = c.deduction ? 2 : 1;
        // The proportional case yields fractions such as 155 / 156, so the sum is compared with a
        // tolerance and not for equality.
        EXPECT_NEAR(total, c.total, 1e-9) << c.offered;
        EXPECT_NEAR(widths[seller], c.seller, 1e-9) << c.offered;
        EXPECT_NEAR(widths[seller + 4], c.number, 1e-9) << c.offered;
    }
}

// Checks that the widget applies the calculated widths: at 900 pixels it keeps the compact 1320
// and scrolls, and at 1578 it stretches to 1576 with 250 for the seller, the same figures as in
// the table of cases above.
TEST(ReceivedInvoiceTableWidths, TheTableScrollsBelowTheCompactWidth)
{
    kestrin::ui::applyTheme(*qApp);
    QList<ReceivedInvoice> rows{parseReceivedInvoice(Json{{"id", "1"}, {"sellerName", "很长的供应商名称有限公司"}})};
    ReceivedInvoiceTable table(rows, true, {}, {}, {}, {});
    table.resize(900, 200);
    table.show();
    // The show and resize events have to be handled before the widths and the scroll range are
    // read; the second resize below needs the same.
    QApplication::processEvents();
    EXPECT_EQ(table.contentWidth(), 1320);
    QScrollBar *bar = table.findChild<QScrollBar *>("desktop-received-invoice-horizontal-scrollbar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    table.resize(1578, 200);
    QApplication::processEvents();
    EXPECT_EQ(table.contentWidth(), 1576);
    EXPECT_EQ(table.columnWidths()[2], 250);
}

// Follows a collection from the dialog to the final message: the date under a change of mode, the
// exact request body, the busy button while the answer is pending, and the counts reported at the
// end.
TEST_F(ReceivedPage, SyncDialogSendsTheChosenMonth)
{
    openPage();
    findShown<QPushButton>("received-invoice-sync")->click();
    ASSERT_TRUE(waitShown("desktop-received-invoice-sync-dialog"));
    auto *date = findShown<QPushButton>("received-invoice-sync-date");
    EXPECT_EQ(date->text(), "2026-12-17");
    findShown<QPushButton>("received-invoice-sync-mode-MONTH")->click();
    EXPECT_EQ(date->text(), "2026-12");
    findShown<QPushButton>("received-invoice-sync-mode-DAY")->click();
    // Changing to month mode moves the date to the first of the month, so going back to day mode
    // gives 1 December and not the 17th the dialog opened with.
    EXPECT_EQ(date->text(), "2026-12-01");  // the month kept its first day
    findShown<QPushButton>("received-invoice-sync-mode-MONTH")->click();
    auto *taxpayer = findShown<QLineEdit>("received-invoice-sync-taxpayer");
    EXPECT_TRUE(taxpayer->isReadOnly());
    EXPECT_EQ(taxpayer->text(), kGeneralSubject);
    kestrin::testing::saveScreenshot(findShown("desktop-received-invoice-sync-dialog"), "received-invoice-sync-dialog");
    // The last two arguments are the counts that come back in the message below, 2 added and 1
    // updated. The delay of 300 ms keeps the button busy long enough for the label of the running
    // state to be observed.
    FakeResponse slow = FakeReceivedInvoiceBackend::syncReply("SUCCESS", "L1", "", 2, 1);
    slow.delayMs = 300;
    received.answer("POST", "/invoice/received/sync", slow);
    findShown<QPushButton>("received-invoice-sync-submit")->click();
    auto *sync = findShown<QPushButton>("received-invoice-sync");
    EVENTUALLY_EQ(sync->text(), "同步中", 5000);
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_TRUE(sync->findChild<QWidget *>("received-button-busy")->isVisible());
    EVENTUALLY_EQ(sync->text(), "同步税局", 5000);
    EXPECT_FALSE(sync->findChild<QWidget *>("received-button-busy")->isVisible());
    EXPECT_EQ(received.requestsTo("/invoice/received/sync").size(), 1);
    // The body is compared as a whole string, so the order of the fields and the explicit null for
    // the account are part of the expectation. The month travels as the milliseconds of midnight
    // on its first day.
    EXPECT_EQ(received.requestsTo("/invoice/received/sync").first().body,
              R"({"taxpayerNum":"91310000GEN00001","syncMode":"MONTH","account":null,"invoiceMonth":)"
                  + midnightMs(QDate(2026, 12, 1)).toUtf8() + "}");
    EVENTUALLY_TRUE(snacks.takeShown("同步完成：新增 2 条，更新 1 条"), 5000) << snacks.shownList().toStdString();
}

TEST_F(ReceivedPage, ACollectionWhoseAnswerWasLostHoldsTheSyncButtonUntilTheLogIsOpened)
{
    openPage();
    FakeResponse dropped;
    // The connection closes without a reply, so the client cannot tell whether the collection
    // began. That is why the button stays disabled with a text of its own instead of returning to
    // its normal state.
    dropped.closeWithoutResponse = true;
    received.answer("POST", "/invoice/received/sync", dropped);
    findShown<QPushButton>("received-invoice-sync")->click();
    ASSERT_TRUE(waitShown("desktop-received-invoice-sync-dialog"));
    findShown<QPushButton>("received-invoice-sync-submit")->click();
    auto *sync = findShown<QPushButton>("received-invoice-sync");
    EVENTUALLY_EQ(sync->text(), "结果未知，正在核对", 5000);
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_TRUE(snacks.takeShown("同步请求未收到答复，结果未知，正在核对。请打开“同步记录”查看是否已开始归集，查看前不能再次同步"))
        << snacks.shownList().toStdString();

    // 同步记录 reads the log, which shows whether the collection began: the button is offered again.
    findShown<QPushButton>("received-invoice-sync-logs")->click();
    EVENTUALLY_EQ(sync->text(), "同步税局", 5000);
    EXPECT_TRUE(sync->isEnabled());
    findShown<QPushButton>("received-invoice-sync-logs-close")->click();
    // Still one request: neither the lost answer nor opening the log sent the collection again.
    EXPECT_EQ(received.requestsTo("/invoice/received/sync").size(), 1);
}

TEST_F(ReceivedPage, SyncLogDialogPagesAndShowsItsStates)
{
    Json logs = Json::array();
    // 25 entries at ten to a page make three pages of 10, 10 and 5. The first entry has its status
    // in lower case and must still be shown as 成功, so the status is recognised regardless of case.
    for (int i = 0; i < 25; ++i)
        logs.push_back(Json{{"status", i == 0 ? "success" : "PARTIAL"}, {"syncMode", "MONTH"}, {"fromDate", "2026-12-01"},
                            {"toDate", "2026-12-31"}, {"fetchedCount", i}, {"endTime", "2026-12-17T09:00:00"}});
    received.syncLogs = logs;
    openPage();
    findShown<QPushButton>("received-invoice-sync-logs")->click();
    auto *pager = waitShown<QLabel>("received-invoice-sync-logs-pager");
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->text(), "共 25 条 · 第 1 / 3 页");
    auto *table = findShown<QTableWidget>("received-invoice-sync-logs-table");
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->item(0, 0)->text(), "2026-12-17");
    EXPECT_EQ(table->item(0, 1)->text(), "按月同步");
    EXPECT_EQ(table->item(0, 3)->text(), "2026-12-01 ~ 2026-12-31");
    EXPECT_EQ(findShown<QLabel>("received-invoice-sync-log-status-0")->text(), "成功");
    kestrin::testing::saveScreenshot(findShown("desktop-received-invoice-sync-log-dialog"), "received-invoice-sync-logs");
    auto *logView = findShown<ReceivedInvoiceSyncLogDialogContent>("desktop-received-invoice-sync-logs");
    findShown<QPushButton>("received-invoice-sync-logs-next")->click();
    // The second click comes before the answer for page 2. If it counted, the pager would already
    // read page 3, since its text follows the click and does not wait for the rows.
    findShown<QPushButton>("received-invoice-sync-logs-next")->click();  // ignored while loading
    EXPECT_EQ(pager->text(), "共 25 条 · 第 2 / 3 页");
    EVENTUALLY_TRUE(!logView->loading(), 5000);
    findShown<QPushButton>("received-invoice-sync-logs-next")->click();
    EVENTUALLY_TRUE(!logView->loading(), 5000);
    EXPECT_EQ(pager->text(), "共 25 条 · 第 3 / 3 页");
    EXPECT_FALSE(findShown<QPushButton>("received-invoice-sync-logs-next")->isEnabled());
    EXPECT_TRUE(findShown<QPushButton>("received-invoice-sync-logs-previous")->isEnabled());
    EXPECT_EQ(table->rowCount(), 5);
    // One request for each of the three pages; the ignored click sent none.
    EXPECT_EQ(received.requestsTo("/invoice/received/sync-log/page").size(), 3);

    received.syncLogs = Json::array();
    // The fake holds the total apart from the entries, so both are set for the empty log.
    received.syncLogTotal = 0;
    findShown<QPushButton>("received-invoice-sync-logs-close")->click();
    // The old dialog must be gone before the log is opened again, because the new one uses the
    // same object names and a lookup could otherwise hit the closing one.
    EVENTUALLY_TRUE(!findShown("desktop-received-invoice-sync-log-dialog"), 5000);
    findShown<QPushButton>("received-invoice-sync-logs")->click();
    auto *empty = waitShown<QLabel>("received-invoice-sync-logs-empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "暂无同步记录");
    findShown<QPushButton>("received-invoice-sync-logs-close")->click();
}

TEST(DeductionStatisticsRules, FigureColumnsAndDerivedValues)
{
    EXPECT_EQ(deductionFigureColumns(619), 2);
    EXPECT_EQ(deductionFigureColumns(620), 3);
    // The totals come from the entry whose fplx is 99, here written as a number and with its count
    // as a string. The result is therefore 4, neither the 9 of the other entry nor the sum of 13.
    const Json statistics = Json::parse(R"({"tjxx":[{"fplx":"01","dkfpfs":9},{"fplx":99,"dkfpfs":"4"}],"time":"2026-12-10"})");
    EXPECT_EQ(kestrin::backend::readJsonInt(kestrin::backend::jsonAt(deductionStatisticsTotals(statistics), "dkfpfs")), 4);
    EXPECT_EQ(deductionStatisticsTime(statistics), "2026-12-10");
    EXPECT_TRUE(hasDeductionStatistics(statistics));
    EXPECT_FALSE(hasDeductionStatistics(Json::object()));
    // An answer without a state counts as "0", the unconfirmed state.
    EXPECT_EQ(deductionConfirmState(Json::object()), "0");
}

// Opens the dialog once for each state of the answer and compares the status text and the buttons
// offered.
TEST_F(ReceivedPage, StatisticsButtonsFollowTheState)
{
    struct Case { const char *data; const char *status; bool apply; const char *applyText; bool applyEnabled; bool confirm; bool cancel; };
    // The state decides first: "1" leaves only the cancel button, and 2 shows the apply button
    // disabled while the bureau is computing. With no state the result is unconfirmed, and the
    // time in tjsj makes the difference: with it confirming is offered beside applying, without it
    // only applying. The state arrives once as a string and once as a number, and both must work.
    const Case cases[] = {
        {R"({"jgzt":"1","skssq":"202611"})", "已确认", false, "", false, false, true},
        {R"({"jgzt":2})", "统计中", true, "统计处理中", false, false, false},
        {R"({"tjsj":"2026-12-10 10:00"})", "未确认", true, "申请统计", true, true, false},
        {R"({})", "未确认", true, "申请统计", true, false, false},
    };
    openPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        // The answer is set before the dialog opens because opening it starts the load.
        received.answer("GET", "/invoice/received/deduction/statistics",
                        FakeReceivedInvoiceBackend::providerReply(true, "", Json::parse(c.data)));
        findShown<QPushButton>("received-invoice-statistics")->click();
        auto *content = waitShown<DeductionStatisticsDialogContent>("desktop-deduction-statistics");
        ASSERT_TRUE(content);
        EVENTUALLY_TRUE(!content->loading(), 5000);
        EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-确认状态")->text(), c.status);
        auto *apply = findShown<QPushButton>("deduction-statistics-apply");
        // findShown returns null for a hidden widget as well as for a missing one, so the
        // comparison with null means "not shown" in either case.
        EXPECT_EQ(apply != nullptr, c.apply);
        if (apply) {
            EXPECT_EQ(apply->text(), c.applyText);
            EXPECT_EQ(apply->isEnabled(), c.applyEnabled);
        }
        EXPECT_EQ(findShown("deduction-statistics-confirm") != nullptr, c.confirm);
        EXPECT_EQ(findShown("deduction-statistics-cancel") != nullptr, c.cancel);
        findShown<QPushButton>("deduction-statistics-close")->click();
        EVENTUALLY_TRUE(!findShown("desktop-deduction-statistics-dialog"), 5000);
    }
}

// Takes the dialog from a failed load through a refresh to a confirmation, and checks that the new
// status is fetched only after a set wait.
TEST_F(ReceivedPage, AStatisticsActionReloadsAfterItsWait)
{
    // The three answers are used up in order by the GET requests: the load on opening, the refresh
    // by hand and the reload after the confirmation. The POST in between does not consume one.
    received.answer("GET", "/invoice/received/deduction/statistics",
                    QList<FakeResponse>{FakeReceivedInvoiceBackend::providerReply(false, "税局统计服务不可用"),
                                        FakeReceivedInvoiceBackend::providerReply(
                                            true, "", Json::parse(R"({"jgzt":"0","tjsj":"2026-12-10","skssq":"202611",
                                                "tjxx":[{"fplx":"99","dkfpfs":3,"dkzyxse":"1234.5","dkzje":"20000"}]})")),
                                        FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"jgzt", "1"}})});
    openPage();
    findShown<QPushButton>("received-invoice-statistics")->click();
    auto *content = waitShown<DeductionStatisticsDialogContent>("desktop-deduction-statistics");
    ASSERT_TRUE(content);
    // This wait lies between the accepted action and the reload. It has to be set before
    // confirming, long enough for the disabled button to be seen and well below the five seconds
    // allowed for the reload.
    content->setReloadDelayMs(300);
    auto *error = waitShown<QLabel>("deduction-statistics-error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "税局统计服务不可用");
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-抵扣发票")->text(), "0 张");
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-有效税额")->text(), "0.00 元");

    findShown<QPushButton>("deduction-statistics-refresh")->click();
    // Both conditions are needed: the end of loading alone would also be true before the refresh
    // has begun, while the confirm button appears only with the second answer.
    EVENTUALLY_TRUE(!content->loading() && findShown("deduction-statistics-confirm"), 5000);
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-有效税额")->text(), "1,234.50 元");
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-税款所属期")->text(), "202611");
    kestrin::testing::saveScreenshot(findShown("desktop-deduction-statistics-dialog"), "received-deduction-statistics");

    findShown<QPushButton>("deduction-statistics-confirm")->click();
    auto *question = waitShown<QLabel>("deduction-statistics-question-text");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), "统计确认会提交至税局，确认后本所属期抵扣数据将用于申报，请核对金额无误。");
    findShown<QPushButton>("deduction-statistics-question-confirm")->click();
    EVENTUALLY_EQ(received.requestsTo("/invoice/received/deduction/statistics").size(), 3, 5000);  // GET, GET, POST
    EXPECT_EQ(received.requestsTo("/invoice/received/deduction/statistics").last().body,
              R"({"taxpayerNum":"91310000GEN00001","action":"CONFIRM"})");
    EVENTUALLY_TRUE(snacks.takeShown("统计确认已提交税局"), 5000) << snacks.shownList().toStdString();
    EXPECT_FALSE(findShown<QPushButton>("deduction-statistics-confirm")->isEnabled());  // the wait before the reload
    EXPECT_TRUE(findShown<QPushButton>("deduction-statistics-refresh")->isEnabled());
    // The cancel button comes with the third answer, whose state is "1", so its appearance shows
    // that the reload took place; the running action must have been cleared by then too.
    EVENTUALLY_TRUE(findShown("deduction-statistics-cancel") && content->runningAction().isEmpty(), 5000);
    EXPECT_EQ(received.requestsTo("/invoice/received/deduction/statistics").size(), 4);
    EXPECT_EQ(findShown<QLabel>("deduction-statistics-value-确认状态")->text(), "已确认");
    findShown<QPushButton>("deduction-statistics-close")->click();
}

TEST_F(ReceivedPage, DetailShowsTheTilesAndPreviewsTheDownloadedPdf)
{
    // Qt's test mode moves the data, configuration and cache locations to separate test
    // directories. The switch applies to the whole process and stays on for tests that run
    // afterwards.
    QStandardPaths::setTestModeEnabled(true);
    // A slash and a colon cannot both stand in a file name on common platforms, so this number
    // checks the replacement: A/B:1 must become A_B_1 in the name shown by the preview.
    received.invoices[1]["electronicInvoiceNo"] = "A/B:1";
    received.invoices[1]["itemList"] = Json::parse(R"([{"itemNo":"1","goodsName":"纸"},{"goodsName":"笔"},
        {"goodsName":"墨","quantity":"2","itemAmount":"8.00"}])");
    // The content is keyed by the invoice id and arrives as a data URL, so the prefix before the
    // comma has to be removed before decoding. The bytes are just a PDF header and an end mark.
    received.files["2"] = Json{{"fileBase64", "data:application/pdf;base64," + QByteArray("%PDF-1.4\n%%EOF\n").toBase64().toStdString()}};
    received.invoices[0]["electronicInvoiceNo"] = "";
    openPage();

    findShown<QPushButton>("desktop-received-invoice-view-1")->click();
    ASSERT_TRUE(waitShown("desktop-received-invoice-detail-dialog"));
    EXPECT_TRUE(findShown("received-invoice-detail-no-items"));
    EXPECT_EQ(findShown<QLabel>("received-invoice-detail-value-发票代码/号码")->text(), "- / -");
    EXPECT_FALSE(findShown<QPushButton>("received-invoice-download-PDF")->isEnabled());
    findShown<QPushButton>("received-invoice-detail-close")->click();
    EVENTUALLY_TRUE(!findShown("desktop-received-invoice-detail-dialog"), 5000);

    findShown<QPushButton>("desktop-received-invoice-view-2")->click();
    QWidget *detail = waitShown("desktop-received-invoice-detail");
    ASSERT_TRUE(detail);
    // startsWith gives a bool, which adds 1 for a matching label and 0 otherwise, so the loop
    // counts the value tiles whatever their captions are.
    int tiles = 0;
    for (QLabel *label : detail->findChildren<QLabel *>())
        tiles += label->objectName().startsWith("received-invoice-detail-value-");
    EXPECT_EQ(tiles, 17);
    auto *items = findShown<QTableView>("received-invoice-detail-items");
    ASSERT_TRUE(items);
    EXPECT_EQ(items->model()->rowCount(), 3);
    EXPECT_EQ(items->model()->index(2, 0).data().toString(), "3");  // no itemNo: its position
    EXPECT_EQ(items->model()->index(2, 5).data().toString(), "8.00");
    kestrin::testing::saveScreenshot(findShown("desktop-received-invoice-detail-dialog"), "received-invoice-detail");

    auto *pdf = findShown<QPushButton>("received-invoice-download-PDF");
    ASSERT_TRUE(pdf->isEnabled());
    pdf->click();
    // One download locks the other format as well. The check directly follows the click, so the
    // lock must be in place before the answer arrives.
    EXPECT_FALSE(findShown<QPushButton>("received-invoice-download-OFD")->isEnabled());
    QLabel *name = waitShown<QLabel>("message-attachment-preview-name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "received-invoice-A_B_1.pdf");
    EXPECT_EQ(received.targets().last(), "GET /invoice/received/2/file?fileType=PDF");
    QDialog *preview = waitShown<QDialog>("desktop-message-file-preview");
    ASSERT_TRUE(preview);
    preview->reject();
    // The button is looked up by name on each attempt and tested for null first, since the wait
    // may run while no such button is shown.
    EVENTUALLY_TRUE(findShown<QPushButton>("received-invoice-download-OFD")
                        && findShown<QPushButton>("received-invoice-download-OFD")->isEnabled(), 5000);
    // The download wrote a real file, which would otherwise remain in the download folder after
    // the test.
    QFile::remove(QDir(kestrin::backend::applicationDownloadFolder()).filePath("received-invoice-A_B_1.pdf"));
    findShown<QPushButton>("received-invoice-detail-close")->click();
}

// Goods names and log summaries come from other systems. Qt labels and tooltips treat text that
// looks like markup as rich text by default, so both places have to force plain text.
TEST_F(ReceivedPage, SupplierGoodsNamesAndSyncSummariesShowAsPlainTextInTooltipsToo)
{
    const std::string markup = kestrin::testing::kMarkupName.toStdString();
    received.invoices[1]["itemList"] = Json::array({Json{{"goodsName", markup}}});
    received.syncLogs = Json::array({Json{{"status", "success"}, {"syncMode", "DAY"}, {"summaryMessage", markup}}});
    openPage();
    findShown<QPushButton>("desktop-received-invoice-view-2")->click();
    QWidget *detail = waitShown("desktop-received-invoice-detail-dialog");
    ASSERT_TRUE(detail);
    {
        SCOPED_TRACE("invoice detail");
        kestrin::testing::expectShownAsPlainText(detail);
    }
    findShown<QPushButton>("received-invoice-detail-close")->click();
    EVENTUALLY_TRUE(!findShown("desktop-received-invoice-detail-dialog"), 5000);

    findShown<QPushButton>("received-invoice-sync-logs")->click();
    ASSERT_TRUE(waitShown("received-invoice-sync-logs-table"));
    {
        SCOPED_TRACE("synchronisation log");
        kestrin::testing::expectShownAsPlainText(findShown("desktop-received-invoice-sync-log-dialog"));
    }
    findShown<QPushButton>("received-invoice-sync-logs-close")->click();
}

// Checks that deleting the page ends the polling of a collection that has not finished.
TEST_F(ReceivedPage, ClosingThePageMidPollStopsThePolling)
{
    // The start and the refresh both answer that the collection is still in progress, so polling
    // would not end by itself and only the deletion of the page can stop it.
    received.answer("POST", "/invoice/received/sync", FakeReceivedInvoiceBackend::syncReply("PROCESSING", "L1"));
    received.answer("POST", "/invoice/received/sync/L1/refresh", FakeReceivedInvoiceBackend::syncReply("PROCESSING", "L1"));
    ReceivedInvoicesPage *page = openPage();
    // Replaces the 5 ms set by openPage. At 100 ms, the 400 ms waited after the deletion would
    // hold about four more polls, clearly more than the single one that is tolerated.
    page->state()->setPollIntervalMs(100);
    waitForTask(page->state()->runReceivedInvoiceSync({kGeneralSubject, "DAY", QDate(2026, 12, 17)}));
    EVENTUALLY_TRUE(!received.requestsTo("/invoice/received/sync/L1/refresh").isEmpty(), 5000);
    delete page;
    const qsizetype polls = received.requestsTo("/invoice/received/sync/L1/refresh").size();
    kestrin::testing::waitToRuleOut(400);
    EXPECT_LE(received.requestsTo("/invoice/received/sync/L1/refresh").size(), polls + 1);  // at most the one in flight
}

// A selection whose answer was lost may have reached the tax bureau. Leaving the page and opening
// it again keeps its row locked, so it is not sent blind a second time; another space's page knows
// nothing of it, and the user's 刷新抵扣状态 frees it.
TEST_F(ReceivedPage, ALostSelectionStaysLockedWhenThePageIsOpenedAgain)
{
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    received.answer("POST", "/invoice/received/deduction/select", dropped);
    // Waits and looks the box up anew on each call, because the pages are deleted and reopened
    // here and a stored pointer would outlive its widget.
    const auto rowTwo = [] { return waitShown<QCheckBox>("desktop-received-invoice-select-2"); };
    ReceivedInvoicesPage *page = openPage();
    ASSERT_NO_FATAL_FAILURE(tickRowTwoAndConfirm());
    // The request goes out after the busy mark is set, so this waits for the lost answer.
    EVENTUALLY_TRUE(!received.requestsTo("/invoice/received/deduction/select").isEmpty() &&
                        !page->state()->submittingSelection(), 5000);
    // The count is taken as a baseline, so the later comparison asks only whether anything was
    // sent after this point.
    const qsizetype sends = received.requestsTo("/invoice/received/deduction/select").size();
    ASSERT_TRUE(rowTwo());
    EXPECT_FALSE(rowTwo()->isEnabled());
    delete page;

    // The new page gets the fixture's repository again, the same one as the deleted page, so the
    // lock must be kept outside the page and its widgets.
    page = openPage();
    QCheckBox *box = rowTwo();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QApplication::processEvents();
    auto *again = findShown<QPushButton>("desktop-received-invoice-deduction");
    EXPECT_FALSE(again);
    // Should the button show in spite of the lock, the test presses on through the dialog, so that
    // the count of requests below also tells whether a second selection would really go out.
    if (again) {
        again->click();
        if (auto *confirmAgain = waitShown<QPushButton>("desktop-received-invoice-selection-dialog-confirm"))
            confirmAgain->click();
    }
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(received.requestsTo("/invoice/received/deduction/select").size(), sends);
    delete page;

    // A repository for another space: the same row is free here, so the lock belongs to the space
    // and not to the invoice id alone. Returning to the first space below must find it locked
    // still.
    page = openPage(liveInvoiceRepository(server, "200"));
    ASSERT_TRUE(rowTwo());
    EXPECT_TRUE(rowTwo()->isEnabled());
    delete page;

    page = openPage();
    ASSERT_TRUE(rowTwo());
    EXPECT_FALSE(rowTwo()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(refreshStatusesUntilRowTwoIsFree(page));
}

// A selection still in flight, or accepted and still polled, when the page is left may reach the
// tax bureau: opening the page again keeps its row locked and sends nothing a second time, also
// after the held answer comes back; only a refresh of the statuses frees it.
TEST_F(ReceivedPage, ASelectionInFlightOrPolledWhenThePageIsLeftStaysLockedWhenItIsOpenedAgain)
{
    struct Case
    {
        const char *name;
        bool polled;
    };
    for (const Case c : {Case{"in flight", false}, Case{"polled", true}}) {
        SCOPED_TRACE(c.name);
        // Requests of the previous pass would otherwise be counted with those of this one, and the
        // expected single selection would read as two.
        server.clearRequests();
        const auto rowTwo = [] { return waitShown<QCheckBox>("desktop-received-invoice-select-2"); };
        // The page is already deleted when this returns. The held response is attached to a
        // request only in the first case; in the polled case the selection was answered at once
        // and the object stays unused.
        const std::shared_ptr<kestrin::fakes::HeldResponse> held = leaveASelection(c.polled);
        // The helper returns a value, and a failed assertion in the steps it calls leaves only the
        // inner function, so the failure has to be checked for here. It also counts failures of
        // the earlier pass, which ends the loop before a second pass starts from a wrong state.
        ASSERT_FALSE(HasFailure());

        ReceivedInvoicesPage *page = openPage();
        QCheckBox *box = rowTwo();
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isEnabled());
        auto *status = findShown<QLabel>("desktop-received-invoice-deduction-status-2");
        ASSERT_TRUE(status);
        // The two cases are locked for different reasons and say so: a request without an answer
        // is still processing, while an accepted one whose polling was cut off has an unknown
        // result.
        EXPECT_EQ(status->text(), c.polled ? "结果未知，正在核对" : "处理中");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QApplication::processEvents();
        if (auto *again = findShown<QPushButton>("desktop-received-invoice-deduction")) {
            ADD_FAILURE() << "the locked row was offered again";
            again->click();
            if (auto *confirmAgain = waitShown<QPushButton>("desktop-received-invoice-selection-dialog-confirm"))
                confirmAgain->click();
        }
        // Gives the held answer after the page that asked for it is gone. Even a reported success
        // must neither free the row nor lead to another request.
        if (!c.polled)
            held->writeWhole(200, R"({"code":0,"msg":"ok","data":{"success":true,"displayMessage":"勾选已提交"}})",
                             "application/json");
        kestrin::testing::waitToRuleOut(300);
        EXPECT_EQ(received.requestsTo("/invoice/received/deduction/select").size(), 1);
        delete page;

        page = openPage();
        ASSERT_TRUE(rowTwo());
        // This is a third page, opened after the late answer, so it shows what was kept and not
        // what the second page still had on screen.
        EXPECT_FALSE(rowTwo()->isEnabled()) << "the answer alone does not show the bureau's status";
        // Freeing the row is also what the next pass depends on, since its selection starts by
        // requiring that row 2 can be ticked.
        ASSERT_NO_FATAL_FAILURE(refreshStatusesUntilRowTwoIsFree(page));
        delete page;
    }
}

}  // namespace received_invoices_page_test
