// The schedule calendar card of the home workbench ("我的日程"): header with paging, mode and
// actions, today's summary with its chips, the loading bar and error, then the calendar panel
// beside (from 840 wide) or above the day panel. It draws its state again whenever it changes.
#pragma once

#include "app/backend/api_client.h"
#include "app/schedule/schedule_calendar_state.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kestrin::ui {
class ElidedLabel;
class SegmentedTabBar;
}

namespace kestrin::schedule {

class ScheduleDayPanel;

struct ScheduleCardActions {
    std::function<void()> create;
    std::function<void(const ScheduleEntry &)> openEntry;
};

class ScheduleCalendarCard : public QWidget {
    Q_OBJECT
public:
    ScheduleCalendarCard(bool productionBuild, ScheduleCardActions actions, QWidget *parent = nullptr);

    ScheduleCalendarState &state() { return *m_state; }
    // The host's inputs; a new session key or reload version reloads.
    void setHost(backend::ApiClientPtr client, const QString &sessionKey, int reloadVersion);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void applyWidth();
    // The day's rows show the changes the space's ledger holds.
    void followChanges();

    ScheduleCardActions m_actions;
    ScheduleCalendarState *m_state;
    QBoxLayout *m_header;
    QLabel *m_rangeTitle;
    ui::SegmentedTabBar *m_mode;
    QToolButton *m_refresh;
    ui::ElidedLabel *m_summary;
    QLabel *m_todayChip;
    QLabel *m_overdueChip;
    QProgressBar *m_progress;
    QWidget *m_progressGap;
    QLabel *m_error;
    QBoxLayout *m_body;
    QWidget *m_calendarPanel = nullptr;
    ScheduleDayPanel *m_dayPanel = nullptr;
};

}  // namespace kestrin::schedule
