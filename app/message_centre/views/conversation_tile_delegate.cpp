/*
 * Paints the conversation rows and turns mouse events on them into signals. The rows have no child
 * widgets: a delegate reads a row's roles from the model, draws them at fixed offsets, and its
 * editorEvent tests the pointer against the row's geometry. The tile delegate works out the same
 * tile rectangle in paint, editorEvent and helpEvent, and they share moreButtonRect, so drawing
 * and hit areas must change together. Selection comes from a callback, the hover fade from m_fade
 * and the pictures from m_avatars. The compact delegate leaves its drawing to a painter of the
 * messaging code.
 */
#include "app/message_centre/views/conversation_tile_delegate.h"

#include "app/message_centre/conversation_list_model.h"
#include "app/message_centre/views/centre_badges.h"
#include "app/message_centre/views/keyed_list_model.h"
#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/compact_rows.h"
#include "app/ui/icons/material_icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace kestrin::message_centre {

namespace {

constexpr int kTilePadding = 12;
constexpr int kTileAvatar = 40;

messaging::ImAvatarLook tileAvatarLook(const QModelIndex &index)
{
    const QString title = index.data(ConversationListModel::titleRole).toString();
    messaging::ImAvatarLook look;
    look.initial = title.isEmpty() ? QString() : title.left(1);
    look.backgroundColor = index.data(ConversationListModel::avatarColorRole).value<QColor>();
    look.size = kTileAvatar;
    look.imageUrl = index.data(ConversationListModel::avatarUrlRole).toString();
    look.members = index.data(ConversationListModel::avatarItemsRole).value<QList<messaging::AvatarMemberItem>>();
    look.cornerFactor = 0.12;
    return look;
}

}  // namespace

// The view becomes the delegate's parent and so owns it. isSelected is called during painting, so
// it should be quick and must cope with whatever it captures being gone.
ConversationTileDelegate::ConversationTileDelegate(QAbstractItemView *view, std::function<bool(const QString &)> isSelected)
    : QStyledItemDelegate(view), m_view(view), m_isSelected(std::move(isSelected)), m_avatars(new RowAvatars(view)),
      m_fade(new RowHoverFade(view))
{
    // Without tracking, the view gets mouse moves only while a button is held, and the hover look
    // would not follow the pointer.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

QRect ConversationTileDelegate::moreButtonRect(const QRect &rowRect)
{
    // QRect::right() is the last pixel inside the rect, hence the + 1. In a row 300 px wide
    // starting at 0 the button starts at 299 - 12 - 28 + 1 = 260 and ends at pixel 287, leaving 12
    // px free.
    return QRect(rowRect.right() - kTilePadding - 28 + 1, rowRect.top() + 8, 28, 28);
}

QPoint ConversationTileDelegate::moreMenuPoint(const QRect &rowRect)
{
    // The point lies at the button's lower right corner: 8 px of offset and 28 px of height make
    // the 36, and in a row 300 px wide from 0 the x is 288.
    return QPoint(rowRect.right() + 1 - 12, rowRect.top() + 36);
}

QSize ConversationTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height is 68 + 2 = 70 px, with the gap below the tile. The width is just a hint, as
    // paint uses the width of the rect it is given.
    return QSize(240, kTileHeight + kRowGap);
}

void ConversationTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Leaves out the gap at the bottom of the row, which stays unpainted and doesn't react to
    // clicks.
    const QRect tile(option.rect.left(), option.rect.top(), option.rect.width(), kTileHeight);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool pinned = index.data(ConversationListModel::pinnedRole).toBool();
    // The check comes first because calling an empty std::function throws.
    const bool selected = m_isSelected && m_isSelected(index.data(ConversationListModel::keyRole).toString());
    // Selection wins; the hover background fades in and out over the resting one.
    const QColor resting = pinned ? QColor(0xF7, 0xF9, 0xFC) : QColor(Qt::white);
    // The fade is looked up by view key, not by row number, so it stays with its conversation when
    // rows move.
    const QColor background = selected ? QColor(0xEA, 0xF2, 0xFC)
                                       : blendColour(resting, QColor(0xF0, 0xF4, 0xF9), m_fade->amount(index.data(kViewKeyRole).toString()));
    painter->setPen(selected ? QPen(QColor(0xC8, 0xDA, 0xF0), 1) : Qt::NoPen);
    painter->setBrush(background);
    // The inset of half a pixel puts the 1 px border on pixel centres; on whole coordinates
    // antialiasing would smear it over two pixels.
    painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    // (68 - 40) / 2 leaves 14 px above and below the avatar.
    m_avatars->paint(*painter, QRectF(tile.left() + kTilePadding, tile.top() + (kTileHeight - kTileAvatar) / 2.0,
                                      kTileAvatar, kTileAvatar),
                     tileAvatarLook(index));

    // The text starts 12 + 40 + 12 = 64 px from the tile's left edge.
    const qreal textLeft = tile.left() + kTilePadding + kTileAvatar + 12;
    const qreal textRight = tile.right() + 1 - kTilePadding;
    const QFont base = option.font;
    // First line: the title, then the pin and the time, or the "⋯" button under the pointer.
    const QRectF firstLine(textLeft, tile.top() + 12, textRight - textLeft, 20);
    // Counts the width taken at the right end of the first line. The title is drawn last and gets
    // what remains, so whatever is added to this line must be added here too.
    qreal trailing = 0;
    if (hovered) {
        const QRect more = moreButtonRect(tile);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE3, 0xEA, 0xF3));
        painter->drawRoundedRect(QRectF(more), 8, 8);
        painter->drawPixmap(more.left() + 5, more.top() + 5,
                            ui::materialPixmap(QStringLiteral("more_horiz"), ui::IconStyle::outlined,
                                               QColor(0x5F, 0x6C, 0x7B), 18, painter->device()->devicePixelRatioF()));
        // 28 px of button and 4 px of space, so the title gives up 32 px under the pointer,
        // whatever the length of the time.
        trailing = more.width() + 4;
    } else {
        const QString time = index.data(ConversationListModel::timeLabelRole).toString();
        const QFont timeFont = rowFont(base, 11);
        const qreal timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
        drawElidedText(*painter, firstLine, time, timeFont, QColor(0x98, 0xA2, 0xB3), Qt::AlignRight | Qt::AlignVCenter);
        // An empty time takes no room, not even the space before it.
        trailing = timeWidth + (time.isEmpty() ? 0 : 6);
        if (pinned) {
            // With a time 30 px wide trailing is 36, so the pin covers the span from 50 to 36 px
            // before the line's end. Adding 18 makes it 54, which leaves 4 px between title and
            // pin.
            painter->drawPixmap(QPointF(firstLine.right() - trailing - 14, firstLine.center().y() - 7),
                                ui::materialPixmap(QStringLiteral("push_pin"), ui::IconStyle::outlined,
                                                   QColor(0x98, 0xA2, 0xB3), 14, painter->device()->devicePixelRatioF()));
            trailing += 18;
        }
    }
    drawElidedText(*painter, firstLine.adjusted(0, 0, -trailing, 0), index.data(ConversationListModel::titleRole).toString(),
                   rowFont(base, 14, QFont::Bold), QColor(0x1F, 0x29, 0x37));
    // Second line: the preview and the unread badge.
    const QRectF secondLine(textLeft, tile.top() + 38, textRight - textLeft, 18);
    // Trimmed so that a text of blanks draws no badge and takes no width from the preview.
    const QString unread = index.data(ConversationListModel::unreadTextRole).toString().trimmed();
    qreal badgeWidth = 0;
    // The badge has to be painted first, because its width is known only from the rect that the
    // call returns.
    if (!unread.isEmpty())
        badgeWidth = paintUnreadTextBadge(*painter, secondLine, unread).width() + 6;
    drawElidedText(*painter, secondLine.adjusted(0, 0, -badgeWidth, 0),
                   index.data(ConversationListModel::previewRole).toString(), rowFont(base, 12),
                   QColor(0x66, 0x70, 0x85));
    painter->restore();
}

QPoint ConversationTileDelegate::toWindow(const QPoint &viewportPos) const
{
    // The view reports positions in its viewport, but menuRequested promises window positions, so
    // the offset of the viewport within the window is added.
    return m_view->viewport()->mapTo(m_view->window(), viewportPos);
}

// Returning true tells the view that the event has been dealt with; false leaves it to the view's
// own handling.
bool ConversationTileDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    // The cast below is valid only for mouse events, so other types have to leave here.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    const QRect tile(option.rect.left(), option.rect.top(), option.rect.width(), kTileHeight);
    if (!tile.contains(pos))
        return false;
    // The menu opens on the press of the right button, at the pointer. The left button acts on
    // release.
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        Q_EMIT menuRequested(index, toWindow(pos));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // The button lies inside the tile, so it's tested before the tap; a click on it must not
        // open the conversation as well. The menu then appears at the fixed point by the button,
        // not at the pointer.
        if (moreButtonRect(tile).contains(pos))
            Q_EMIT menuRequested(index, toWindow(moreMenuPoint(tile)));
        else
            Q_EMIT tapped(index);
        return true;
    }
    return false;
}

bool ConversationTileDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    const QRect tile(option.rect.left(), option.rect.top(), option.rect.width(), kTileHeight);
    // The tooltip belongs to the button's area alone; the rest of the row goes to the base class,
    // which shows the model's own tooltip if there is one.
    if (event->type() == QEvent::ToolTip && moreButtonRect(tile).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("会话操作"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

CompactConversationDelegate::CompactConversationDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), m_avatars(new RowAvatars(view))
{
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

QSize CompactConversationDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The row painter fills the fixed row height, and the 3 px added here separate the rows.
    return QSize(240, messaging::kCompactConversationRowHeight + 3);
}

void CompactConversationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    messaging::CompactConversationRowLook look;
    look.title = index.data(ConversationListModel::titleRole).toString();
    look.preview = index.data(ConversationListModel::previewRole).toString();
    look.timeLabel = index.data(ConversationListModel::timeLabelRole).toString();
    look.avatarColour = index.data(ConversationListModel::avatarColorRole).value<QColor>();
    look.pinned = index.data(ConversationListModel::pinnedRole).toBool();
    look.avatarUrl = index.data(ConversationListModel::avatarUrlRole).toString();
    look.groupAvatarItems = index.data(ConversationListModel::avatarItemsRole).value<QList<messaging::AvatarMemberItem>>();
    look.unreadText = index.data(ConversationListModel::unreadTextRole).toString().trimmed();
    // The row painter below isn't handed m_avatars, so the picture has to be requested here, for
    // the same look that is about to be painted.
    m_avatars->request(messaging::compactConversationAvatar(look));
    const QRectF row(option.rect.left(), option.rect.top(), option.rect.width(), messaging::kCompactConversationRowHeight);
    messaging::paintCompactConversationRow(*painter, row, look, option.state.testFlag(QStyle::State_MouseOver));
}

bool CompactConversationDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The whole rect counts here, including the 3 px gap, unlike the tile delegate, which ignores
    // clicks in its gap.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    Q_EMIT tapped(index);
    return true;
}

}  // namespace kestrin::message_centre
