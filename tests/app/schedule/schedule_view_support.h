#pragma once
// What the schedule view tests share: a shown window to host a view, finding shown widgets and
// top-level dialogs by view key, and driving the date and time pickers.

#include "app/schedule/views/schedule_day_list.h"
#include "schedule_test_support.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"
#include "support/snack_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace schedule_testing {

// The shown widget of that type and view key under root (panels drawn again leave hidden ones
// behind until the event loop deletes them).
template <typename T = QWidget>
T *shown(const QWidget *root, const QString &key)
{
    if (!root)
        return nullptr;
    for (T *widget : root->findChildren<T *>(key))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Where the shown day list draws the entry of that row key (empty when it does not hold it), and a
// click there.
inline QRect entryRect(const QWidget *root, const QString &rowKey)
{
    auto *list = shown<kestrin::schedule::ScheduleDayList>(root, QStringLiteral("desktop-schedule-item-list"));
    return list ? list->entryRect(rowKey) : QRect();
}

inline void clickEntry(const QWidget *root, const QString &rowKey)
{
    auto *list = shown<kestrin::schedule::ScheduleDayList>(root, QStringLiteral("desktop-schedule-item-list"));
    ASSERT_NE(list, nullptr);
    const QRect rect = list->entryRect(rowKey);
    ASSERT_FALSE(rect.isEmpty()) << rowKey.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A text of the entry of that row key in the shown day list.
inline QString entryText(const QWidget *root, const QString &rowKey, int role)
{
    auto *list = shown<kestrin::schedule::ScheduleDayList>(root, QStringLiteral("desktop-schedule-item-list"));
    const int row = list ? list->entries()->rowOfKey(rowKey) : -1;
    return row < 0 ? QStringLiteral("<none: %1>").arg(rowKey) : list->entries()->index(row).data(role).toString();
}

// A visible top-level window (dialog) with that view key.
inline QWidget *topLevel(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == key && widget->isVisible())
            return widget;
    return nullptr;
}

inline QWidget *waitForTopLevel(const QString &key, int ms = 3000)
{
    QWidget *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return (found = topLevel(key)) != nullptr; }, ms));
    return found;
}

// A window of the given size that a view fills.
struct HostWindow {
    QWidget window;
    QVBoxLayout *column;
    explicit HostWindow(QSize size = QSize(1280, 800))
    {
        column = new QVBoxLayout(&window);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kestrin::testing::kWaitCeilingMs)) << "the host window was never shown";
    }
};

inline void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Types the text key by key as a user does (keyClicks takes only ASCII).
inline void typeInto(QWidget *editor, const QString &text)
{
    editor->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Picks the day in the open date picker (its confirm button), then, when asked, the time in the
// time picker that follows.
inline bool pickDateAndTime(QDate day, std::optional<QTime> time = std::nullopt)
{
    QWidget *dates = waitForTopLevel(QStringLiteral("date-picker-dialog"));
    if (!dates)
        return false;
    dates->findChild<QCalendarWidget *>(QStringLiteral("date-picker-calendar"))->setSelectedDate(day);
    QTest::mouseClick(dates->findChild<QPushButton *>(QStringLiteral("date-picker-confirm")), Qt::LeftButton);
    if (!time)
        return true;
    QWidget *times = waitForTopLevel(QStringLiteral("time-of-day-picker-dialog"));
    if (!times)
        return false;
    auto *entry = times->findChild<QLineEdit *>(QStringLiteral("time-of-day-picker-entry"));
    entry->selectAll();
    QTest::keyClicks(entry, time->toString(QStringLiteral("HH:mm")));
    QTest::mouseClick(times->findChild<QPushButton *>(QStringLiteral("time-of-day-picker-confirm")), Qt::LeftButton);
    return true;
}

// The text of the newest snack bar shown over the widget's window ("" when none).
inline QString snackText(QWidget *over)
{
    return over ? kestrin::testing::newestSnackText(over->window()) : QString();
}

}  // namespace schedule_testing
