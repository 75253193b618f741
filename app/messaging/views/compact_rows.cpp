/*
 * Paints the compact panel's two kinds of list row as rounded cards and wraps the same painting in
 * clickable widgets. The paint functions take a rectangle, a plain look struct and a hover flag,
 * and keep nothing between calls. PaintedTapRow stores a paint function and a tap callback, tracks
 * whether the mouse is over it and hands that flag to the function at each repaint. The
 * conversation widget also asks AvatarImageLoads for pictures, using the same avatar look that the
 * painting builds.
 */
#include "app/messaging/views/compact_rows.h"

#include "app/messaging/message_display.h"
#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/icons/material_icons.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace kestrin::messaging {

namespace {

// Taken off every side of the row, so rows stacked without spacing still show 8 between their
// cards.
constexpr qreal kRowCardMargin = 4;        // around the card inside the row
constexpr qreal kRowPadding = 12;
constexpr qreal kConversationAvatar = 42;
constexpr qreal kNoticeSquare = 32;
constexpr QRgb kRowCard = 0xFFFFFFFF;
constexpr QRgb kRowCardHover = 0xFFF5F8FC;
constexpr QRgb kRowCardBorder = 0xFFEDF1F6;
constexpr QRgb kRowTitle = 0xFF1D2939;
constexpr QRgb kRowSecondary = 0xFF8A94A6;
constexpr QRgb kRowPin = 0xFF8A94A6;

// Line breaks become spaces before the text is cut, so a two-line preview stays on one line inside
// its box. The font and pen set here remain on the painter; callers wrap their drawing in save and
// restore.
void drawElided(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, QRgb colour,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(colour));
    const QString oneLine = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(box, align, QFontMetricsF(font).elidedText(oneLine, Qt::ElideRight, box.width()));
}

void drawRowCard(QPainter &painter, const QRectF &card, bool hovered)
{
    painter.setPen(QPen(QColor::fromRgba(kRowCardBorder), 1));
    painter.setBrush(QColor::fromRgba(hovered ? kRowCardHover : kRowCard));
    // The 1 px pen is centred on the path, so the half-pixel inset keeps the whole border inside
    // the card.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace

// Shared by the painting and by CompactConversationRow's picture requests, so both work from the
// same look.
ImAvatarLook compactConversationAvatar(const CompactConversationRowLook &look)
{
    ImAvatarLook avatar;
    avatar.size = kConversationAvatar;
    avatar.initial = avatarInitial(look.title);
    avatar.backgroundColor = look.avatarColour;
    avatar.imageUrl = look.avatarUrl;
    avatar.members = look.groupAvatarItems;
    avatar.badge = look.unreadText;
    avatar.cornerFactor = 0.1;
    return avatar;
}

// The row painter takes the avatar's place from here too, so a change moves both. A 72 high row at
// the origin has a card from 4 to 68, which puts the avatar at x 16, y 15.
QRectF compactConversationAvatarRect(const QRectF &rect)
{
    const QRectF card = rect.adjusted(kRowCardMargin, kRowCardMargin, -kRowCardMargin, -kRowCardMargin);
    return QRectF(card.left() + kRowPadding, card.center().y() - kConversationAvatar / 2, kConversationAvatar,
                  kConversationAvatar);
}

void paintCompactConversationRow(QPainter &painter, const QRectF &rect, const CompactConversationRowLook &look,
                                 bool hovered)
{
    // A list delegate paints many rows with one painter, so the pen, brush, font and hints changed
    // below must not leak into the next row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect.adjusted(kRowCardMargin, kRowCardMargin, -kRowCardMargin, -kRowCardMargin);
    drawRowCard(painter, card, hovered);
    const QRectF avatar = compactConversationAvatarRect(rect);
    const qreal left = avatar.right() + 12;
    const qreal right = card.right() - kRowPadding;
    const QFont timeFont = style::messageViewFont(11);
    // Rounded up so that drawElided does not cut the time label over a fraction of a pixel.
    const qreal timeWidth = std::ceil(QFontMetricsF(timeFont).horizontalAdvance(look.timeLabel));
    // Title 20, gap 2 and preview 18 make a block of 40, hence half of it above the centre.
    const qreal titleTop = card.center().y() - 20;
    drawElided(painter, QRectF(right - timeWidth, titleTop, timeWidth, 20), look.timeLabel, timeFont, kRowSecondary,
               Qt::AlignRight | Qt::AlignVCenter);
    // The title gets what the time and pin leave over. In a 300 wide row with a 30 wide time, the
    // text ends at 284 and the title at 246; a pin then takes 232 to 246 and the title stops at
    // 228.
    qreal titleRight = right - timeWidth - 8;
    if (look.pinned) {
        const QRectF pin(titleRight - 14, titleTop + 3, 14, 14);
        painter.drawPixmap(pin.toRect(), ui::materialPixmap(QStringLiteral("push_pin"), ui::IconStyle::outlined,
                                                            QColor::fromRgba(kRowPin), 14,
                                                            painter.device()->devicePixelRatioF()));
        titleRight = pin.left() - 4;
    }
    drawElided(painter, QRectF(left, titleTop, titleRight - left, 20), look.title,
               style::messageViewFont(14, QFont::DemiBold), kRowTitle);
    drawElided(painter, QRectF(left, titleTop + 22, right - left, 18), look.preview, style::messageViewFont(12),
               kRowSecondary);
    paintImAvatar(painter, avatar, compactConversationAvatar(look));
    painter.restore();
}

void paintCompactNoticeRow(QPainter &painter, const QRectF &rect, const CompactNoticeRowLook &look, bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect.adjusted(kRowCardMargin, kRowCardMargin, -kRowCardMargin, -kRowCardMargin);
    drawRowCard(painter, card, hovered);
    const QRectF square(card.left() + kRowPadding, card.center().y() - kNoticeSquare / 2, kNoticeSquare, kNoticeSquare);
    // The card's border pen is still set and would outline the square.
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.tint);
    painter.drawRoundedRect(square, 8, 8);
    painter.setFont(style::messageViewFont(16));
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, look.icon);
    const qreal left = square.right() + 12;
    const qreal right = card.right() - kRowPadding;
    const QFont timeFont = style::messageViewFont(11);
    const qreal timeWidth = std::ceil(QFontMetricsF(timeFont).horizontalAdvance(look.timeLabel));
    // Title 20, gap 1 and body 18 make 39, so the block starts 19 above the centre.
    const qreal top = card.center().y() - 19;
    drawElided(painter, QRectF(right - timeWidth, top, timeWidth, 20), look.timeLabel, timeFont, kRowSecondary,
               Qt::AlignRight | Qt::AlignVCenter);
    drawElided(painter, QRectF(left, top, right - timeWidth - 8 - left, 20), look.title,
               style::messageViewFont(14, QFont::DemiBold), kRowTitle);
    drawElided(painter, QRectF(left, top + 21, right - left, 18), look.body, style::messageViewFont(12), kRowSecondary);
    painter.restore();
}

// The paint function must be callable, because paintEvent calls it unchecked; the tap callback may
// be empty.
PaintedTapRow::PaintedTapRow(int height, Painter paint, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_paint(std::move(paint)), m_onTap(std::move(onTap))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void PaintedTapRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_paint(painter, QRectF(rect()), m_hovered);
}

void PaintedTapRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release reaches the pressed row even when the mouse has left it, so the position check
    // lets the user cancel a tap by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void PaintedTapRow::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void PaintedTapRow::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// The paint function captures this before m_look exists. That works because it runs only on a
// repaint, after construction, and it reads the row's own copy of the look.
CompactConversationRow::CompactConversationRow(const CompactConversationRowLook &look, std::function<void()> onTap,
                                               QWidget *parent)
    : PaintedTapRow(kCompactConversationRowHeight,
                    [this](QPainter &painter, const QRectF &rect, bool hovered) {
                        paintCompactConversationRow(painter, rect, m_look, hovered);
                    },
                    std::move(onTap), parent),
      m_look(look),
      m_loads(new AvatarImageLoads(this))
{
    setAccessibleName(look.title);
    m_loads->followLook(this, [this] { return compactConversationAvatar(m_look); });
    m_loads->request(compactConversationAvatar(m_look));
}

// The look is captured by value, so the paint function owns its copy and the caller's may go away.
CompactNoticeRow::CompactNoticeRow(const CompactNoticeRowLook &look, std::function<void()> onTap, QWidget *parent)
    : PaintedTapRow(kCompactNoticeRowHeight,
                    [look](QPainter &painter, const QRectF &rect, bool hovered) {
                        paintCompactNoticeRow(painter, rect, look, hovered);
                    },
                    std::move(onTap), parent)
{
    setAccessibleName(look.title);
}

}  // namespace kestrin::messaging
