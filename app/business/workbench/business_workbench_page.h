// The business workbench (first tab of the business section): metric cards, quick entries,
// reminder categories and the newest sales orders and projects. Pages it opens are pushed on the
// section's page stack; it reloads when they close, on the section's refresh signal while it is
// the top page, and when the session scope changes.
#pragma once

#include "app/business/workbench/business_workbench_state.h"

#include <QCoroTask>
#include <QWidget>

class QProgressBar;
class QVBoxLayout;
class QBoxLayout;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

class BusinessSession;
class WorkbenchSectionCard;
struct BusinessPageRequest;

class BusinessWorkbenchPage : public QWidget {
    Q_OBJECT
public:
    explicit BusinessWorkbenchPage(BusinessSession *session, QWidget *parent = nullptr);

    BusinessWorkbenchState &state() { return m_state; }
    // True while no page is pushed over the workbench and its tab is shown.
    bool isTopPage() const;
    QCoro::Task<> reload() { return m_state.load(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void applyWidth();
    QCoro::Task<> openAndReload(BusinessPageRequest request);
    QCoro::Task<> createAndOpen(bool salesOrder);
    QCoro::Task<> openReminderGroup(ReminderGroup group);
    void onReminderItem(const ReminderItem &item);
    void notice(const QString &title, const QString &message);

    BusinessSession *m_session;
    BusinessWorkbenchState m_state;
    QProgressBar *m_progress;
    QVBoxLayout *m_content;
    ui::ColumnGrid *m_metrics;
    QWidget *m_errorBar;
    QBoxLayout *m_middle;
    WorkbenchSectionCard *m_quick;
    WorkbenchSectionCard *m_reminders;
    QBoxLayout *m_recent;
    WorkbenchSectionCard *m_recentOrders;
    WorkbenchSectionCard *m_recentProjects;
};

}  // namespace kestrin::business
