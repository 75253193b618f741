// The fund journal screen over the finance centre: an account's ledger or all accounts' journals,
// the account choice that only stores, paging, page sizes, reset, the keyword, failures, the table's
// cells and tooltip, and the date-range dialog.
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/cashier/views/cashier_journal_screen.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/finance/cashier/views/journal_date_range_dialog.h"
#include "app/finance/cashier/views/journal_table.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "cashier_view_support.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace cashier_journal_screen_test_scope {
using namespace cashier_view_testing;
using kestrin::finance::CashierJournalScreen;
using kestrin::finance::JournalTableView;

namespace cashier_journal_screen_test {

// Runs the journal screen inside the finance centre, reached from a loaded workbench, and compares
// what it shows with the requests the fake backend recorded. With one account chosen the screen
// reads that account's ledger; with all accounts it reads the approved journals, and the table's
// columns change with the mode. Filter changes are only stored until a query is made, so tests
// count requests before and after a change. A test that presses a loading button waits for settled
// before reading labels or pressing again, as paging is disabled during a load.
QStringList headers(JournalTableView *table)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts.append(table->model()->headerData(column, Qt::Horizontal).toString());
    return texts;
}

// Reads the text as displayed, so amounts and "-" are compared in the form the user sees.
QString cell(JournalTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// The workbench loaded, then the journal screen opened by the button with this key.
struct JournalFixture : CashierCentre
{
    // Set by openBy; the helpers below use it unchecked, so a test must open the screen first.
    CashierJournalScreen *screen = nullptr;

    CashierJournalScreen *openBy(const QString &key)
    {
        CashierWorkbench *workbench = open();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state()->isLoading(); }, 3000));
        click(key);
        // The cast gives null when the click led to another kind of page. That is reported, and
        // the wait for loading is skipped so that the null is not followed.
        screen = qobject_cast<CashierJournalScreen *>(fixture.centre->navigator()->topPage());
        EXPECT_NE(screen, nullptr);
        if (screen)
            EXPECT_TRUE(kestrin::testing::waitFor([&] { return !screen->state()->isLoading(); }, 3000));
        return screen;
    }

    template <typename T = QWidget>
    T *inScreen(const QString &key) const
    {
        return screen->findChild<T *>(key);
    }
    void press(const QString &key) const { QTest::mouseClick(inScreen<QAbstractButton>(key), Qt::LeftButton); }
    // Waiting on this after a press relies on the press marking the state as loading before it
    // returns; otherwise the wait would end at once on the old rows.
    bool settled() const { return !screen->state()->isLoading(); }
    // Needs at least one recorded ledger request, since last() on an empty list is not allowed.
    FakeRequest lastLedger() const { return cashier.requestsTo(FakeCashierBackend::kLedger).last(); }
};

TEST(CashierJournalScreen, AnAccountsLedgerPagesResizesAndResets)
{
    JournalFixture f;
    Json lines = Json::array();
    // Of the 41 lines, the 20 with an odd index have income 5 and the 21 with an even index
    // expense 3, which gives the totals of 100 and 63 passed to the fake.
    for (int index = 0; index < 41; ++index)
        lines.push_back(Json{{"businessDate", "2026-05-02 10:00:00"}, {"counterparty", "甲"}, {"incomeAmount", index % 2 ? 5 : 0},
                             {"expenseAmount", index % 2 ? 0 : 3}, {"balance", 0}});
    f.cashier.setLedger(lines, 100, 63);
    // Pinned before the screen opens, because the opening range runs from the first of the clock's
    // month to its day: 2026-05-01 to 2026-05-10.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30)));
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-account-journal-2")), nullptr);
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-title")), "青禾银行基本户 · 日记账");
    // The choice's object name carries the id of the chosen account, so a changed choice can be
    // seen from the name alone.
    EXPECT_EQ(f.screen->accountChoice()->objectName(), "desktop-cashier-account-2");
    EXPECT_EQ(f.screen->accountChoice()->currentText(), "AC-2 · 青禾银行基本户");
    EXPECT_EQ(targetOf(f.lastLedger()), "GET /harbor/financial/cashier/fund-journals/ledger?cashAccountId=2&startDate=2026-05-01"
                                        "&endDate=2026-05-10&pageNumber=0&pageSize=20");
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-subtitle")), "共 41 条 · 收入 100.00 · 支出 63.00");
    auto *table = f.inScreen<JournalTableView>(QStringLiteral("desktop-cashier-journal-responsive-table"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(headers(table), (QStringList{"日期", "对方名称", "摘要", "收入", "支出", "余额"}));
    // The row's time of day is dropped from the date column.
    EXPECT_EQ(cell(table, 0, 0), "2026-05-02");
    EXPECT_EQ(cell(table, 0, 2), "-");  // no remark
    EXPECT_EQ(cell(table, 0, 3), "-");  // zero income
    EXPECT_EQ(cell(table, 0, 4), "3.00");
    EXPECT_EQ(cell(table, 0, 5), "0.00");  // the balance always
    // 41 rows at 20 a page need 3 pages, the last holding a single row.
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-pagination-page")), "1 / 3");
    EXPECT_FALSE(f.inScreen<QAbstractButton>(QStringLiteral("desktop-cashier-journal-pagination-previous"))->isEnabled());
    kestrin::testing::saveScreenshot(f.fixture.centre.get(), QStringLiteral("cashier-journal-ledger"));

    f.press(QStringLiteral("desktop-cashier-journal-pagination-next"));
    EXPECT_FALSE(f.inScreen<QAbstractButton>(QStringLiteral("desktop-cashier-journal-pagination-next"))->isEnabled());  // loading
    // The next press has to wait for this load, because a disabled button would ignore it and the
    // screen would stay on the second page.
    EVENTUALLY_TRUE(f.settled(), 3000);
    f.press(QStringLiteral("desktop-cashier-journal-pagination-next"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    // Requests count pages from 0 and the label from 1, so page 2 is shown as 3 / 3.
    EXPECT_EQ(f.lastLedger().query.queryItemValue("pageNumber"), "2");
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-pagination-page")), "3 / 3");
    EXPECT_FALSE(f.inScreen<QAbstractButton>(QStringLiteral("desktop-cashier-journal-pagination-next"))->isEnabled());

    // A new size goes back to the first page.
    auto *size = f.inScreen<QComboBox>(QStringLiteral("desktop-cashier-journal-pagination-size"));
    // Setting the index in code does not emit activated, which Qt sends only for a user's choice,
    // so the signal is emitted by hand.
    size->setCurrentIndex(1);
    Q_EMIT size->activated(1);
    EVENTUALLY_TRUE(f.settled(), 3000);
    // The screen was on page 2, and staying there with 50 rows a page would ask past the end of
    // the 41 rows.
    EXPECT_EQ(f.lastLedger().query.queryItemValue("pageNumber"), "0");
    EXPECT_EQ(f.lastLedger().query.queryItemValue("pageSize"), "50");

    // The keyword and Enter query from page 0; "重置" brings back the opening filters.
    QLineEdit *keyword = f.inScreen<QLineEdit>(QStringLiteral("desktop-cashier-journal-keyword"));
    // The blanks around the keyword are typed on purpose; the request must carry it without them.
    QTest::keyClicks(keyword, QStringLiteral(" FJ-1 "));
    QTest::keyClick(keyword, Qt::Key_Return);
    EVENTUALLY_TRUE(f.settled(), 3000);
    EXPECT_EQ(f.lastLedger().query.queryItemValue("keyword"), "FJ-1");
    // Moves the account choice without a query, so that the reset has an account as well as a
    // keyword and a page size to bring back.
    f.screen->accountChoice()->setCurrentIndex(0);
    Q_EMIT f.screen->accountChoice()->activated(0);
    f.press(QStringLiteral("desktop-cashier-journal-reset"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    EXPECT_EQ(keyword->text(), "");
    EXPECT_EQ(f.screen->accountChoice()->objectName(), "desktop-cashier-account-2");
    // The same target as on opening: the keyword is left out altogether and the page size is 20
    // again.
    EXPECT_EQ(targetOf(f.lastLedger()), "GET /harbor/financial/cashier/fund-journals/ledger?cashAccountId=2&startDate=2026-05-01"
                                        "&endDate=2026-05-10&pageNumber=0&pageSize=20");
}

TEST(CashierJournalScreen, AllAccountsAskApprovedJournalsAndAChoiceOnlyStores)
{
    JournalFixture f;
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-open-journal")), nullptr);
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-title")), "资金流水");
    // Id 0 in the object name stands for all accounts.
    EXPECT_EQ(f.screen->accountChoice()->objectName(), "desktop-cashier-account-0");
    EXPECT_EQ(f.screen->accountChoice()->currentText(), "全部账户");
    EXPECT_EQ(f.cashier.requestsTo(FakeCashierBackend::kJournals).last().query.queryItemValue("status"), "APPROVED");
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-subtitle")), "共 2 条 · 全部资金账户");
    auto *table = f.inScreen<JournalTableView>(QStringLiteral("desktop-cashier-journal-responsive-table"));
    // The account column appears because rows of several accounts are mixed, and there is no
    // running balance, which belongs to a single account's ledger.
    EXPECT_EQ(headers(table), (QStringList{"日期", "资金账户", "对方名称", "摘要", "收入", "支出"}));
    // The first journal is a receipt and the second a payment; the side that does not apply shows
    // "-" instead of a zero.
    EXPECT_EQ(cell(table, 0, 4), "36,000.00");
    EXPECT_EQ(cell(table, 0, 5), "-");
    EXPECT_EQ(cell(table, 1, 4), "-");
    EXPECT_EQ(cell(table, 1, 5), "1,280.00");

    // Choosing an account: the mode follows at once, nothing is asked until "查询".
    const int ledgerAsks = int(f.cashier.requestsTo(FakeCashierBackend::kLedger).size());
    QComboBox *choice = f.screen->accountChoice();
    // The items carry account ids as their data, so the account is found by id and not by its
    // position in the list.
    const int cash = choice->findData(1);
    choice->setCurrentIndex(cash);
    Q_EMIT choice->activated(cash);
    EXPECT_EQ(choice->objectName(), "desktop-cashier-account-1");
    // The old total belonged to all accounts, so subtitle and table are emptied as soon as the
    // choice changes, while the title stays as it was when the screen opened.
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-subtitle")), "按账户和日期查询资金流水");
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-empty-text")), "当前筛选条件下暂无流水记录");
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-title")), "资金流水");
    // The count is unchanged, which proves that the choice alone asked nothing.
    EXPECT_EQ(f.cashier.requestsTo(FakeCashierBackend::kLedger).size(), ledgerAsks);
    f.press(QStringLiteral("desktop-cashier-journal-search"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    EXPECT_EQ(f.lastLedger().query.queryItemValue("cashAccountId"), "1");
}

TEST(CashierJournalScreen, AFailedLoadShowsTheErrorPanelAndRetryLoadsTheSamePage)
{
    JournalFixture f;
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-open-journal")), nullptr);
    // Set after the first load has succeeded, so the refresh fails on a screen that already has
    // rows and a total.
    f.cashier.fail(FakeCashierBackend::kJournals, QStringLiteral("流水服务异常"));
    f.press(QStringLiteral("desktop-cashier-journal-refresh"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    // The panel is swapped in by the event loop, so pending events are processed before the
    // widgets are looked up.
    QApplication::processEvents();
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-error-message")), "流水服务异常");
    // The table is gone from the screen and not only hidden, since the lookup would find a hidden
    // child as well.
    EXPECT_EQ(f.inScreen(QStringLiteral("desktop-cashier-journal-responsive-table")), nullptr);
    // The subtitle keeps the count of the last successful load.
    EXPECT_EQ(labelText(f.screen, QStringLiteral("desktop-cashier-journal-subtitle")), "共 2 条 · 全部资金账户");
    f.cashier.fail(FakeCashierBackend::kJournals, std::nullopt);
    f.press(QStringLiteral("desktop-cashier-error-retry"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    QApplication::processEvents();
    EXPECT_NE(f.inScreen(QStringLiteral("desktop-cashier-journal-responsive-table")), nullptr);
}

TEST(CashierJournalScreen, OnlyACutCounterpartyHasATooltip)
{
    JournalFixture f;
    // One name that fits its column and one far too long for it, so that only the second row is
    // cut.
    f.cashier.setJournals(Json::array({journalRow(1, "IN", 1, "短名"),
                                       journalRow(2, "IN", 1, "一家名字非常非常非常非常非常非常非常非常非常非常非常长的供应商有限责任公司")}));
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-open-journal")), nullptr);
    auto *table = f.inScreen<JournalTableView>(QStringLiteral("desktop-cashier-journal-responsive-table"));
    // The cell positions below are right only once the table has been laid out.
    QApplication::processEvents();
    const int column = table->journalModel()->counterpartyColumn();
    const QPoint shortCell = table->visualRect(table->model()->index(0, column)).center();
    const QPoint longCell = table->visualRect(table->model()->index(1, column)).center();
    EXPECT_EQ(table->cutTextAt(shortCell), "");
    EXPECT_EQ(table->cutTextAt(longCell), QString::fromUtf8("一家名字非常非常非常非常非常非常非常非常非常非常非常长的供应商有限责任公司"));
    // The same row as the cut name but its date column: the answer depends on the cell under the
    // point, not on the row.
    EXPECT_EQ(table->cutTextAt(table->visualRect(table->model()->index(1, 0)).center()), "");
}

TEST(CashierJournalScreen, TheDateRangeDialogPresetsDragsAndReturnsOnlyOnConfirm)
{
    JournalFixture f;
    // A day in January, so that the last-month preset has to cross into the previous year.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-open-journal")), nullptr);
    // Taken after the opening load, to show later that confirming a range sends no request.
    const int asks = int(f.cashier.requestsTo(FakeCashierBackend::kJournals).size());
    auto *button = f.inScreen<QPushButton>(QStringLiteral("desktop-cashier-journal-date-range"));
    EXPECT_EQ(button->text(), "2026-01-01 至 2026-01-15");
    EXPECT_EQ(button->size(), QSize(214, 40));

    const auto openDialog = [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        kestrin::finance::JournalDateRangeDialog *dialog = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return (dialog = shownDialog<kestrin::finance::JournalDateRangeDialog>("desktop-cashier-date-range-dialog")); }, 2000));
        return dialog;
    };
    auto *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 460);
    // The calendar's object name tells which end is being edited and the shown date as local
    // midnight in milliseconds, so the test can see the dialog begin with the start date.
    EXPECT_EQ(dialog->calendar()->objectName(),
              QStringLiteral("desktop-cashier-calendar-start-%1").arg(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()));
    // For a clock in 2026 the calendar reaches from the first day five years back to the last day
    // of next year.
    EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(2021, 1, 1));
    EXPECT_EQ(dialog->calendar()->maximumDate(), QDate(2027, 12, 31));
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("cashier-date-range-dialog"));

    struct Preset
    {
        const char *key;
        QDate start;
        QDate end;
    };
    // Last month is taken whole, while the other two end today. The seven days include today: the
    // 9th to the 15th. The last preset run leaves 1 to 15 January for the steps that follow.
    for (const Preset &preset : {Preset{"last-month", {2025, 12, 1}, {2025, 12, 31}}, Preset{"last-7-days", {2026, 1, 9}, {2026, 1, 15}},
                                 Preset{"this-month", {2026, 1, 1}, {2026, 1, 15}}}) {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-date-range-") + preset.key), Qt::LeftButton);
        EXPECT_EQ(dialog->edit().start, preset.start) << preset.key;
        EXPECT_EQ(dialog->edit().end, preset.end) << preset.key;
        // A preset leaves the end as the side being edited, which is why the start tile is clicked
        // before the next day is picked.
        EXPECT_FALSE(dialog->edit().editingStart);
    }
    // The start tile, then a day after the end: both ends move there; an earlier end pulls the start.
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-date-range-start")), Qt::LeftButton);
    Q_EMIT dialog->calendar()->clicked(QDate(2026, 1, 20));
    // The click is applied a little later, so the new end is waited for before the start is read.
    EVENTUALLY_EQ(dialog->edit().end, QDate(2026, 1, 20), 1000);
    EXPECT_EQ(dialog->edit().start, QDate(2026, 1, 20));
    // Picking a start passes the editing on to the end, so the next click sets the end without
    // pressing a tile.
    EXPECT_TRUE(dialog->calendar()->objectName().startsWith(QStringLiteral("desktop-cashier-calendar-end-")));
    Q_EMIT dialog->calendar()->clicked(QDate(2026, 1, 5));
    EVENTUALLY_EQ(dialog->edit().start, QDate(2026, 1, 5), 1000);
    // The 5th lies before the start of the 20th, so the start follows it and the range becomes
    // that single day.
    EXPECT_EQ(dialog->edit().end, QDate(2026, 1, 5));

    // "取消" gives nothing back.
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-date-range-cancel")), Qt::LeftButton);
    EVENTUALLY_TRUE(!shownDialog("desktop-cashier-date-range-dialog"), 1000);
    QApplication::processEvents();
    // The range edited to 5 January is thrown away and the button keeps its opening text.
    EXPECT_EQ(button->text(), "2026-01-01 至 2026-01-15");

    // "确定" returns the range; nothing loads until the next query.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-date-range-last-month")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-date-range-confirm")), Qt::LeftButton);
    // The button shows the confirmed range at once, although the rows still belong to the old one.
    EVENTUALLY_EQ(button->text(), QStringLiteral("2025-12-01 至 2025-12-31"), 1000);
    EXPECT_EQ(f.cashier.requestsTo(FakeCashierBackend::kJournals).size(), asks);
    f.press(QStringLiteral("desktop-cashier-journal-search"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    // The stored range first reaches the backend with this query.
    EXPECT_EQ(f.cashier.requestsTo(FakeCashierBackend::kJournals).last().query.queryItemValue("startDate"), "2025-12-01");
}

TEST(CashierJournalScreen, ANewEntryStartsOnTheChosenAccountAndASaveReloadsTheSamePage)
{
    JournalFixture f;
    f.cashier.setLedger(Json::array({Json{{"balance", 1}}}));
    // The fake holds one line but reports 60, which makes 3 pages of 20, so the next button can be
    // used.
    f.cashier.setReportedTotal(60);
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-account-journal-2")), nullptr);
    f.press(QStringLiteral("desktop-cashier-journal-pagination-next"));
    EVENTUALLY_TRUE(f.settled(), 3000);
    // Counted on the second page, after its load, as the base for both the close and the save
    // below.
    const int asks = int(f.cashier.requestsTo(FakeCashierBackend::kLedger).size());

    const auto openEntry = [&] {
        f.press(QStringLiteral("desktop-cashier-journal-add"));
        kestrin::finance::CashierJournalFormDialog *dialog = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return (dialog = shownDialog<kestrin::finance::CashierJournalFormDialog>("desktop-cashier-entry-dialog")); }, 2000));
        return dialog;
    };
    auto *dialog = openEntry();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->input().accountId, 2);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-entry-close")), Qt::LeftButton);
    EVENTUALLY_TRUE(!shownDialog("desktop-cashier-entry-dialog"), 2000);
    // Allows time for a reload that closing without a save must not cause.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(f.cashier.requestsTo(FakeCashierBackend::kLedger).size(), asks);

    dialog = openEntry();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("desktop-cashier-entry-amount"))->setText(QStringLiteral("8"));
    dialog->findChild<QLineEdit *>(QStringLiteral("desktop-cashier-entry-counterparty"))->setText(QStringLiteral("丁"));
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("desktop-cashier-entry-remark"))->setPlainText(QStringLiteral("补录"));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-entry-save")), Qt::LeftButton);
    // Exactly one more ledger request is expected, made by the save.
    EVENTUALLY_EQ(f.cashier.requestsTo(FakeCashierBackend::kLedger).size(), asks + 1, 3000);
    // The reload keeps the second page and does not jump back to the first.
    EXPECT_EQ(f.lastLedger().query.queryItemValue("pageNumber"), "1");
    // The entry was saved on account 2, the one the screen was opened for, without touching the
    // account choice in the dialog.
    EXPECT_EQ(f.cashier.creates()[0].json()["cashAccountId"], 2);
}

TEST(CashierJournalScreen, TheAccountChoiceNamesTheAccountOfTheRowsEvenWhenTheListDoesNotOfferIt)
{
    // The centre only provides the backend and session here; the screen is built directly, with an
    // account id that the loaded list does not contain.
    CashierCentre centre;
    const auto repository = kestrin::finance::createCashierRepository(*centre.fixture.store, false);
    struct Case
    {
        std::optional<QString> label;
        QString shown;
    };
    // A label given by the caller is shown as it is; without one, the name is made from the id, as
    // in 账户 9.
    for (const Case &c : {Case{QStringLiteral("九号账户"), "九号账户"}, Case{std::nullopt, "账户 9"}}) {
        SCOPED_TRACE(c.shown.toStdString());
        CashierJournalScreen screen(repository, {}, 9, c.label);
        EXPECT_EQ(screen.accountChoice()->currentText(), c.shown);
        EXPECT_EQ(screen.accountChoice()->currentData().toLongLong(), 9);
        EVENTUALLY_TRUE(!screen.state()->isLoading(), 3000);
        // Checked again after the load, because filling in the offered accounts must not replace
        // or rename a choice that is missing from them.
        EXPECT_EQ(screen.accountChoice()->currentText(), c.shown);
    }
}

}  // namespace cashier_journal_screen_test

}  // namespace cashier_journal_screen_test_scope
