// The journal date-range dialog ("选择流水日期", 460 wide): the start and end tiles, the presets
// "本月", "上月" and "近 7 天", a calendar for the day being edited, "取消" and "确定". Only "确定"
// returns a range; a click outside does not close it.
#pragma once

#include "app/finance/cashier/journal_date_range.h"
#include "app/ui/controls/barrier_dialog.h"

#include <QCoroTask>

class QCalendarWidget;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

// Key "desktop-cashier-date-range-dialog"; tiles "desktop-cashier-date-range-start" and "-end",
// presets "-this-month", "-last-month", "-last-7-days", buttons "-close", "-cancel", "-confirm";
// the calendar "desktop-cashier-calendar-" + "start" or "end" + "-" + the shown day in ms.
class JournalDateRangeDialog : public kestrin::ui::BarrierDialog
{
    Q_OBJECT
public:
    JournalDateRangeDialog(QWidget *window, const kestrin::ui::DateRange &initial, QDate firstDate, QDate lastDate);

    const JournalDateRangeEdit &edit() const { return m_edit; }
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    void showEdit();

    JournalDateRangeEdit m_edit;
    QDate m_firstDate;
    QDate m_lastDate;
    QPushButton *m_startTile;
    QPushButton *m_endTile;
    QVBoxLayout *m_calendarSlot;
    QCalendarWidget *m_calendar = nullptr;
};

// The chosen range, or none when it was closed without "确定".
QCoro::Task<std::optional<kestrin::ui::DateRange>> pickJournalDateRange(QWidget *context, kestrin::ui::DateRange initial,
                                                                         QDate firstDate, QDate lastDate);

}  // namespace kestrin::finance
