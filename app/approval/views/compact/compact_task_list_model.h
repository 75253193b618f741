// The compact list's cards: one row per visible task of the current list, then a footer row while
// more can load. A next page inserts its rows; anything else resets the model.
#pragma once

#include "app/approval/approval_task.h"
#include "app/ui/app_enums.h"

#include <QAbstractListModel>

namespace kestrin::approval {

class CompactTaskListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        ViewKeyRole = Qt::UserRole + 1,  // "mobile-approval-task-" + id; empty on the footer
        TitleRole,
        DocumentNumberRole,  // shown under the title; empty when none
        FlowNameRole,
        UrgencyRole,  // ApprovalUrgency index
        TimeTextRole,
        AmountLinesRole,  // QStringList: the amount lines as painted
        MetaTextRole,
        StatusRole,
        HasActionRole,  // the "处理" button
        IsCcRole,
        IsFooterRole,
        FooterTextRole,
        FooterLoadingRole,
    };

    explicit CompactTaskListModel(QObject *parent = nullptr);

    void setTasks(kestrin::ui::ApprovalBucket bucket, const QList<ApprovalTask> &tasks, bool hasMore, bool loadingMore);
    const QList<ApprovalTask> &tasks() const { return m_tasks; }
    kestrin::ui::ApprovalBucket bucket() const { return m_bucket; }
    // The task of a card row; none for the footer.
    std::optional<ApprovalTask> taskAt(const QModelIndex &index) const;
    QModelIndex indexOfViewKey(const QString &viewKey) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool hasFooter() const { return m_hasMore || m_loadingMore; }
    QString accessibleCardText(const QModelIndex &index) const;
    void setFooter(bool hasMore, bool loadingMore);

    kestrin::ui::ApprovalBucket m_bucket = kestrin::ui::ApprovalBucket::todo;
    QList<ApprovalTask> m_tasks;
    bool m_hasMore = false;
    bool m_loadingMore = false;
};

// The card's amount lines: for initiated items one line of summary and "金额 " + amount; for the
// others the amount and then the summary, each only when present.
QStringList compactAmountLines(const ApprovalTask &task, kestrin::ui::ApprovalBucket bucket);

}  // namespace kestrin::approval
