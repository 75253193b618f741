// The payroll page offscreen over the payroll fake: my payroll with its month bar, detail and
// trend; the management sheet typed into (figures, tax and caret follow), the tax tab, saving,
// the leave prompt and the submission. Found by view key, clicked and typed into.
#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_management_view.h"
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/payroll/views/payroll_page_prompts.h"
#include "app/finance/payroll/views/payroll_self_view.h"
#include "app/finance/payroll/views/payroll_sheet_model.h"
#include "app/finance/payroll/views/payroll_tax_model.h"
#include "app/finance/payroll/views/payroll_trend_views.h"
#include "app/ui/theme/theme.h"
#include "../payroll_state_support.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace payroll_page_test {

using namespace kestrin::finance;
using namespace payroll_testing;

// Runs the whole payroll page in one window against a fake payroll server with a fixed clock. A
// test opens the page through one of two entries, waits for its loads, then clicks and types into
// widgets found by object name. Results are read back from labels, the grid models, the page state
// and the requests the fake has logged. Typing goes through a grid editor that opens when a cell
// becomes current; some rules apply on each key and others when the cell is left. Failures, delays
// and lost answers must be set on the fake before the action that triggers the request.
class PayrollPageTest : public ::testing::Test
{
protected:
    kestrin::ui::ClockOverride clock{kPayrollNow};
    FakeBackend server;
    FakePayrollBackend payroll{server};
    std::shared_ptr<kestrin::backend::SessionStore> store{payrollSession(server.baseUrl())};
    QWidget window;
    // The window is the page's parent and deletes it; the guarded pointer turns null if that
    // happens first.
    QPointer<PayrollPage> page;
    int closed = 0;
    int approvalsOpened = 0;

    static void SetUpTestSuite() { kestrin::ui::applyTheme(*qApp); }

    void SetUp() override
    {
        window.resize(1280, 860);
        // The constructor installs the layout on the window, and open() depends on finding it
        // there. Without margins the page gets the full 1280 × 860.
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        window.show();
    }

    // Waits for the month and the tax data together, since either may finish last and a test would
    // otherwise type into figures about to be replaced.
    void open(PayrollPageOpening opening)
    {
        page = new PayrollPage(std::move(opening), &window);
        window.layout()->addWidget(page);
        EVENTUALLY_TRUE(!page->state().loading() && !page->state().loadingTaxData(), 5000);
    }
    void openMine(QStringList permissions = {QStringLiteral("financial:payroll:mine")})
    {
        open(myPayrollOpening(store, payrollUser(std::move(permissions)), [this] { ++closed; }));
    }
    void openManagement(QStringList permissions = {QStringLiteral("financial:payroll:manage")})
    {
        open(financePayrollOpening(store, payrollUser(std::move(permissions)), [this] { ++approvalsOpened; }));
        // Without the manage permission this entry lands on my payroll, and the wait for the
        // year-to-date figures is then skipped.
        if (page->state().isPayrollManagementTab())
            EVENTUALLY_TRUE(page->state().isYearToDateCached(), 5000);
    }

    // Searches the page's window first, then the contents of other top-level windows, then those
    // windows themselves, so a widget on the page wins over one of the same name elsewhere. It
    // waits for a visible match, so absence has to be checked with findChild instead.
    template <typename T = QWidget>
    T *find(const QString &key)
    {
        T *found = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            for (T *candidate : window.findChildren<T *>(key))
                if (candidate->isVisible())
                    found = candidate;
            if (!found)
                for (QWidget *top : QApplication::topLevelWidgets())
                    for (T *candidate : top->findChildren<T *>(key))
                        if (candidate->isVisible())
                            found = candidate;
            if (!found)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == key && top->isVisible())
                        found = qobject_cast<T *>(top);
            return found != nullptr;
        })) << key.toStdString();
        return found;
    }
    QString text(const QString &key) { return find<QLabel>(key)->text(); }
    void click(const QString &key) { QTest::mouseClick(find(key), Qt::LeftButton); }

    PayrollManagementView *management() { return page->findChild<PayrollManagementView *>(); }
    // Opens the editor of an input cell of the sheet by moving the current cell onto it.
    QLineEdit *editSheetCell(const QString &key)
    {
        // The same key names the cell in the model and the editor that opens on it, which is why
        // the last line can find the editor by it. The view takes the focus before the current
        // cell moves.
        PayrollGridView *view = management()->sheetTable()->scrollView();
        const QModelIndex index = management()->sheetModel()->indexOfKey(key);
        EXPECT_TRUE(index.isValid()) << key.toStdString();
        view->setFocus();
        view->setCurrentIndex(index);
        return find<QLineEdit>(key);
    }
    // Looks the column up by its header, so the tests do not depend on column positions. Employees
    // begin at row 2 and the total row follows them: row 3 with one employee, row 4 with two. An
    // unknown header is returned in the text so that it shows in the failed comparison.
    QString sheetFigure(int row, const QString &header)
    {
        PayrollSheetModel *model = management()->sheetModel();
        const QList<PayrollGridColumn> columns = model->columns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].header == header)
                return model->index(row, column).data().toString();
        return QStringLiteral("<no column %1>").arg(header);
    }
};

TEST_F(PayrollPageTest, MyPayrollShowsTheMonthItsCompositionTrendAndHistory)
{
    // The user may also manage payroll, yet this entry must offer no switch to the management
    // view: what the page shows depends on how it was opened as well as on the permissions.
    openMine({QStringLiteral("financial:payroll:mine"), QStringLiteral("financial:payroll:manage")});
    EXPECT_EQ(find<QPushButton>("desktop-payroll-back")->text(), "返回我的");
    EXPECT_EQ(text("desktop-payroll-title"), "我的工资");
    EXPECT_FALSE(window.findChild<QWidget *>("desktop-payroll-view-management"));
    EXPECT_FALSE(window.findChild<QWidget *>("desktop-payroll-view-self"));
    find("desktop-payroll-self-view");
    QStringList tiles;
    for (QLabel *tile : page->findChildren<QLabel *>("payroll-tile-amount"))
        tiles.append(tile->text());
    // The third tile is not the difference of the first two: 10,800.00 − 1,181.90 would be
    // 9,618.10.
    EXPECT_EQ(tiles, (QStringList{"¥ 10,800.00", "¥ 1,181.90", "¥ 9,550.00"}));
    EXPECT_EQ(text("desktop-payroll-remark"), "备注：5月绩效已计入奖金");
    EXPECT_TRUE(find("desktop-payroll-history-row-2026-05")->property("selectedMonth").toBool());
    EXPECT_FALSE(find("desktop-payroll-history-row-2026-04")->property("selectedMonth").toBool());
    // The current month offers no next month; one month earlier it does.
    EXPECT_FALSE(find<QToolButton>("payroll-month-next")->isEnabled());
    EXPECT_EQ(find<QToolButton>("payroll-month-previous")->accessibleName(), "上一个月");
    EXPECT_EQ(find<QPushButton>("desktop-payroll-month-selector")->width(), 120);
    kestrin::testing::saveScreenshot(&window, "payroll-my-payroll");

    click("payroll-month-previous");
    // The month is awaited before the loading flag. Checking the flag alone could pass in the
    // moment before the new load has started.
    EVENTUALLY_EQ(page->state().selectedMonth(), QStringLiteral("2026-04"), 5000);
    EVENTUALLY_TRUE(!page->state().loading(), 5000);
    EVENTUALLY_TRUE(find<QToolButton>("payroll-month-next")->isEnabled(), 5000);

    // A row opens its own record whichever month is selected.
    click("desktop-payroll-history-row-2026-05");
    EXPECT_EQ(text("desktop-payroll-detail-title"), "陈晓 · 2026-05 工资明细");
    EXPECT_EQ(text("desktop-payroll-detail-remark"), "备注：5月绩效已计入奖金");
    kestrin::testing::saveScreenshot(find("desktop-payroll-detail-dialog"), "payroll-detail-dialog");
    click("desktop-payroll-detail-close");
    // Waits for the dialog to be gone from the window's children, not merely hidden.
    EVENTUALLY_TRUE(!window.findChild<QDialog *>("desktop-payroll-detail-dialog"), 5000);

    click("payroll-trend-fullscreen");
    QWidget *trend = find("desktop-payroll-trend-dialog");
    kestrin::testing::saveScreenshot(trend, "payroll-trend-dialog");
    click("desktop-payroll-trend-close");

    click("desktop-payroll-back");
    EVENTUALLY_EQ(closed, 1, 5000);
}

TEST_F(PayrollPageTest, AMonthWithoutARecordShowsTheEmptyStateBesideTrendAndHistory)
{
    openMine();
    // A guarded pointer, because the count below must come from this same canvas: a reload that
    // replaced the canvas would clear it.
    const QPointer<PayrollTrendCanvas> canvas = page->findChild<PayrollTrendCanvas *>();
    ASSERT_TRUE(canvas);
    // The first paint must be over before the count is taken, or it would look like a repaint
    // caused by the reload.
    EVENTUALLY_TRUE(canvas->paintCount() > 0, 2000);
    const int paints = canvas->paintCount();
    // A reload with the same history keeps the picture.
    EXPECT_TRUE(waitForTask(page->state().loadPayrollSheet()));
    // A repaint would arrive later through the event loop, so some time has to pass before its
    // absence means anything.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(canvas->paintCount(), paints);

    // Two steps back from May, each confirmed before the next click, lead to March, which has no
    // record.
    click("payroll-month-previous");
    EVENTUALLY_EQ(page->state().selectedMonth(), QStringLiteral("2026-04"), 5000);
    click("payroll-month-previous");
    EVENTUALLY_EQ(page->state().selectedMonth(), QStringLiteral("2026-03"), 5000);
    EVENTUALLY_TRUE(!page->state().loading(), 5000);
    EXPECT_EQ(find<QLabel>("payroll-state-title")->text(), "当前月份暂无工资记录");
    EXPECT_TRUE(find("desktop-payroll-trend-card")->isVisible());
    EXPECT_TRUE(find("desktop-payroll-history")->isVisible());
    // On my payroll the empty state offers no action button.
    EXPECT_FALSE(page->findChild<QWidget *>("desktop-payroll-empty-action"));
}

TEST_F(PayrollPageTest, ALoadFailureAfterContentShowsTheErrorPanelAndRetryReloads)
{
    openMine();
    // Set after opening, so that the failure meets a page that already shows content.
    payroll.fail("GET /my/records/history", "服务繁忙");
    click("desktop-payroll-self-refresh");
    EXPECT_EQ(find<QLabel>("payroll-state-message")->text(), "服务繁忙");
    // The content view is hidden, not removed, so it can come back when the retry succeeds.
    EXPECT_FALSE(page->findChild<QWidget *>("desktop-payroll-self-view")->isVisible());
    payroll.clearFailures();
    click("desktop-payroll-retry");
    EVENTUALLY_TRUE(find("desktop-payroll-self-view")->isVisible(), 5000);
}

TEST_F(PayrollPageTest, TypingInTheSheetUpdatesFiguresTotalsAndTaxInPlace)
{
    openManagement({QStringLiteral("*")});
    EXPECT_EQ(find<QPushButton>("desktop-payroll-back")->text(), "返回支出页面");
    EXPECT_TRUE(find<QPushButton>("desktop-payroll-view-management")->isChecked());
    EXPECT_FALSE(find<QPushButton>("desktop-payroll-view-self")->isChecked());
    EXPECT_EQ(sheetFigure(2, "应付合计"), "10,800.00");
    EXPECT_EQ(sheetFigure(3, "姓名"), "合计 · 1 人");
    EXPECT_EQ(page->state().sheetCellText("1:deduction:personal-tax"), "111.90");
    kestrin::testing::saveScreenshot(&window, "payroll-management-sheet");

    QLineEdit *bonus = editSheetCell("desktop-payroll-amount-1-bonus");
    ASSERT_TRUE(bonus);
    EXPECT_EQ(bonus->text(), "1800");
    // Puts the caret behind the last digit so that "0" turns 1800 into 18000. The caret at 5
    // afterwards shows that recalculating the row neither rewrote the text nor moved the caret.
    bonus->setCursorPosition(4);
    QTest::keyClicks(bonus, "0");
    EXPECT_EQ(bonus->text(), "18000");
    EXPECT_EQ(find<QLineEdit>("desktop-payroll-amount-1-bonus"), bonus) << "the editor is never recreated";
    EXPECT_TRUE(bonus->hasFocus());
    EXPECT_EQ(bonus->cursorPosition(), 5);
    // 10,800 − 1,800 + 18,000 = 27,000. With one employee on the sheet, the total row must show
    // the same sum.
    EXPECT_EQ(sheetFigure(2, "应付合计"), "27,000.00");
    EXPECT_EQ(sheetFigure(3, "应付合计"), "27,000.00");
    EXPECT_EQ(sheetFigure(3, "奖金"), "18,000.00");
    // Year to date 10,200 + 27,000 − 10,000 − 2,140 − 2,000 = 23,060 at 3%, less April's 93.90.
    EXPECT_EQ(page->state().sheetCellText("1:deduction:personal-tax"), "597.90") << "the tax follows";
    EXPECT_TRUE(find("desktop-payroll-unsaved-chip")->isVisible());

    // A negative deduction becomes 0 with the caret at its end; a cash above the net pay is cut
    // when the cell is left.
    QLineEdit *fund = editSheetCell("desktop-payroll-amount-1-housing-fund");
    fund->selectAll();
    // The sign and the digit arrive as separate keys, so the correction to 0 has to hold through
    // both. The fund's former 420 is then no longer deducted, which raises the taxed amount from
    // 23,060 to 23,480 and lowers the other deductions from 1,070 to 650.
    QTest::keyClicks(fund, "-");
    QTest::keyClicks(fund, "5");
    EXPECT_EQ(fund->text(), "0");
    EXPECT_EQ(fund->cursorPosition(), 1);
    QLineEdit *cash = editSheetCell("desktop-payroll-cash-1");
    cash->selectAll();
    QTest::keyClicks(cash, "999999");
    // Above the net pay, but left as typed while the editor is open; the cut waits for the Tab.
    EXPECT_EQ(cash->text(), "999999");
    QTest::keyClick(cash, Qt::Key_Tab);
    // Net pay: 27,000 − (650 + the tax of 23,480 at 3% less 93.90 = 610.50).
    EXPECT_EQ(page->state().sheetCellText("1:cash"), "25739.50");
    // The cash now equals the whole net pay, so nothing is left for the bank.
    EXPECT_EQ(sheetFigure(2, "银行发放"), "0.00");
    // The personal tax cell is computed: not editable.
    PayrollSheetModel *model = management()->sheetModel();
    EXPECT_FALSE(model->indexOfKey("desktop-payroll-amount-1-personal-tax").flags() & Qt::ItemIsEditable);

    // Tab moves to the next input cell.
    editSheetCell("desktop-payroll-amount-1-basic-salary");
    QTest::keyClick(find<QLineEdit>("desktop-payroll-amount-1-basic-salary"), Qt::Key_Tab);
    EXPECT_EQ(management()->sheetTable()->scrollView()->currentIndex(),
              model->indexOfKey("desktop-payroll-amount-1-seniority-salary"));

    click("desktop-payroll-save");
    EVENTUALLY_TRUE(payroll.log().contains("POST /records/batch-save"), 5000);
    EVENTUALLY_TRUE(!page->state().sheetDirty(), 5000);
    // Reads the request that was sent, where the corrected 0 and the typed 18000 must appear as
    // numbers.
    const QString body = QString::fromUtf8(payroll.requestsTo("/records/batch-save").last().body);
    EXPECT_TRUE(body.contains(R"("bonus":18000.0)")) << body.toStdString();
    EXPECT_TRUE(body.contains(R"("housing-fund":0.0)")) << body.toStdString();
}

// Whether the cell's painted box carries the error colour.
bool cellPaintsTheMark(PayrollGridView *view, const QModelIndex &index)
{
    // The cell must be scrolled into view first, since just the visible part of the viewport is
    // painted and can be grabbed.
    view->scrollTo(index);
    const QImage image = view->viewport()->grab(view->visualRect(index)).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == QColor(0xC8, 0x3B, 0x36).rgb())
                return true;
    return false;
}

TEST_F(PayrollPageTest, ACellThatDoesNotReadKeepsItsMarkAndTheSaveNamesAndFocusesTheFirstInGridOrder)
{
    openManagement();
    // Gathers error messages alone, so that the size of the list can tell how many saves were
    // refused.
    QStringList errors;
    QObject::connect(&page->state(), &PayrollPageState::message, &window, [&errors](const QString &text, bool isError) {
        if (isError)
            errors.append(text);
    });
    PayrollSheetModel *model = management()->sheetModel();
    PayrollGridView *view = management()->sheetTable()->scrollView();
    // Typed in grid order backwards: the later cell first.
    QLineEdit *fund = editSheetCell("desktop-payroll-amount-1-housing-fund");
    fund->selectAll();
    QTest::keyClicks(fund, "abc");
    QLineEdit *bonus = editSheetCell("desktop-payroll-amount-1-bonus");
    bonus->selectAll();
    // A comma used as a decimal sign is refused with its own advice instead of being read as 15 or
    // 1.5, while "abc" gets the general message.
    QTest::keyClicks(bonus, "1,5");
    QTest::keyClick(bonus, Qt::Key_Tab);
    // An open editor would cover the cell, so the test waits until it is gone and the grid paints
    // the mark itself.
    EVENTUALLY_TRUE(view->indexWidget(model->indexOfKey("desktop-payroll-amount-1-bonus")) == nullptr, 2000);

    for (const char *key : {"desktop-payroll-amount-1-bonus", "desktop-payroll-amount-1-housing-fund"}) {
        SCOPED_TRACE(key);
        const QModelIndex index = model->indexOfKey(key);
        // The full-width comma joins the typed text and the reason, so a screen reader hears both.
        // The tooltip must also say something.
        EXPECT_TRUE(model->data(index, Qt::AccessibleTextRole).toString().contains(QStringLiteral("，")));
        EXPECT_FALSE(model->data(index, Qt::ToolTipRole).toString().isEmpty());
        EXPECT_TRUE(cellPaintsTheMark(view, index));
    }
    EXPECT_EQ(model->data(model->indexOfKey("desktop-payroll-amount-1-bonus"), Qt::AccessibleTextRole).toString(),
              "1,5，金额请用“.”表示小数");
    // The counter-check: a cell that reads well shows no such pixel, so the colour is not simply
    // part of the grid.
    EXPECT_FALSE(cellPaintsTheMark(view, model->indexOfKey("desktop-payroll-amount-1-basic-salary")));

    click("desktop-payroll-save");
    EVENTUALLY_TRUE(!errors.isEmpty(), 3000);
    // The message is made of the employee, the column and the reason. The bonus is named although
    // the housing fund was mistyped first, so grid order decides and not the order of typing.
    EXPECT_EQ(errors.last(), "陈晓 奖金：金额请用“.”表示小数");
    EVENTUALLY_TRUE(view->currentIndex() == model->indexOfKey("desktop-payroll-amount-1-bonus"), 2000);
    EVENTUALLY_TRUE(find<QLineEdit>("desktop-payroll-amount-1-bonus")->hasFocus(), 2000);

    // Mended, the next cell in grid order is named.
    QLineEdit *mended = find<QLineEdit>("desktop-payroll-amount-1-bonus");
    mended->selectAll();
    QTest::keyClicks(mended, "1.5");
    click("desktop-payroll-save");
    // Exactly two: each refused save reports one cell, not all the cells that fail.
    EVENTUALLY_TRUE(errors.size() == 2, 3000);
    EXPECT_EQ(errors.last(), "陈晓 住房公积金：请输入有效金额");
    // Checked after both attempts: a sheet with an unreadable cell must not reach the server even
    // in part.
    EXPECT_FALSE(payroll.log().contains("POST /records/batch-save"));
}

TEST_F(PayrollPageTest, TheTaxTabRecomputesFromATypedDeductionAndSavesIt)
{
    openManagement();
    click("desktop-payroll-tab-tax");
    EVENTUALLY_TRUE(find("desktop-payroll-tax-table")->isVisible(), 5000);
    PayrollTaxModel *model = management()->taxModel();
    ASSERT_EQ(model->lineCount(), 1);
    // Row 2 is the first employee line here as well. Column 5 holds the additional deduction typed
    // below, and column 15 the month's tax that must follow it.
    EXPECT_EQ(model->index(2, 3).data().toString(), "5,000.00");
    EXPECT_EQ(model->index(2, 15).data().toString(), "111.90");
    PayrollGridView *view = management()->taxTable()->scrollView();
    view->setFocus();
    view->setCurrentIndex(model->index(2, 5));
    QLineEdit *additional = find<QLineEdit>("desktop-payroll-tax-additional-1");
    additional->selectAll();
    QTest::keyClicks(additional, "3000");
    // 21,000 − 10,000 − 2,140 − (1,000 + 3,000) = 4,860 at 3%, less April's 93.90.
    EXPECT_EQ(model->index(2, 15).data().toString(), "51.90");
    // The tax tab and the sheet work on the same state, so a deduction typed here changes the
    // sheet's tax cell at once: 4,860 × 3% = 145.80, less 93.90, is 51.90.
    EXPECT_EQ(page->state().sheetCellText("1:deduction:personal-tax"), "51.90");
    EXPECT_TRUE(page->state().taxDirty());
    kestrin::testing::saveScreenshot(&window, "payroll-management-tax");

    click("desktop-payroll-tax-rate-table");
    QWidget *rates = find("desktop-payroll-tax-rate-dialog");
    kestrin::testing::saveScreenshot(rates, "payroll-tax-rate-dialog");
    QTest::keyClick(rates, Qt::Key_Escape);

    // The tax tab has a save of its own, with a separate request and a separate dirty flag from
    // the sheet's.
    click("desktop-payroll-tax-save");
    EVENTUALLY_TRUE(payroll.log().contains("POST /tax-adjustments/batch-save"), 5000);
    EVENTUALLY_TRUE(!page->state().taxDirty(), 5000);
}

TEST_F(PayrollPageTest, TypingInAnotherCellLeavesTheCashSplitAndLeavingTheCellCutsIt)
{
    openManagement();
    QLineEdit *cash = editSheetCell("desktop-payroll-cash-1");
    cash->selectAll();
    QTest::keyClicks(cash, "5000");
    QTest::keyClick(cash, Qt::Key_Tab);
    EXPECT_EQ(page->state().sheetCellText("1:cash"), "5000");

    // "9000" → "9500" passes through "9", a net pay of 739, on the way.
    QLineEdit *basic = editSheetCell("desktop-payroll-amount-1-basic-salary");
    basic->selectAll();
    // The keys are sent one by one so that 9, 95, 950 and 9500 each pass through the calculation.
    // At 9 the net pay is 9 + 1,800 − 1,070 = 739, far below the 5000 in cash, which must still
    // stand.
    for (const char *key : {"9", "5", "0", "0"}) {
        QTest::keyClicks(basic, key);
        EXPECT_EQ(page->state().sheetCellText("1:cash"), "5000") << basic->text().toStdString();
    }
    QTest::keyClick(basic, Qt::Key_Tab);
    // At 9,500 the tax is 126.90 and the net pay 10,103.10, so leaving the cell finds the cash
    // within its limit and cuts nothing.
    EXPECT_EQ(page->state().sheetCellText("1:cash"), "5000");

    // Left below the cash, the row's cash is cut to its net pay: 1 + 1,800 − 1,070 (no tax).
    basic = editSheetCell("desktop-payroll-amount-1-basic-salary");
    basic->selectAll();
    QTest::keyClicks(basic, "1");
    // Still 5000 while the editor is open; the Tab that follows brings it down to 731.
    EXPECT_EQ(page->state().sheetCellText("1:cash"), "5000");
    QTest::keyClick(basic, Qt::Key_Tab);
    EXPECT_EQ(page->state().sheetCellText("1:cash"), "731");
    EXPECT_EQ(sheetFigure(2, "银行发放"), "0.00");
}

TEST_F(PayrollPageTest, WhileASaveRunsTheCellsTakeNoTypingAndTheMonthStays)
{
    openManagement();
    // Holds the answer back for 400 ms, so that the state in the middle of a save lasts long
    // enough to be checked.
    payroll.delay("POST /records/batch-save", 400);
    // Guarded, because the save closes this editor and may delete it; the check below accepts
    // either a null pointer or a hidden widget.
    QPointer<QLineEdit> bonus = editSheetCell("desktop-payroll-amount-1-bonus");
    bonus->selectAll();
    QTest::keyClicks(bonus, "2000");
    click("desktop-payroll-save");
    // Read straight after the click: the page must be locked before control returns to the event
    // loop, or a key could still slip in.
    ASSERT_TRUE(page->state().saving());
    PayrollSheetModel *model = management()->sheetModel();
    EXPECT_FALSE(model->indexOfKey("desktop-payroll-amount-1-bonus").flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(!bonus || !bonus->isVisible()) << "the open editor closes";
    EXPECT_FALSE(find<QToolButton>("payroll-month-previous")->isEnabled());
    EXPECT_FALSE(find<QToolButton>("payroll-month-next")->isEnabled());

    EVENTUALLY_TRUE(!page->state().saving(), 5000);
    const QString body = QString::fromUtf8(payroll.requestsTo("/records/batch-save").last().body);
    // The value was typed without leaving the cell, so the save has to take it from the editor
    // that is still open.
    EXPECT_TRUE(body.contains(R"("bonus":2000.0)")) << body.toStdString();
    EXPECT_FALSE(page->state().sheetDirty());
    EXPECT_TRUE(model->indexOfKey("desktop-payroll-amount-1-bonus").flags() & Qt::ItemIsEditable);
    // The management view lets the user go on to the following month, unlike my payroll, which
    // stops at the current one.
    EXPECT_TRUE(find<QToolButton>("payroll-month-next")->isEnabled());
}

// A failed read of the year to date is said over both tabs with the one control that reads it
// again; typed edits stay through the retry, and no tax line is shown from figures not read.
TEST_F(PayrollPageTest, AFailedTaxDataReadSaysWhatFailedAndItsRetryKeepsTheTypedEdits)
{
    // Must be set before the page is opened, since opening already starts this read.
    payroll.fail("GET /tax-adjustments/batch", "服务繁忙");
    // Opens the page directly, because openManagement would wait for year-to-date figures that
    // cannot arrive here.
    open(financePayrollOpening(store, payrollUser({QStringLiteral("financial:payroll:manage")}), [] {}));
    EVENTUALLY_TRUE(text("desktop-payroll-tax-read-failure-text").contains("服务繁忙"), 5000);
    QPointer<QLineEdit> bonus = editSheetCell("desktop-payroll-amount-1-bonus");
    bonus->selectAll();
    QTest::keyClicks(bonus, "2000");

    click("desktop-payroll-tab-tax");
    // Waits for any read in progress to end, so the hidden table and disabled buttons are judged
    // after the failure and not during loading.
    EVENTUALLY_TRUE(!page->state().loadingTaxData(), 5000);
    EXPECT_FALSE(management()->taxTable()->isVisible());
    EXPECT_FALSE(find("desktop-payroll-tax-save")->isEnabled());
    EXPECT_FALSE(find("desktop-payroll-tax-initial-values")->isEnabled());

    payroll.clearFailures();
    click("desktop-payroll-tax-read-retry");
    EVENTUALLY_TRUE(page->state().taxDataReady(), 5000);
    // Uses findChild, because find would wait for a visible widget and the panel is expected to be
    // hidden by now.
    EVENTUALLY_TRUE(!window.findChild<QWidget *>("desktop-payroll-tax-read-failure")->isVisible(), 3000);
    EXPECT_EQ(page->state().sheetCellText("1:gross:bonus"), "2000");
    EXPECT_TRUE(page->state().sheetDirty());
    PayrollTaxModel *model = management()->taxModel();
    ASSERT_EQ(model->lineCount(), 1);
    // The retry brings the tax line back as an editable one, so the tab is usable again and not
    // just readable.
    EXPECT_TRUE(model->index(2, 5).flags() & Qt::ItemIsEditable);
    EXPECT_EQ(model->index(2, 5).data().toString(), "1000");
    EXPECT_TRUE(find("desktop-payroll-tax-save")->isEnabled());
}

// A save whose answer was lost and whose check failed: the page names 重新核对 and shows it, and
// it checks again with the typed figures kept.
TEST_F(PayrollPageTest, ALostSaveWhoseCheckFailedShowsTheRecheckItNamesAndKeepsTheTypedEdits)
{
    openManagement();
    // The request still reaches the fake and is logged, but its answer is dropped, so the page
    // cannot tell whether the save took effect. With the sheet read failing too, its own check
    // cannot settle the question either.
    payroll.dropAnswers(QStringLiteral("POST /records/batch-save"));
    payroll.fail("GET /sheet", "服务繁忙");
    QPointer<QLineEdit> bonus = editSheetCell("desktop-payroll-amount-1-bonus");
    bonus->selectAll();
    QTest::keyClicks(bonus, "2000");
    click("desktop-payroll-save");
    EVENTUALLY_TRUE(payroll.requestsTo("/records/batch-save").size() == 1 && !page->state().saving(), 5000);
    // The button exists before it is needed, so it is fetched directly and then awaited until it
    // is visible and enabled.
    QWidget *recheck = window.findChild<QWidget *>("desktop-payroll-save-recheck");
    ASSERT_NE(recheck, nullptr);
    EVENTUALLY_TRUE(recheck->isVisible() && recheck->isEnabled(), 3000);
    EXPECT_TRUE(text("desktop-payroll-save-unchecked-failure-text").contains("重新核对"));

    payroll.clearFailures();
    click("desktop-payroll-save-recheck");
    EVENTUALLY_TRUE(!window.findChild<QWidget *>("desktop-payroll-save-unchecked-failure")->isVisible(), 5000);
    EXPECT_EQ(page->state().sheetCellText("1:gross:bonus"), "2000");
    EXPECT_TRUE(page->state().sheetDirty());
    // Checking again must read and not resend: the log still holds the one original save.
    EXPECT_EQ(payroll.requestsTo("/records/batch-save").size(), 1);
}

TEST_F(PayrollPageTest, LeavingWithEditsAsksAndSubmittingMakesTheSheetReadOnly)
{
    openManagement();
    QLineEdit *bonus = editSheetCell("desktop-payroll-amount-1-bonus");
    // One key is enough to make the sheet dirty; the resulting figure does not matter here.
    QTest::keyClicks(bonus, "1");
    click("desktop-payroll-back");
    // Used as a check: find reports a failure by itself if the prompt does not appear.
    find("desktop-payroll-unsaved-dialog");
    click("desktop-payroll-unsaved-dialog-cancel");
    EVENTUALLY_TRUE(!page->state().leavePromptOpen(), 5000);
    EXPECT_TRUE(page->state().sheetDirty());

    click("desktop-payroll-submit");
    find("desktop-payroll-confirm-dialog");
    click("desktop-payroll-confirm-dialog-confirm");
    EVENTUALLY_TRUE(payroll.log().contains("POST /sheet/2026-05/submit-approval"), 5000);
    EVENTUALLY_EQ(find<QLabel>("desktop-payroll-status-chip")->text(), QStringLiteral("审批中"), 5000);
    // All five controls that could change the sheet are disabled while approval is pending. Export
    // stays enabled because it leaves the sheet unchanged.
    for (const char *key : {"desktop-payroll-copy-previous", "desktop-payroll-add-employee", "desktop-payroll-configure-items",
                            "desktop-payroll-save", "desktop-payroll-submit"})
        EXPECT_FALSE(find(key)->isEnabled()) << key;
    EXPECT_TRUE(find("desktop-payroll-export")->isEnabled());
    EXPECT_TRUE(find("desktop-payroll-view-approvals")->isVisible());
    EXPECT_EQ(text("desktop-payroll-status-text"), "当前节点：总经理审批");
    EXPECT_FALSE(management()->sheetModel()->indexOfKey("desktop-payroll-amount-1-bonus").flags() & Qt::ItemIsEditable);
}

}  // namespace payroll_page_test

namespace payroll_page_test {

TEST_F(PayrollPageTest, AddEmployeeConfigureItemsAndExportRunThroughTheirDialogs)
{
    openManagement({QStringLiteral("*")});
    // The selected chip and tab change nothing.
    const int requests = int(payroll.log().size());
    click("desktop-payroll-view-management");
    click("desktop-payroll-tab-table");
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(payroll.log().size(), requests);
    EXPECT_TRUE(find<QPushButton>("desktop-payroll-view-management")->isChecked());
    EXPECT_TRUE(find<QPushButton>("desktop-payroll-tab-table")->isChecked());

    click("desktop-payroll-add-employee");
    QAbstractItemView *list = find<QAbstractItemView>("desktop-payroll-employee-list");
    ASSERT_EQ(list->model()->rowCount(), 1) << "陈晓 is on the sheet already";
    list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    click("desktop-payroll-employee-add");
    // The added employee shows up as a second row without a save, and the total row moves from
    // index 3 to index 4.
    EVENTUALLY_EQ(management()->sheetModel()->employeeRowCount(), 2, 5000);
    EXPECT_EQ(sheetFigure(4, "姓名"), "合计 · 2 人");
    // Rows by department: 财务部 (林雨) before 销售部 (陈晓).
    EXPECT_EQ(sheetFigure(2, "姓名"), "林雨");

    // The horizontal position survives a rebuild of the rows.
    QScrollBar *bar = management()->sheetTable()->scrollView()->horizontalScrollBar();
    bar->setValue(200);
    // "x" matches nobody, so the rows give way to the empty state, and deleting it builds them
    // again. That is the hardest case for keeping the scroll position of 200.
    QTest::keyClicks(find<QWidget>("desktop-payroll-search")->findChild<QLineEdit *>(), "x");
    EXPECT_EQ(page->state().keyword(), "x");
    EXPECT_EQ(find<QLabel>("payroll-state-title")->text(), "没有符合条件的员工");
    QTest::keyClick(find<QWidget>("desktop-payroll-search")->findChild<QLineEdit *>(), Qt::Key_Backspace);
    EVENTUALLY_EQ(management()->sheetModel()->employeeRowCount(), 2, 5000);
    EXPECT_EQ(bar->value(), 200);

    // The added row is an unsaved edit: the item configuration asks first.
    click("desktop-payroll-configure-items");
    click("desktop-payroll-unsaved-dialog-discard");
    find("desktop-payroll-config-dialog");
    click("payroll-dialog-cancel");
    EVENTUALLY_TRUE(!page->state().applyingItemConfig(), 5000);
    // Cancelling after the discard must leave the stored items as they were, so no request may
    // have been sent.
    EXPECT_FALSE(payroll.log().contains("POST /items"));

    const QString path = QDir::temp().filePath("payroll-page-test-export.csv");
    // A file left by an earlier run would satisfy the wait below before anything had been
    // exported.
    QFile::remove(path);
    // Answers in place of the native file dialog, which a test could not operate. The path is
    // captured by value, so it stays with the chooser while the coroutine uses it.
    setPayrollSavePathChooser([path](QWidget *, QString, QString name, QString) -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(name, "工资表-2026-05.csv");
        co_return path;
    });
    click("desktop-payroll-export");
    EVENTUALLY_TRUE(QFile::exists(path) && !page->state().exporting(), 5000);
    // Put back after the export has finished, since the coroutine reads its path from the chooser
    // and later tests must not inherit it.
    setPayrollSavePathChooser({});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file has to start with the three bytes of the UTF-8 byte order mark, by which
    // spreadsheet programs recognise the encoding of the Chinese text.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF"));
}

TEST_F(PayrollPageTest, FromTheSpendPageWithoutThePermissionOnlyMyPayrollShows)
{
    // The finance entry with no permissions at all: the management button is not created, not
    // merely hidden, and the page starts on my payroll.
    openManagement({});
    EXPECT_FALSE(window.findChild<QWidget *>("desktop-payroll-view-management"));
    EXPECT_TRUE(find<QPushButton>("desktop-payroll-view-self")->isChecked());
    EXPECT_TRUE(find("desktop-payroll-self-view")->isVisible());
}

}  // namespace payroll_page_test
