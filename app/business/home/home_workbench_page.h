// The workbench section's home page: greeting header, error banner, chronicle entry (personal
// space) or the work statistics and common functions (enterprise space), the schedule slot, and
// the reminder and activity panels. Its state loads the overview; the page redraws in place.
#pragma once

#include "app/business/home/home_workbench_state.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrin::ui {
class ElidedLabel;
class ColumnGrid;
class ListErrorBanner;
}

namespace kestrin::business {

// The frame's actions, bound by the frame.
struct HomeWorkbenchActions
{
    std::function<void(ui::AppShellTab)> switchSection;
    std::function<void()> openApprovalCentre;
    std::function<void()> switchSpace;
    std::function<void()> openChronicle;
};

// Statistics: 2 columns from an inner width of 260. Common functions: 3 from 520, 2 from 340.
int workStatColumns(int width);
int workActionColumns(int width);

// The notice sheet: title, message and "知道了"; a tap outside closes it too.
QCoro::Task<> showWorkbenchNotice(QWidget *context, QString title, QString message);

class HomeWorkbenchPage : public QWidget {
    Q_OBJECT
public:
    HomeWorkbenchPage(std::shared_ptr<backend::SessionStore> store, HomeWorkbenchActions actions, bool productionBuild,
                      QWidget *parent = nullptr);

    HomeWorkbenchState &state() { return *m_state; }
    // The frame's view: reloads only for another scope key or organisation.
    void setView(const QString &scopeKey, const QString &currentSpaceName);
    // Where the schedule summary panel goes (under "我的日程").
    QWidget *scheduleSlot() const { return m_scheduleSlot; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void openTargetTab(const QString &target);
    void runQuickEntry(const QuickEntryAction &action);

    std::shared_ptr<backend::SessionStore> m_store;
    HomeWorkbenchActions m_actions;
    HomeWorkbenchState *m_state;
    QString m_spaceName;
    QVBoxLayout *m_column;
    QWidget *m_header;
    QLabel *m_badge;
    ui::ElidedLabel *m_greeting;
    ui::ElidedLabel *m_subtitle;
    QPushButton *m_switch;
    QLabel *m_date;
    ui::ListErrorBanner *m_error;
    QWidget *m_chronicle;
    QWidget *m_myWork;
    QLabel *m_myWorkTitle;
    QBoxLayout *m_overview;
    QWidget *m_statPanel;
    QWidget *m_divider;
    QWidget *m_actionPanel;
    ui::ColumnGrid *m_stats;
    ui::ColumnGrid *m_actionsGrid;
    QWidget *m_scheduleSlot;
    QBoxLayout *m_panels;
    QWidget *m_reminderPanel;
    QWidget *m_feedPanel;
};

}  // namespace kestrin::business
