// The cashier workbench on the finance centre's tab "出纳": the three requests of a load together,
// figures, ordered accounts and recent rows, the toolbar while loading, failures behind the error
// panel and "重试", the unavailable and demonstration sources, panel sizes and the 880 break, and
// the reloads after the journal screen and the entry dialog.
#include "app/finance/cashier/cashier_workbench_state.h"
#include "app/finance/cashier/demo_cashier_repository.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "cashier_view_support.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QProgressBar>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace cashier_workbench_view_test_scope {
using namespace cashier_view_testing;
using kestrin::finance::CashierErrorPanel;

namespace cashier_workbench_view_test {

// The value label has the same object name in each tile, so the tile is found by index first and
// the label inside it second. A missing tile gives the text "<no desktop-cashier-metric-value>",
// which fails the comparison readably instead of crashing.
QString metricValue(const CashierCentre &centre, int index)
{
    return labelText(centre.find(QStringLiteral("desktop-cashier-metric-") + QString::number(index)),
                     QStringLiteral("desktop-cashier-metric-value"));
}

TEST(CashierWorkbenchView, LoadsTogetherAndShowsFiguresAccountsAndRecentJournals)
{
    CashierCentre centre;
    // The delay holds back all three replies so that the loading state can be examined. It has to
    // be set before open(), which starts the load; without it the replies could arrive before the
    // checks do.
    for (const char *endpoint : {FakeCashierBackend::kBalances, FakeCashierBackend::kJournals, FakeCashierBackend::kAccounts})
        centre.cashier.setDelayMs(QString::fromLatin1(endpoint), 400);
    // The clock is fixed before the workbench is built because the first cut-off date comes from
    // it. Both the button text and the endDate query below expect 2026-05-10.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30)));
    CashierWorkbench *workbench = centre.open();
    ASSERT_NE(workbench, nullptr);
    EXPECT_EQ(workbench->parentWidget(), centre.fixture.centre->tabContent(1));

    // While loading: the date and "刷新" wait, the others do not; all three requests are out.
    auto *date = centre.find<QPushButton>(QStringLiteral("desktop-cashier-balance-date"));
    EXPECT_EQ(date->text(), QStringLiteral("截止 2026-05-10"));
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(centre.find<QPushButton>(QStringLiteral("desktop-cashier-refresh"))->isEnabled());
    EXPECT_TRUE(centre.find<QPushButton>(QStringLiteral("desktop-cashier-open-journal"))->isEnabled());
    EXPECT_TRUE(centre.find<QPushButton>(QStringLiteral("desktop-cashier-add-entry"))->isEnabled());
    EXPECT_TRUE(centre.find(QStringLiteral("desktop-cashier-progress"))->isVisible());
    EXPECT_TRUE(workbench->state()->isLoading());

    // The date button found earlier is used again after this wait, so the test also relies on the
    // toolbar keeping the same button when a load ends.
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    EXPECT_TRUE(date->isEnabled());
    EXPECT_FALSE(centre.find(QStringLiteral("desktop-cashier-progress"))->isVisible());
    // Opening the tab must start exactly one load: one request to each of the three endpoints,
    // with no second round from showing or resizing the page.
    EXPECT_EQ(centre.loads(), 1);
    EXPECT_EQ(centre.cashier.requestsTo(FakeCashierBackend::kAccounts).size(), 1);
    EXPECT_EQ(centre.cashier.requestsTo(FakeCashierBackend::kJournals).size(), 1);
    EXPECT_EQ(centre.cashier.requestsTo(FakeCashierBackend::kBalances)[0].query.queryItemValue("endDate"), "2026-05-10");
    EXPECT_EQ(metricValue(centre, 0), "2");
    EXPECT_EQ(labelText(centre.find(QStringLiteral("desktop-cashier-metric-0")), QStringLiteral("desktop-cashier-metric-caption")),
              "共 2 个资金账户");
    // The figures are sums over both balance rows. Balances: 222,500.50 + 2,000 = 224,500.50.
    // Inflows: 118,500 + 5,800 = 124,300. Outflows: 78,000 + 7,000 = 85,000.
    EXPECT_EQ(metricValue(centre, 1), "224,500.50");
    EXPECT_EQ(metricValue(centre, 2), "124,300.00");
    EXPECT_EQ(metricValue(centre, 3), "85,000.00");

    // Cash first, whatever order the server sent.
    QApplication::processEvents();
    QWidget *panel = centre.find(QStringLiteral("desktop-cashier-account-panel"));
    // The number ending a row's name is the account id, not its position: the cash account is 1
    // and the bank account 2, though the fixture sends the bank first.
    QWidget *cash = panel->findChild<QWidget *>(QStringLiteral("desktop-cashier-account-row-1"));
    QWidget *bank = panel->findChild<QWidget *>(QStringLiteral("desktop-cashier-account-row-2"));
    ASSERT_TRUE(cash && bank);
    EXPECT_LT(cash->y(), bank->y());
    EXPECT_EQ(labelText(bank, QStringLiteral("desktop-cashier-account-balance")), "222,500.50");
    EXPECT_EQ(labelText(bank, QStringLiteral("desktop-cashier-account-flows")), "流入 118,500.00  流出 78,000.00");
    EXPECT_EQ(labelText(bank, QStringLiteral("desktop-cashier-account-type")), "银行");

    QWidget *recent = centre.find(QStringLiteral("desktop-cashier-recent-panel"));
    QWidget *inflow = recent->findChild<QWidget *>(QStringLiteral("desktop-cashier-recent-row-11"));
    QWidget *outflow = recent->findChild<QWidget *>(QStringLiteral("desktop-cashier-recent-row-12"));
    ASSERT_TRUE(inflow && outflow);
    // The server rows hold positive amounts, and the sign shown comes from the direction: IN with
    // 36000 reads +36,000.00, OUT with 1280 reads -1,280.00.
    EXPECT_EQ(labelText(inflow, QStringLiteral("desktop-cashier-recent-amount")), "+36,000.00");
    EXPECT_EQ(labelText(outflow, QStringLiteral("desktop-cashier-recent-amount")), "-1,280.00");
    EXPECT_EQ(labelText(inflow, QStringLiteral("desktop-cashier-recent-date")), "2026-05-10 09:30 · AC-1");
    kestrin::testing::saveScreenshot(workbench, QStringLiteral("cashier-workbench"));
}

TEST(CashierWorkbenchView, AFailingRequestShowsTheErrorPanelAndRetryBringsTheListsBack)
{
    CashierCentre centre;
    CashierWorkbench *workbench = centre.open();
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    // A good load has to come first, because the later check that two accounts are kept means
    // something only if there were accounts before the failure.
    ASSERT_NE(centre.find(QStringLiteral("desktop-cashier-account-row-1")), nullptr);

    // Only the accounts endpoint fails while balances and journals still answer, so one failure
    // out of three is enough to replace the whole content with the error panel.
    centre.cashier.fail(FakeCashierBackend::kAccounts, QStringLiteral("账户服务异常"));
    centre.click(QStringLiteral("desktop-cashier-refresh"));
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    auto *error = centre.find<CashierErrorPanel>(QStringLiteral("desktop-cashier-error-panel"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), "账户服务异常");
    QApplication::processEvents();
    // The tiles are looked up by name and must be gone, not merely covered. Pending events run
    // first so that the exchange of content is complete.
    EXPECT_EQ(centre.find(QStringLiteral("desktop-cashier-metric-0")), nullptr);
    EXPECT_EQ(workbench->state()->accounts().size(), 2);  // kept behind the panel
    kestrin::testing::saveScreenshot(workbench, QStringLiteral("cashier-workbench-error"));

    // Passing nullopt lifts the failure, so the load started by the retry button can succeed. Were
    // it lifted after the click, the retry could meet the same error again.
    centre.cashier.fail(FakeCashierBackend::kAccounts, std::nullopt);
    centre.click(QStringLiteral("desktop-cashier-error-retry"));
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    QApplication::processEvents();
    EXPECT_EQ(centre.find(QStringLiteral("desktop-cashier-error-panel")), nullptr);
    EXPECT_NE(centre.find(QStringLiteral("desktop-cashier-account-row-1")), nullptr);
}

TEST(CashierWorkbenchView, WithoutAServerTheSourceIsDemonstrationOrUnavailable)
{
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production);
        // The demonstration data is reset through a free function and so outlives any one centre.
        // Resetting it at the start of each pass keeps the count of four balances below
        // independent of what ran earlier.
        kestrin::finance::resetDemoCashierData();
        FakeBackend server;
        auto store = std::shared_ptr<kestrin::backend::SessionStore>(spendSession(QString()));
        // The centre is put together by hand here because CashierCentre always attaches a cashier
        // fake to its server, and this test is about having no such source.
        FinanceCentreInputs inputs;
        inputs.store = store;
        inputs.user = CentreFixture::user(UserRole::finance);
        inputs.production = production;
        FinanceCentre centre(std::move(inputs));
        centre.resize(1280, 820);
        centre.show();
        centre.selectFinanceTab(1);
        auto *workbench = centre.findChild<CashierWorkbench *>(QStringLiteral("desktop-cashier-workbench"));
        ASSERT_NE(workbench, nullptr);
        EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
        QApplication::processEvents();
        auto *error = centre.findChild<CashierErrorPanel *>(QStringLiteral("desktop-cashier-error-panel"));
        // The production flag alone separates the two outcomes: with it the load ends in an error
        // asking for a new login, and without it the demonstration accounts appear. Production
        // must never show invented balances.
        if (production) {
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message(), "当前登录状态不可用，请重新登录后再试");
        } else {
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(workbench->state()->balances().size(), 4);
            EXPECT_NE(centre.findChild<QWidget *>(QStringLiteral("desktop-cashier-account-row-4")), nullptr);
        }
        EXPECT_EQ(server.requestCount(), 0);
    }
    // Later tests in the same process read the same demonstration data, so it is put back once
    // more on the way out.
    kestrin::finance::resetDemoCashierData();
}

TEST(CashierWorkbenchView, PanelsShareAHeightAndStandSideBySideFrom880)
{
    CashierCentre centre;
    // Five accounts and eight journals give the panels different amounts of content, so the equal
    // heights checked below cannot come from equal row counts.
    Json balances = Json::array();
    Json journals = Json::array();
    for (int id = 1; id <= 5; ++id)
        balances.push_back(balanceRow(id, "BANK", "银行", 100));
    for (int id = 1; id <= 8; ++id)
        journals.push_back(journalRow(id, "IN", 1));
    centre.cashier.setBalances(balances);
    centre.cashier.setJournals(journals);
    CashierWorkbench *workbench = centre.open();
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    QWidget *accounts = centre.find(QStringLiteral("desktop-cashier-account-panel"));
    QWidget *recent = centre.find(QStringLiteral("desktop-cashier-recent-panel"));
    EXPECT_EQ(accounts->height(), 412);
    EXPECT_EQ(recent->height(), 412);
    // 412 − 58 = 354 of body: five rows of 64 fit; the subtitle counts all eight.
    auto *visible = recent->findChild<QWidget *>(QStringLiteral("desktop-cashier-recent-visible-list"));
    // The pattern ends at the digits, so it counts the rows themselves and not widgets inside them
    // whose names merely begin the same way. A sixth row would need 384 of the 354 available.
    EXPECT_EQ(visible->findChildren<QWidget *>(QRegularExpression("^desktop-cashier-recent-row-\\d+$")).size(), 5);
    EXPECT_EQ(qobject_cast<kestrin::finance::CashierPanel *>(recent)->subtitle(), "最近 8 笔资金变动");

    // The width inside the 24 padding decides: 879 stacks, 880 stands side by side.
    for (const int inner : {879, 880}) {
        SCOPED_TRACE(inner);
        // A scroll bar may come or go with the width: adjust until the inner width is the one asked.
        for (int attempt = 0; attempt < 4 && workbench->viewport()->width() - 48 != inner; ++attempt) {
            // The centre is resized by the amount the inner width is off, where 48 is the 24
            // padding on both sides. If the viewport is 1280 wide, the inner width is 1232; asking
            // for 879 narrows the centre by 353, leaving a viewport of 927.
            centre.fixture.centre->resize(centre.fixture.centre->width() + inner - (workbench->viewport()->width() - 48), 820);
            QApplication::processEvents();
        }
        // The loop gives up after four attempts, so the width is asserted here. Otherwise the
        // layout could be judged at a width on the wrong side of the break.
        ASSERT_EQ(workbench->viewport()->width() - 48, inner);
        EXPECT_EQ(workbench->panelsSideBySide(), inner >= 880);
        // The break may already be reported while the panels still have their old places, so
        // events run again before positions are compared.
        QApplication::processEvents();
        if (inner >= 880) {
            EXPECT_EQ(accounts->y(), recent->y());
            // The account panel takes six parts of the width to the recent panel's five, a ratio
            // of 1.2. The tolerance of 0.02 allows for widths being whole pixels.
            EXPECT_NEAR(double(accounts->width()) / recent->width(), 6.0 / 5.0, 0.02);
        } else {
            // When stacked, the recent panel starts at least 16 below the account panel's bottom
            // edge: a panel 412 high at y = 0 puts the next one at 428 or lower.
            EXPECT_GE(recent->y(), accounts->y() + accounts->height() + 16);
        }
    }
}

TEST(CashierWorkbenchView, EmptyListsShowTheirNotesAndZeroFigures)
{
    CashierCentre centre;
    // The fixture's constructor has already filled in sample rows, so all three lists are emptied
    // before open() sends the first requests.
    centre.cashier.setAccounts(Json::array());
    centre.cashier.setBalances(Json::array());
    centre.cashier.setJournals(Json::array());
    CashierWorkbench *workbench = centre.open();
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    EXPECT_EQ(metricValue(centre, 0), "0");
    // The first tile is a count and shows a plain 0, while the other three are amounts and keep
    // their two decimals even with nothing to add up.
    for (int index = 1; index < 4; ++index)
        EXPECT_EQ(metricValue(centre, index), "0.00");
    QWidget *accounts = centre.find(QStringLiteral("desktop-cashier-account-panel"));
    QWidget *recent = centre.find(QStringLiteral("desktop-cashier-recent-panel"));
    // Both panels name their note label alike, so each is searched for within its own panel; a
    // search from the centre could return either one.
    EXPECT_EQ(labelText(accounts, QStringLiteral("desktop-cashier-empty-text")), "当前暂无资金账户数据");
    EXPECT_EQ(labelText(recent, QStringLiteral("desktop-cashier-empty-text")), "当前暂无资金流水");
    // Without rows the panels are 322 high, against 412 in the test with full lists, and they
    // still match each other.
    EXPECT_EQ(accounts->height(), 322);
    EXPECT_EQ(recent->height(), 322);
}

TEST(CashierWorkbenchView, ClosingTheJournalScreenAlwaysReloads)
{
    CashierCentre centre;
    CashierWorkbench *workbench = centre.open();
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    // Later counts are compared with this one, so the load made by opening the tab does not enter
    // into them.
    const int before = centre.loads();
    centre.click(QStringLiteral("desktop-cashier-open-journal"));
    auto *navigator = centre.fixture.centre->navigator();
    ASSERT_EQ(navigator->pushedCount(), 1);
    EXPECT_EQ(navigator->topPage()->objectName(), "desktop-cashier-journal-page");
    // Going to the journal screen must not reload by itself; the workbench waits beneath the
    // pushed page.
    EXPECT_EQ(centre.loads(), before);
    // Nothing was entered on the journal screen, yet leaving it must still load again: the reload
    // does not depend on a reported change.
    centre.click(QStringLiteral("desktop-cashier-journal-back"));
    EXPECT_EQ(navigator->pushedCount(), 0);
    EVENTUALLY_EQ(centre.loads(), before + 1, 2000);
    // The reload is allowed to finish before the next click, so the second opening starts from
    // settled content.
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);

    // "查看全部" opens the same screen.
    centre.click(QStringLiteral("desktop-cashier-recent-open-all"));
    ASSERT_EQ(navigator->pushedCount(), 1);
    EXPECT_EQ(labelText(navigator->topPage(), QStringLiteral("desktop-cashier-journal-title")), "资金流水");
}

TEST(CashierWorkbenchView, ANewCutOffDateReloadsForItAndACancelledPickerDoesNot)
{
    CashierCentre centre;
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30)));
    CashierWorkbench *workbench = centre.open();
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 3000);
    const auto openPicker = [&] {
        centre.click(QStringLiteral("desktop-cashier-balance-date"));
        QWidget *picker = nullptr;
        // The dialog is polled for, as it need not be visible the moment the click returns. A
        // timeout is recorded with EXPECT because ASSERT cannot be used in a function that returns
        // a value; the null result then stops the test at the caller's ASSERT_NE.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (picker = shownDialog("date-picker-dialog")); }, 2000));
        return picker;
    };
    QWidget *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(labelText(picker, QStringLiteral("date-picker-help")), "选择余额截止日期");
    auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("date-picker-calendar"));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2027, 12, 31));
    QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-cancel")), Qt::LeftButton);
    EVENTUALLY_TRUE(!shownDialog("date-picker-dialog"), 2000);
    // A request that should not happen gives nothing to wait for, so a short pause lets a wrong
    // one show itself. The count of 1 is the load from opening the tab.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(centre.loads(), 1);

    // The picker is looked up afresh because the cancelled dialog is gone and its pointer must not
    // be used again.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Choosing a day only changes the calendar's selection; it is the confirm button that hands
    // the date over and starts the second load.
    picker->findChild<QCalendarWidget *>(QStringLiteral("date-picker-calendar"))->setSelectedDate(QDate(2026, 3, 31));
    QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-confirm")), Qt::LeftButton);
    EVENTUALLY_EQ(centre.loads(), 2, 2000);
    // The first balance request carried 2026-05-10, so the last one is examined. The button text
    // then shows that the new date was kept as well as sent.
    EXPECT_EQ(centre.cashier.requestsTo(FakeCashierBackend::kBalances).last().query.queryItemValue("endDate"), "2026-03-31");
    EXPECT_EQ(centre.find<QPushButton>(QStringLiteral("desktop-cashier-balance-date"))->text(), "截止 2026-03-31");
}

}  // namespace cashier_workbench_view_test

}  // namespace cashier_workbench_view_test_scope
