#pragma once
// The people picker of the group dialogs (creating a group, adding members) as model and view,
// since address books run to thousands: the candidates, a filter over name, group label and tag,
// and the ticks in the order they were made. Filtering never drops a tick. A click anywhere on a
// row, or Space/Enter on the current row, toggles the person.

#include "app/messaging/conversation_entry.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace kestrin::messaging {

class AvatarImageLoads;

class GroupCandidateModel : public QAbstractListModel {
    Q_OBJECT
public:
    // taggedAccessibleTextRole: the row's read-out with its tag, for lists that paint the tag chip.
    enum Role { userIdRole = Qt::UserRole + 1, subtitleRole, tagRole, avatarLookRole, taggedAccessibleTextRole };

    // Unknown and repeated ids among the initial ticks are kept once, in their first order.
    explicit GroupCandidateModel(QList<GroupMemberCandidate> candidates, const QList<qint64> &initiallySelected = {},
                                 QObject *parent = nullptr);

    const QList<GroupMemberCandidate> &candidates() const { return m_candidates; }
    const QList<qint64> &selectedIds() const { return m_selected; }
    bool isSelected(qint64 userId) const { return m_selected.contains(userId); }
    void setSelected(qint64 userId, bool selected);
    void toggle(int row);
    // While locked (a submission is running) the user's ticks are ignored.
    void setLocked(bool locked) { m_locked = locked; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void selectionChanged(qint64 userId);

private:
    QList<GroupMemberCandidate> m_candidates;
    QHash<qint64, int> m_rowOfUser;
    QList<qint64> m_selected;
    bool m_locked = false;
};

class GroupCandidateFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    // The rows' read-out names the tag when the list paints it.
    void setShowsTags(bool shows) { m_showsTags = shows; }
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_query;
    bool m_showsTags = false;
};

class GroupCandidateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;

    // showTags: a chip with the candidate's tag ("内部" blue, anything else green) after the name.
    GroupCandidateDelegate(QAbstractItemView *view, bool showTags);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    AvatarImageLoads *m_avatars;
    bool m_showTags;
};

// The list view over a candidate model, with its own filter and delegate.
class GroupCandidateList : public QListView {
    Q_OBJECT
public:
    GroupCandidateList(GroupCandidateModel *candidates, bool showTags, QWidget *parent = nullptr);
    GroupCandidateFilter *filter() const { return m_filter; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    GroupCandidateModel *m_candidates;
    GroupCandidateFilter *m_filter;
};

}  // namespace kestrin::messaging
