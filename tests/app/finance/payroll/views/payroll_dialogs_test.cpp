// The payroll dialogs offscreen: the month picker, the unsaved-change prompt, the confirmations
// and the floating message, found by view key and clicked.
#include "app/finance/payroll/views/payroll_dialogs.h"
#include "app/finance/payroll/views/payroll_month_picker_dialog.h"
#include "app/ui/format/clock.h"
#include "app/ui/theme/theme.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace payroll_dialogs_test_scope {
using namespace kestrin::finance;
using kestrin::fakes::waitForTask;

namespace payroll_dialogs_test {

// A shown window to open the dialogs over, the clock in May 2026.
class PayrollDialogs : public ::testing::Test
{
protected:
    // The picker takes the current month from this clock: it decides which months are disabled and
    // where the list of years begins.
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    QWidget window;

    // Runs once before the first test of the suite; later checks compare colours with this theme.
    static void SetUpTestSuite() { kestrin::ui::applyTheme(*qApp); }

    // The window is shown because child widgets count as visible only when their parents are.
    void SetUp() override
    {
        window.resize(1000, 700);
        window.show();
    }

    // Polls, since a dialog may appear after the call that asks for it. A widget that is a window
    // must also be visible, while one inside a dialog only has to exist. On a timeout the check
    // fails but the test goes on with a null pointer, so assert the result before using it where
    // the widget may be missing.
    template <typename T = QWidget>
    T *find(const char *key)
    {
        T *found = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            found = window.findChild<T *>(QString::fromUtf8(key));
            return found && (!found->isWindow() || found->isVisible());
        }));
        return found;
    }
};

// The years run from 2026 back to 2006, 21 entries. In the current year the months after May are
// disabled, and the month passed in is the one marked.
TEST_F(PayrollDialogs, MonthPickerMarksDisablesAndAnswersByYear)
{
    // The last argument selects the layout: true gives four columns, false three.
    auto answer = showPayrollMonthPicker(&window, "2026-05", true);
    auto *dialog = find<QDialog>("payroll-month-picker-dialog");
    ASSERT_TRUE(dialog);
    auto *years = find<QComboBox>("payroll-month-year-selector");
    ASSERT_EQ(years->count(), 21);
    EXPECT_EQ(years->itemText(0), "2026 年");
    EXPECT_EQ(years->itemText(20), "2006 年");
    EXPECT_EQ(years->currentText(), "2026 年");
    for (int month = 1; month <= 12; ++month) {
        // The UTF-8 bytes are a temporary that lives until the end of this statement, which covers
        // the whole search.
        auto *option = find<QPushButton>(QStringLiteral("payroll-month-option-%1").arg(month).toUtf8().constData());
        EXPECT_EQ(option->text(), QStringLiteral("%1 月").arg(month));
        EXPECT_EQ(option->isEnabled(), month <= 5) << month;
        EXPECT_EQ(option->isChecked(), month == 5) << month;
    }
    // Four columns: the fifth month starts the second row.
    EXPECT_EQ(find("payroll-month-option-4")->y(), find("payroll-month-option-1")->y());
    EXPECT_GT(find("payroll-month-option-5")->y(), find("payroll-month-option-1")->y());
    kestrin::testing::saveScreenshot(dialog, "payroll-month-picker");

    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it itself.
    years->setCurrentIndex(1);
    Q_EMIT years->activated(1);
    EXPECT_TRUE(find<QPushButton>("payroll-month-option-12")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("payroll-month-option-5")->isChecked()) << "the mark stays in 2026";
    // The answer joins the year chosen in the list with the month clicked: 2025 and March give
    // "2025-03".
    QTest::mouseClick(find("payroll-month-option-3"), Qt::LeftButton);
    EXPECT_EQ(waitForTask(std::move(answer)), std::optional<QString>("2025-03"));
}

// 2001 lies before the usual 21 years, so it is added as a 22nd entry at the end and the given
// month can still be shown. December is enabled because the whole year is past. Cancelling answers
// with no month, which differs from choosing the marked one again.
TEST_F(PayrollDialogs, MonthPickerNarrowLayoutOldYearAndCancel)
{
    auto answer = showPayrollMonthPicker(&window, "2001-03", false);
    auto *years = find<QComboBox>("payroll-month-year-selector");
    ASSERT_EQ(years->count(), 22);
    EXPECT_EQ(years->itemText(21), "2001 年");
    EXPECT_EQ(years->currentText(), "2001 年");
    EXPECT_TRUE(find<QPushButton>("payroll-month-option-3")->isChecked());
    EXPECT_TRUE(find<QPushButton>("payroll-month-option-12")->isEnabled());
    // Three columns: the fourth month starts the second row.
    EXPECT_GT(find("payroll-month-option-4")->y(), find("payroll-month-option-1")->y());
    EXPECT_EQ(find("payroll-month-option-3")->y(), find("payroll-month-option-1")->y());
    QTest::mouseClick(find("payroll-month-picker-cancel"), Qt::LeftButton);
    EXPECT_EQ(waitForTask(std::move(answer)), std::nullopt);
}

TEST_F(PayrollDialogs, LeavePromptAnswersEachButtonAndDisablesSave)
{
    const std::pair<const char *, DesktopPayrollLeaveAction> buttons[] = {
        {"desktop-payroll-unsaved-dialog-cancel", DesktopPayrollLeaveAction::cancel},
        {"desktop-payroll-unsaved-dialog-discard", DesktopPayrollLeaveAction::discard},
        {"desktop-payroll-unsaved-dialog-save", DesktopPayrollLeaveAction::save},
    };
    for (const auto &[key, expected] : buttons) {
        // The task is kept and awaited after the click; awaiting it here would block, as nobody
        // would press a button.
        auto answer = askPayrollLeave(&window, "工资表尚未保存，是否先保存再继续？", true);
        auto *dialog = find<QDialog>("desktop-payroll-unsaved-dialog");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(find<QLabel>("desktop-payroll-unsaved-dialog-content")->text(), "工资表尚未保存，是否先保存再继续？");
        if (expected == DesktopPayrollLeaveAction::save)
            kestrin::testing::saveScreenshot(dialog, "payroll-unsaved-dialog");
        QTest::mouseClick(find(key), Qt::LeftButton);
        EXPECT_EQ(waitForTask(std::move(answer)), std::optional(expected)) << key;
        // The closed dialog may outlive its answer for a moment. The next pass searches by the
        // same key and could find the old one, so it must be gone first.
        EVENTUALLY_TRUE(!window.findChild<QDialog *>("desktop-payroll-unsaved-dialog"), 2000);
    }
    // With the last argument false, saving is not offered, while cancel still works.
    auto answer = askPayrollLeave(&window, "个税数据尚未保存，是否先保存再继续？", false);
    EXPECT_FALSE(find<QPushButton>("desktop-payroll-unsaved-dialog-save")->isEnabled());
    // A click beside the dialog does not close it.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { auto *dialog = find<QDialog>("desktop-payroll-unsaved-dialog"); return dialog && dialog->isVisible(); }));
    // A close that came late would be missed by an immediate check, so the test waits briefly
    // before looking again.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_TRUE(find<QDialog>("desktop-payroll-unsaved-dialog")->isVisible());
    // The answer is still pending after the click outside, and the cancel button is what completes
    // it.
    QTest::mouseClick(find("desktop-payroll-unsaved-dialog-cancel"), Qt::LeftButton);
    EXPECT_EQ(waitForTask(std::move(answer)), std::optional(DesktopPayrollLeaveAction::cancel));
}

// The last field of the request marks a destructive action: true puts the theme's error colour on
// the confirm button, false leaves it without a style sheet of its own.
TEST_F(PayrollDialogs, ConfirmationsAnswerYesOnlyForTheConfirmButton)
{
    auto removal = askPayrollConfirmation(
        &window, {"移除工资记录", "确认从 2026-05 工资表中移除“陈晓”吗？保存后生效。", "移除", true});
    auto *confirm = find<QPushButton>("desktop-payroll-confirm-dialog-confirm");
    EXPECT_EQ(confirm->text(), "移除");
    EXPECT_TRUE(confirm->styleSheet().contains(kestrin::ui::appTheme().scheme.error.name()));
    kestrin::testing::saveScreenshot(find("desktop-payroll-confirm-dialog"), "payroll-remove-confirmation");
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(waitForTask(std::move(removal)));
    // Both questions use the same keys, so the first dialog must be gone before the second is
    // searched for.
    EVENTUALLY_TRUE(!window.findChild<QDialog *>("desktop-payroll-confirm-dialog"), 2000);

    auto submission = askPayrollConfirmation(&window, {"提交工资审批", "将先保存 2026-05 工资表，再提交审批。", "确认提交", false});
    EXPECT_TRUE(find<QPushButton>("desktop-payroll-confirm-dialog-confirm")->styleSheet().isEmpty());
    // Cancelling completes the task with false, so a caller can go ahead on true alone.
    QTest::mouseClick(find("desktop-payroll-confirm-dialog-cancel"), Qt::LeftButton);
    EXPECT_FALSE(waitForTask(std::move(submission)));
}

// The last argument of the message call marks it as an error.
TEST_F(PayrollDialogs, MessagesAre360WideAndErrorsTakeTheErrorColour)
{
    showPayrollMessage(&window, "请检查个税扣除金额格式", true);
    QWidget *bar = find("desktop-snack-bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->width(), 360);
    // Samples the middle of the bar three pixels below its top edge, where the background shows
    // rather than the text or a corner.
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->width() / 2, 3), kestrin::ui::appTheme().scheme.error);
}

}  // namespace payroll_dialogs_test

}  // namespace payroll_dialogs_test_scope
