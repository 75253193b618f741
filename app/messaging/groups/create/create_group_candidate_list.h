#pragma once
// The people list of the create-group dialog as model and view (address books run to thousands):
// the candidates, filtered by the dialog's search text, each row ticked when chosen. A click on a
// row or its check box toggles the person.

#include "app/messaging/groups/create/create_group_dialog_state.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace kestrin::messaging {

class AvatarImageLoads;

class CreateGroupCandidateModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { userIdRole = Qt::UserRole + 1, subtitleRole, tagRole, avatarLookRole };

    explicit CreateGroupCandidateModel(CreateGroupDialogState *state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    CreateGroupDialogState *m_state;
    QHash<qint64, int> m_rowOfUser;
};

class CreateGroupCandidateFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    CreateGroupCandidateFilter(CreateGroupDialogState *state, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    CreateGroupDialogState *m_state;
};

class CreateGroupCandidateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;

    explicit CreateGroupCandidateDelegate(QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Where the check box stands in a row.
    static QRect checkBoxRect(const QRect &row);

private:
    AvatarImageLoads *m_avatars;
};

// The list view with its model, filter and delegate, bound to the state.
class CreateGroupCandidateList : public QListView {
    Q_OBJECT
public:
    CreateGroupCandidateList(CreateGroupDialogState *state, QWidget *parent = nullptr);
    CreateGroupCandidateFilter *filter() const { return m_filter; }

private:
    CreateGroupCandidateFilter *m_filter;
};

}  // namespace kestrin::messaging
