// The item-application form controls: field grid widths, the date window, the date-time field
// and the time picker.
#include "pre_apply_test_support.h"

using namespace pre_apply_test;

TEST(PreApplyControls, FieldGridWidthsAndDateWindow)
{
    // Two columns share the width with a gap of 12 between them: (1000 - 12) / 2 = 494. At 700
    // there is one column, so an item takes the full width without asking for it.
    EXPECT_EQ(PreApplyFieldGrid::itemWidth(1000, false), 494);
    EXPECT_EQ(PreApplyFieldGrid::itemWidth(1000, true), 1000);
    EXPECT_EQ(PreApplyFieldGrid::itemWidth(700, false), 700);
    PreApplyFieldGrid grid;
    auto *line = new PreApplyTextInput(QStringLiteral("目的地"));
    auto *block = new PreApplyTextInput(QStringLiteral("行程说明"), true, 4);
    grid.addItem(line, false);
    // The block input is added without asking for the full row, yet it is expected at 1000. The
    // grid has to widen such an input by itself.
    grid.addItem(block, false);
    grid.resize(1000, 400);
    grid.show();
    // Lets the layout run before the widths are read; the same is needed after the second resize.
    QApplication::processEvents();
    EXPECT_EQ(line->width(), 494);
    EXPECT_EQ(block->width(), 1000);
    grid.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(line->width(), 700);
    // The window runs from 1 January five years back to 1 January five years ahead, whatever the
    // day within the year: 2026 gives 2021 and 2031. The last year therefore offers a single day.
    EXPECT_EQ(PreApplyDateField::firstPickableDate(QDate(2026, 7, 9)), QDate(2021, 1, 1));
    EXPECT_EQ(PreApplyDateField::lastPickableDate(QDate(2026, 7, 9)), QDate(2031, 1, 1));
}

TEST(PreApplyControls, DateTimeFieldAndTimePicker)
{
    QWidget window;
    window.resize(900, 700);
    auto *field = new PreApplyDateField(QStringLiteral("期望完成时间"), QStringLiteral("2024-05-08 10:00"), true, &window);
    field->setGeometry(10, 10, 300, 70);
    window.show();
    std::optional<QString> picked;
    QObject::connect(field, &PreApplyDateField::picked, [&](const QString &text) { picked = text; });

    // Choosing goes through two dialogs. The date is confirmed unchanged, which keeps 2024-05-08,
    // and then the time dialog opens. A dialog that does not come in time gives null, so callers
    // assert on the result.
    const auto openTimePicker = [&]() -> QWidget * {
        QTest::mouseClick(field->button(), Qt::LeftButton);
        QWidget *dates = nullptr;
        if (!preApplyWait([&] { return (dates = preApplyDialog("date-picker-dialog")); }))
            return nullptr;
        QTest::mouseClick(dates->findChild<QPushButton *>("date-picker-confirm"), Qt::LeftButton);
        QWidget *times = nullptr;
        preApplyWait([&] { return (times = preApplyDialog("time-of-day-picker-dialog")); });
        return times;
    };
    // Cancel, then a click outside: the field keeps its value.
    QWidget *times = openTimePicker();
    ASSERT_TRUE(times);
    EXPECT_EQ(times->findChild<QLineEdit *>("time-of-day-picker-entry")->text(), QStringLiteral("10:00"));
    QTest::mouseClick(times->findChild<QPushButton *>("time-of-day-picker-cancel"), Qt::LeftButton);
    // Dialogs are looked up by name, so the old one has to be gone before the next is opened, or
    // the lookup could return the closing one.
    EVENTUALLY_TRUE(preApplyDialog("time-of-day-picker-dialog") == nullptr, 2000);
    times = openTimePicker();
    ASSERT_TRUE(times);
    // The click is sent to the native window and not to a widget, at a corner away from the field.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(880, 680));
    // A signal that must not come cannot be waited for, so a wrong one gets 50 ms to show up.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_FALSE(picked.has_value());

    // Keys: Up steps the hour, Right moves to the minutes, Down steps them back.
    times = openTimePicker();
    ASSERT_TRUE(times);
    kestrin::testing::saveScreenshot(times, "time-of-day-picker");
    auto *dial = times->findChild<ui::TimeDial *>("time-of-day-picker-dial");
    // From 10:00, Up gives 11:00, Right moves to the minutes, and Down wraps 00 to 59 without
    // taking an hour back, which leaves 11:59.
    QTest::keyClick(dial, Qt::Key_Up);
    QTest::keyClick(dial, Qt::Key_Right);
    QTest::keyClick(dial, Qt::Key_Down);
    EXPECT_EQ(times->findChild<QLineEdit *>("time-of-day-picker-entry")->text(), QStringLiteral("11:59"));
    QTest::mouseClick(times->findChild<QPushButton *>("time-of-day-picker-confirm"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return picked.has_value(); }));
    EXPECT_EQ(*picked, QStringLiteral("2024-05-08 11:59"));

    // Typed entry wins.
    picked.reset();
    times = openTimePicker();
    ASSERT_TRUE(times);
    auto *entry = times->findChild<QLineEdit *>("time-of-day-picker-entry");
    entry->clear();
    QTest::keyClicks(entry, QStringLiteral("18:30"));
    QTest::keyClick(entry, Qt::Key_Return);
    // Return in the entry confirms without the button. picked was emptied first, so only a new
    // signal can end this wait.
    ASSERT_TRUE(preApplyWait([&] { return picked.has_value(); }));
    EXPECT_EQ(*picked, QStringLiteral("2024-05-08 18:30"));
}
