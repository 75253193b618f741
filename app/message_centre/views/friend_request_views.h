#pragma once
// Friend requests as a list: the status texts and colours of a request, its keyed model (view key
// "friend-request-" + id) and the painted row with its pill buttons ("撤销" on a pending request the
// user sent; "拒绝" and "同意" on a pending one the user received).

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/views/keyed_list_model.h"

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace kestrin::message_centre {

class RowAvatars;

struct FriendRequestStatusLook {
    QString chipLabel;
    QColor chipText;
    QColor chipBackground;
    QString trailingText;  // shown when not pending
};

FriendRequestStatusLook friendRequestStatusLook(const QString &status, bool outgoing);
bool isPendingRequest(const FriendRequestCard &card);

enum class FriendRequestAction { accept, reject, withdraw };
// The buttons a request's row shows, right to left: "撤销" on a pending request the user sent;
// "同意" then "拒绝" on a pending one the user received.
QList<FriendRequestAction> friendRequestActions(const FriendRequestCard &card);
QString friendRequestActionLabel(FriendRequestAction action);

class FriendRequestListModel : public KeyedListModel<FriendRequestCard> {
public:
    explicit FriendRequestListModel(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};


class FriendRequestRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FriendRequestRowDelegate(QAbstractItemView *view);

    // The buttons a row shows, right to left, with where they stand in a row of the given rect.
    static QList<QPair<FriendRequestAction, QRect>> buttonRects(const FriendRequestCard &card, const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void actionRequested(qint64 requestId, kestrin::message_centre::FriendRequestAction action);

private:
    RowAvatars *m_avatars;
};

}  // namespace kestrin::message_centre
