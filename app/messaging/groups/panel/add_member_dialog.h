#pragma once
// The "添加群成员" picker: the contacts not yet active in the group, a filter over name, group
// label and tag, ticks kept in the order they were made (filtering never drops one), and
// "确认添加". Rows are one model and one painted delegate, as address books run to thousands.

#include "app/messaging/chat_group.h"
#include "app/messaging/conversation_entry.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <optional>

namespace kestrin::messaging {

class AvatarImageLoads;

// The candidates whose user id is not an active member's, in the given order.
QList<GroupMemberCandidate> addableGroupCandidates(const QList<GroupMemberCandidate> &candidates, const ChatGroup &group);

class GroupCandidateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SelectedRole = Qt::UserRole + 1 };

    explicit GroupCandidateListModel(QList<GroupMemberCandidate> candidates, QObject *parent = nullptr);

    const GroupMemberCandidate &candidateAt(int row) const { return m_candidates.at(row); }
    const QList<qint64> &selectedIds() const { return m_selected; }
    void toggle(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

Q_SIGNALS:
    void selectionChanged();

private:
    QList<GroupMemberCandidate> m_candidates;
    QList<qint64> m_selected;
};

class GroupCandidateFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setQuery(const QString &query);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_query;
};

class GroupCandidateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 54;

    explicit GroupCandidateDelegate(QAbstractItemView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    AvatarImageLoads *m_loads;
};

// The chosen ids in the order they were ticked; none when closed without "确认添加".
QCoro::Task<std::optional<QList<qint64>>> showAddMemberDialog(QWidget *anchor, QList<GroupMemberCandidate> candidates);

}  // namespace kestrin::messaging
