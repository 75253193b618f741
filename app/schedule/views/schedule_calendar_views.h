// The body of the schedule calendar card: the day cell (week row or month grid), the calendar
// panel, the day panel with its list of entries. They show what they are given and report taps.
#pragma once

#include "app/schedule/schedule_entry.h"

#include <QAbstractButton>
#include <QDate>
#include <QWidget>

class QLabel;
class QStackedWidget;

#include <functional>

namespace kestrin::schedule {

class ScheduleDayList;

struct ScheduleDayCellInput {
    QDate date;
    QString weekdayLabel;  // week row only
    int count = 0;
    bool selected = false;
    bool today = false;
    bool outsideMonth = false;
    bool compact = false;  // month grid
};

// One day; view key "schedule-day-<date key>".
class ScheduleDayCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScheduleDayCell(ScheduleDayCellInput input, QWidget *parent = nullptr);
    const ScheduleDayCellInput &input() const { return m_input; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScheduleDayCellInput m_input;
};

// What the calendar panel and the day panel read of the card.
struct ScheduleCalendarView {
    bool monthMode = true;
    QDate selected;
    QDate today;
    std::function<int(QDate)> dayCount;
    QList<ScheduleEntry> entries;  // of the selected day
    std::function<void(QDate)> selectDay;
    std::function<void(const ScheduleEntry &)> openEntry;
};

// "desktop-schedule-calendar-panel": the week row or the 6 × 7 month grid.
QWidget *scheduleCalendarPanel(const ScheduleCalendarView &view);
// "desktop-schedule-day-panel": the selected day's title and its entries as a list, or
// "当天暂无安排". Kept across refreshes: the same entries keep the list as it is.
class ScheduleDayPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleDayPanel(std::function<void(const ScheduleEntry &)> openEntry, QWidget *parent = nullptr);
    void showDay(QDate day, const QList<ScheduleEntry> &entries);
    ScheduleDayList *list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QStackedWidget *m_body;
    ScheduleDayList *m_list;
    QWidget *m_empty;
};

}  // namespace kestrin::schedule
