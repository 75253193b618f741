// The month calendar with day counts, in a bottom sheet titled "按日期查看": a Monday-first grid
// of 42 days, each day with its count badge, the chosen day marked; arrows step the month and
// load its counts (grid hidden and arrows off meanwhile). A tap on any day, also one of the
// neighbouring months, closes the sheet with that day.
#pragma once

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace kestrin::ui {
class BottomSheet;
}

namespace kestrin::chronicle {

class DayCountCalendar : public QWidget
{
    Q_OBJECT
public:
    DayCountCalendar(backend::ApiClientPtr client, QDate initialMonth, std::optional<QDate> selectedDate,
                     QWidget *parent = nullptr);

    QDate displayedMonth() const { return m_displayedMonth; }
    bool loading() const { return m_loading; }
    qint64 countOf(QDate day) const;
    std::optional<QDate> selectedDate() const { return m_selectedDate; }
    // Steps the month by −1 or +1 and loads its counts.
    QCoro::Task<> changeChronicleMonth(int step);
    QCoro::Task<> loadCalendarCounts();

Q_SIGNALS:
    void dayPicked(QDate day);
    void cancelled();

private:
    void rebuild();

    backend::ApiClientPtr m_client;
    QDate m_displayedMonth;
    std::optional<QDate> m_selectedDate;
    QHash<QString, qint64> m_dayCounts;
    bool m_loading = true;
    QLabel *m_monthLabel;
    QPushButton *m_previous;
    QPushButton *m_next;
    QWidget *m_grid;
    QWidget *m_progress;
};

// One day of the grid: number, fill, border and badge drawn from its count and selection.
class CalendarDayCell : public QWidget
{
    Q_OBJECT
public:
    CalendarDayCell(QDate day, qint64 count, bool inMonth, bool selected, QWidget *parent = nullptr);
    QDate day() const { return m_day; }
    QRect badgeRect() const;
    QSize sizeHint() const override { return {40, 40}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

Q_SIGNALS:
    void tapped(QDate day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QDate m_day;
    qint64 m_count;
    bool m_inMonth;
    bool m_selected;
};

// Shows the calendar sheet over anchor's window and completes with the day picked, or none when
// it is closed without one.
QCoro::Task<std::optional<QDate>> openChronicleDateCalendar(QWidget *anchor, backend::ApiClientPtr client,
                                                            QDate initialMonth, std::optional<QDate> selectedDate);

}  // namespace kestrin::chronicle
