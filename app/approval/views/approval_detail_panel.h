// The wide approval detail: the loading view while the instance loads, then the panel with the
// overview, the application data or business document, the process timeline and the action bar.
// It displays only; back and the four actions are callbacks of the page.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_task.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QPushButton;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

struct ApprovalDetailActions
{
    std::function<void()> back;
    std::function<void()> approve;  // each action may be absent
    std::function<void()> reject;
    std::function<void()> returnTo;
    std::function<void()> revoke;
    // A change of the item held by the ledger: shown in place of the actions.
    QString heldText;

    bool any() const { return approve || reject || returnTo || revoke; }
};

class ApprovalDetailLoadingView : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalDetailLoadingView(const ApprovalTask &task, QWidget *parent = nullptr);

Q_SIGNALS:
    void backRequested();
};

// A white card with an optional title above its content.
class ApprovalSectionCard : public QWidget
{
    Q_OBJECT

public:
    ApprovalSectionCard(const QString &title, QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The buttons "撤回", "退回", "拒绝", "同意" of the actions present, right-aligned.
class ApprovalDetailActionBar : public QWidget
{
    Q_OBJECT

public:
    ApprovalDetailActionBar(const ApprovalDetailActions &actions, bool busy, QWidget *parent = nullptr);
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
    QPushButton *m_approve = nullptr;
    kestrin::ui::ProgressRing *m_approveRing = nullptr;
};

// The process timeline: one entry per record, history entries with a filled check marker,
// projected ones with a ring.
class ApprovalTimelineView : public QWidget
{
    Q_OBJECT

public:
    explicit ApprovalTimelineView(const QList<ApprovalTimelineEntry> &entries, QWidget *parent = nullptr);
};

// "说明" for a submission entry, else "审批意见"; none when the comment is blank or repeats the
// action label.
std::optional<QString> timelineCommentCaption(const ApprovalTimelineEntry &entry);

class ApprovalDetailPanel : public QWidget
{
    Q_OBJECT

public:
    ApprovalDetailPanel(const ApprovalDetail &detail, bool busy, const ApprovalDetailActions &actions,
                        QWidget *parent = nullptr);
    void setBusy(bool busy);

private:
    ApprovalDetailActionBar *m_actionBar = nullptr;
};

// The body's content: the main column beside the process card from 960 px, else above it.
class ApprovalDetailContent : public QWidget
{
    Q_OBJECT

public:
    ApprovalDetailContent(QWidget *mainColumn, QWidget *processCard, QWidget *parent = nullptr);
    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    QBoxLayout *m_layout;
    QWidget *m_processCard;
    bool m_sideBySide = false;
};

}  // namespace kestrin::approval
