// Views of the business workbench: the section card, the preview card with its rows, metric
// cards and skeleton bars, and the notice and reminder dialogs.
#pragma once

#include "app/business/shared/work_items.h"
#include "app/business/workbench/business_reminders.h"

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QLabel;

namespace kestrin::business {

// A white card: header (title, subtitle, optional "查看全部") over its body with 16 padding.
// Key "desktop-business-section-" + title.
class WorkbenchSectionCard : public QWidget {
    Q_OBJECT
public:
    WorkbenchSectionCard(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    void setSubtitle(const QString &subtitle);
    // Shows "查看全部" running the action; an empty action hides it.
    void setViewAll(std::function<void()> action);
    // Replaces the body.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

private:
    QLabel *m_subtitle;
    QWidget *m_viewAll;
    std::function<void()> m_viewAllAction;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_body = nullptr;
};

struct BusinessPreviewRow
{
    QString title;
    QString subtitle;
    QString detail;
    QString extra;
    QString statusText;
    QColor colour;
    std::function<void()> onTap;
};

// "审批中", "执行中", "推进中" -> #245493; "预警", "待验收" -> #C83B36; else #16845B.
QColor workItemStatusColor(const QString &statusLabel);
BusinessPreviewRow previewRowOf(const WorkItem &item, std::function<void()> onTap);

QWidget *previewRowsView(const QList<BusinessPreviewRow> &rows, bool loading, const QString &emptyText);
QWidget *skeletonBars(int count, int height, QWidget *parent = nullptr);

// Accent of a category row by its tag's position among the reminder tags.
QColor reminderHighlightAccent(ReminderHighlightTag tag);

// A bottom sheet with the title and message, no buttons.
QCoro::Task<> showBusinessNoticeDialog(QWidget *context, QString title, QString message);
// The group's items; a tapped item closes the dialog and is handed to onItem.
QCoro::Task<> showBusinessReminderDialog(QWidget *context, ReminderGroup group, std::function<void(const ReminderItem &)> onItem);

}  // namespace kestrin::business
