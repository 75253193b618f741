/*
 * Drives the date field and the single-day and range pickers as a user would, and checks what each
 * one hands back. A pick is started as a task and left pending while the test finds the dialog
 * among the top-level windows, answers it, and only then waits for the task. Waiting earlier would
 * block on a dialog that nobody answers. Confirming gives a date or a range, while cancelling,
 * pressing Escape, clicking outside or losing the parent window gives an empty optional.
 */
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/date_picker_field.h"
#include "controls_test_support.h"
#include "support/pixel_checks.h"
#include "fakes/wait_for_task.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>

#include <QCoroTask>

using namespace kestrin::ui;

namespace {

using DatePickerTest = test_support::ThemedTest;

// Polls for up to two seconds and gives null on a timeout, so callers assert on the result. The
// visibility check matters when a test opens a second picker, because a closed dialog may still be
// among the top-level widgets.
QDialog *openPicker()
{
    QDialog *found = nullptr;
    const bool shown = kestrin::testing::waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("date-picker-dialog") && w->isVisible())
                    found = qobject_cast<QDialog *>(w);
            return found != nullptr;
        },
        2000);
    return shown ? found : nullptr;
}

TEST_F(DatePickerTest, FieldOpensThePickerOverTheFixedRangeAndTakesThePick)
{
    QWidget window;
    auto *field = new DatePickerField(QStringLiteral("业务日期"), QDate(), &window);
    field->resize(300, 60);
    window.show();
    EXPECT_EQ(field->displayText(), QStringLiteral("请选择业务日期"));
    auto *icon = field->findChild<QLabel *>(QStringLiteral("date-picker-field-icon"));
    ASSERT_NE(icon, nullptr);
    // Looks at the drawn pixels, since an icon label can exist and still paint nothing.
    EXPECT_GT(kestrin::test_support::pixelsNear(icon->grab().toImage(), appTheme().controls.textField.iconColor, 16),
              20);
    QSignalSpy changed(field, &DatePickerField::dateChanged);

    QTest::mouseClick(field, Qt::LeftButton);
    QDialog *dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    auto *calendar = dialog->findChild<QCalendarWidget *>();
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    // The field has no date yet, so the calendar falls back to today.
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    calendar->setSelectedDate(QDate(2024, 3, 7));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-confirm")), Qt::LeftButton);

    // The field reports the pick through its signal some time after the click, so the count is
    // waited for before the arguments are read.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return changed.count() == 1; }, 2000));
    EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2024, 3, 7));
    EXPECT_EQ(field->findChild<QLabel *>(QStringLiteral("date-picker-field-value"))->text(), QStringLiteral("2024-03-07"));

    // Dismissing the picker changes nothing; it opens on the field's date.
    QTest::mouseClick(field, Qt::LeftButton);
    dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>()->selectedDate(), QDate(2024, 3, 7));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-cancel")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (changed.count()) == (1); }));
    // The count is already 1 from the first pick, so the wait above passes at once. This pause is
    // what gives an unwanted second signal time to arrive.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(field->date(), QDate(2024, 3, 7));
}

TEST_F(DatePickerTest, PickDateClampsTheInitialDayAndUsesTheGivenTexts)
{
    QWidget window;
    window.show();
    // The dates are the first day, the initial day and the last day. The initial 2200-05-05 lies
    // beyond the last day, so the calendar must open on 2027-12-31, and accepting it untouched
    // returns that day.
    auto task = pickDate(&window, QDate(2020, 1, 1), QDate(2200, 5, 5), QDate(2027, 12, 31),
                         {QStringLiteral("选择余额截止日期"), QStringLiteral("确定"), QStringLiteral("取消")});
    QDialog *dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("date-picker-help"))->text(), QStringLiteral("选择余额截止日期"));
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>()->selectedDate(), QDate(2027, 12, 31));
    dialog->accept();
    const std::optional<QDate> picked = kestrin::fakes::waitForTask(std::move(task));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, QDate(2027, 12, 31));
}

TEST_F(DatePickerTest, ClickOutsideDismissesWithNothingPicked)
{
    QWidget window;
    // The window is large enough that the dialog over its middle leaves the corner at (5, 5)
    // uncovered for the outside click.
    window.resize(900, 700);
    window.show();
    auto task = pickDate(&window, QDate(2020, 1, 1), QDate(2024, 1, 1), QDate(2100, 1, 1));
    QDialog *dialog = openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(window.geometry().contains(dialog->geometry().center()));
    // Closing may also delete the dialog. The guarded pointer turns null in that case, so the wait
    // below can accept either outcome without touching a deleted object.
    QPointer<QDialog> guard = dialog;
    // Through the window system, as a real click arrives (a popup sees clicks outside it only there).
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return guard.isNull() || !guard->isVisible(); }, 2000));
    EXPECT_EQ(kestrin::fakes::waitForTask(std::move(task)), std::nullopt);
}

TEST_F(DatePickerTest, PickerGoingAwayWithItsWindowGivesNothing)
{
    // Allocated on the heap so that the test can delete it while the pick is still pending.
    auto *window = new QWidget;
    window->show();
    auto task = pickDate(window, QDate(2020, 1, 1), QDate(2024, 1, 1), QDate(2100, 1, 1));
    ASSERT_NE(openPicker(), nullptr);
    delete window;  // takes the dialog with it
    // The task must still finish once its dialog is destroyed; otherwise the caller would stay
    // suspended for good.
    EXPECT_EQ(kestrin::fakes::waitForTask(std::move(task)), std::nullopt);
}

// Unlike openPicker, this records the failure itself when the dialog does not appear. It still
// returns null then, so callers have to check before using it.
QDialog *openRangePicker()
{
    QDialog *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("date-range-picker-dialog") && w->isVisible())
                    found = qobject_cast<QDialog *>(w);
            return found != nullptr;
        },
        2000));
    return found;
}

TEST_F(DatePickerTest, RangePickerTakesTwoTapsAndGivesNothingWhenCancelledOrEscaped)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const std::optional<DateRange> preset = DateRange{QDate(2026, 5, 1), QDate(2026, 5, 31)};

    // The preset range can be confirmed as it is; two taps pick a new one (a day before the start restarts).
    auto task = pickDateRange(&window, QDate(2021, 1, 1), preset, QDate(2027, 12, 31));
    QDialog *dialog = openRangePicker();
    ASSERT_NE(dialog, nullptr);
    auto *calendar = dialog->findChild<QCalendarWidget *>();
    EXPECT_EQ(calendar->minimumDate(), QDate(2021, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2027, 12, 31));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("date-picker-confirm"));
    // The preset already has both ends, so confirming is allowed before any tap.
    EXPECT_TRUE(confirm->isEnabled());
    // The taps are sent by emitting the calendar's clicked signal. June 10 drops the preset and
    // becomes a lone start. June 3 is earlier, so it replaces that start instead of closing a
    // range, and June 12 then completes June 3 to June 12.
    Q_EMIT calendar->clicked(QDate(2026, 6, 10));
    EXPECT_FALSE(confirm->isEnabled());  // a start without an end
    Q_EMIT calendar->clicked(QDate(2026, 6, 3));
    Q_EMIT calendar->clicked(QDate(2026, 6, 12));
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(kestrin::fakes::waitForTask(std::move(task)), (DateRange{QDate(2026, 6, 3), QDate(2026, 6, 12)}));

    // Both ways out begin with a valid preset and must still give nothing, so the preset is not
    // returned as if it had been chosen. The flag is printed on failure to tell Escape from the
    // cancel button.
    for (const bool escape : {false, true}) {
        auto cancelled = pickDateRange(&window, QDate(2021, 1, 1), preset, QDate(2027, 12, 31));
        dialog = openRangePicker();
        ASSERT_NE(dialog, nullptr);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-cancel")), Qt::LeftButton);
        EXPECT_EQ(kestrin::fakes::waitForTask(std::move(cancelled)), std::nullopt) << escape;
    }
}

}  // namespace
