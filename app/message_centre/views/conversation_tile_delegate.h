#pragma once
// The painted row of the conversation lists (ConversationTile): avatar, title, pin, time or, under
// the pointer, the "⋯" actions button, the preview and the unread badge. A left click taps the
// row; a right click or the "⋯" button asks for the actions menu at a window position.

#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

namespace kestrin::message_centre {

class RowAvatars;
class RowHoverFade;

class ConversationTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTileHeight = 68;
    static constexpr int kRowGap = 2;

    // isSelected tells whether a conversation key is the one open beside the list.
    ConversationTileDelegate(QAbstractItemView *view, std::function<bool(const QString &)> isSelected);

    // Where the "⋯" button of a row in the given rect stands.
    static QRect moreButtonRect(const QRect &rowRect);
    // The window position the "⋯" button opens the menu at: 12 px left of the right edge, 36 px below the top.
    static QPoint moreMenuPoint(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(const QModelIndex &index);
    void menuRequested(const QModelIndex &index, QPoint windowPos);

private:
    QPoint toWindow(const QPoint &viewportPos) const;

    QAbstractItemView *m_view;
    std::function<bool(const QString &)> m_isSelected;
    RowAvatars *m_avatars;
    RowHoverFade *m_fade;
};

// The compact panel's conversation row (CompactConversationRow) as a delegate: a tap opens it.
class CompactConversationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CompactConversationDelegate(QAbstractItemView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(const QModelIndex &index);

private:
    RowAvatars *m_avatars;
};

}  // namespace kestrin::message_centre
