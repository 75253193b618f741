#pragma once
// The panel's member list as one model and one painted delegate (no widget per row): avatar,
// name with its role pill, the account line and, where the viewer may act, the "成员管理" button.

#include "app/messaging/groups/panel/group_roles.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace kestrin::messaging {

class AvatarImageLoads;

class GroupMemberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, BadgeRole, HasActionsRole, RemovableRole, UserIdRole };

    using QAbstractListModel::QAbstractListModel;

    // The group's active members in its order, with the viewer's rights.
    void setMembers(const QList<ChatGroupMember> &activeMembers, const GroupRoles &roles);
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    const ChatGroupMember &memberAt(int row) const { return m_members.at(row).member; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Row {
        ChatGroupMember member;
        bool hasActions = false;
        bool removable = false;
    };
    QList<Row> m_members;
    bool m_busy = false;
};

class GroupMemberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kAvatarSize = 36;

    explicit GroupMemberDelegate(QListView *view);

    // Where the "成员管理" button of a row drawn in rowRect stands.
    static QRect actionButtonRect(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    // The "成员管理" button of this row was pressed (only where it shows and is enabled).
    void memberActionRequested(int row);

private:
    AvatarImageLoads *m_loads;
};

// A list view that shows every row at its full height (it sits in the panel's scrolling column).
class GroupMemberListView : public QListView {
    Q_OBJECT
public:
    explicit GroupMemberListView(QWidget *parent = nullptr);
    GroupMemberListModel *memberModel() const { return m_model; }
    GroupMemberDelegate *memberDelegate() const { return m_delegate; }
    void fitToRows();

protected:
    // Enter or Space on the current row works its "成员管理" button, for keyboard users.
    void keyPressEvent(QKeyEvent *event) override;

private:
    GroupMemberListModel *m_model;
    GroupMemberDelegate *m_delegate;
};

}  // namespace kestrin::messaging
