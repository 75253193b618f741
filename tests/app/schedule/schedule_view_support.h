#pragma once
// What the schedule view tests share: a shown window to host a view, finding shown widgets and
// top-level dialogs by view key, and driving the date and time pickers.

#include "schedule_test_support.h"
#include "support/eventually.h"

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
    (void)kestrin::testing::waitFor([&] { return (found = topLevel(key)) != nullptr; }, ms);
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
        (void)QTest::qWaitForWindowExposed(&window);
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

// The text of the snack bar shown over the widget's window ("" when none).
inline QString snackText(QWidget *over)
{
    if (!over)
        return QString();
    auto *label = shown<QLabel>(over->window(), QStringLiteral("desktop-snack-bar-text"));
    return label ? label->text() : QString();
}

}  // namespace schedule_testing
