/*
 * Paints an avatar in one of three forms, with an optional badge on top. An own picture address
 * comes first, then a grid of members, then a tile with the initial. Pictures are taken only from
 * the image cache during painting; until one is there the initial stands in its place.
 * avatarImageUrls lists the addresses to load and follows the same precedence and address
 * resolving as paintImAvatar, and the two must be changed together. The geometry functions are
 * free of painting, so callers can measure with them.
 */
#include "app/messaging/views/im_avatar_painter.h"

#include "app/backend/api_url.h"
#include "app/backend/views/network_image_cache.h"
#include "app/messaging/views/message_view_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace kestrin::messaging {

namespace {

// Fills rect with the pixmap scaled to cover it, cropped to a rounded square.
void drawCoveringPicture(QPainter &painter, const QRectF &rect, qreal radius, const QPixmap &pixmap)
{
    // An empty pixmap would lead to a division by zero in the scale below.
    const QSizeF source = pixmap.deviceIndependentSize();
    if (source.isEmpty())
        return;
    // The larger ratio makes the picture cover both sides. A 200 × 100 picture in a 40 × 40 square
    // has ratios 0.2 and 0.4; with 0.4 it is drawn 80 × 40, and 20 is cut off left and right.
    const qreal scale = qMax(rect.width() / source.width(), rect.height() / source.height());
    const QSizeF drawn = source * scale;
    const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.save();
    // Intersecting keeps a clip the caller has already set, such as the visible part of a list; a
    // plain replacement would let the picture paint outside it.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
    painter.restore();
}

void drawInitialTile(QPainter &painter, const QRectF &rect, qreal radius, const QColor &background,
                     const QString &initial, qreal fontSize)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(rect, radius, radius);
    if (initial.isEmpty())
        return;
    painter.setFont(style::messageViewFont(fontSize, QFont::Bold));
    painter.setPen(QColor::fromRgba(style::kAvatarInitialText));
    painter.drawText(rect, Qt::AlignCenter, initial);
}

// The picture of a resolved address when the image cache holds it.
std::optional<QPixmap> cachedPicture(const QString &resolvedUrl)
{
    if (resolvedUrl.isEmpty())
        return std::nullopt;
    return backend::findCachedNetworkImage(resolvedUrl);
}

void drawMemberCell(QPainter &painter, const QRectF &cell, qreal cornerFactor, const AvatarMemberItem &member)
{
    // The corner grows with the cell's own width, so small cells keep the same roundness in
    // proportion as the whole avatar.
    const qreal radius = cornerFactor * cell.width();
    if (const std::optional<QPixmap> picture = cachedPicture(resolvedAvatarImageUrl(member.imageUrl))) {
        drawCoveringPicture(painter, cell, radius, *picture);
        return;
    }
    const QString initial = member.initial.trimmed();
    // In a grid with many members the scaled font would become very small, so it does not go below
    // the minimum.
    const qreal fontSize = qMax(style::kAvatarCellMinimumFont, style::kAvatarInitialScale * cell.width());
    drawInitialTile(painter, cell, radius, member.backgroundColor, initial.isEmpty() ? QStringLiteral("?") : initial,
                    fontSize);
}

void drawBadge(QPainter &painter, const QRectF &avatarRect, const ImAvatarLook &look)
{
    const QString text = avatarBadgeText(look.badge);
    if (text.isEmpty())
        return;
    const QRectF pill = avatarBadgeRect(avatarRect, look.badge);
    const qreal inset = style::kBadgeBorderWidth / 2;
    // The pen runs along the middle of the outline. Moving the outline in by half the border width
    // keeps the whole stroke inside the pill that avatarBadgeRect measured.
    const QRectF stroked = pill.adjusted(inset, inset, -inset, -inset);
    const qreal radius = stroked.height() / 2;
    painter.setPen(QPen(QColor::fromRgba(style::kBadgeBorder), style::kBadgeBorderWidth));
    painter.setBrush(QColor::fromRgba(style::kBadgeFill));
    painter.drawRoundedRect(stroked, radius, radius);
    const QFont font = style::messageViewFont(avatarBadgeFontSize(avatarRect.width()), QFont::Bold);
    const qreal sideSpace = style::kBadgeHorizontalPadding + style::kBadgeBorderWidth;
    const QRectF textBox = pill.adjusted(sideSpace, 0, -sideSpace, 0);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(style::kBadgeText));
    // avatarBadgeRect limits the text width to that of the avatar, so a long text is shortened to
    // the room it really has.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

}  // namespace

QString resolvedAvatarImageUrl(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    return backend::resolveResourceUrl(trimmed).trimmed();
}

QList<AvatarMemberItem> keptAvatarMembers(const QList<AvatarMemberItem> &members)
{
    QList<AvatarMemberItem> kept;
    for (const AvatarMemberItem &member : members) {
        // The limit must not exceed 9, the largest count avatarGridRowLengths has rows for,
        // because paintImAvatar takes one cell for each kept member.
        if (kept.size() == style::kAvatarGridMaximumMembers)
            break;
        // Members with neither an initial nor an address are skipped before counting, so they take
        // no cell.
        if (!member.initial.trimmed().isEmpty() || !member.imageUrl.trimmed().isEmpty())
            kept.append(member);
    }
    return kept;
}

QList<int> avatarGridRowLengths(int memberCount)
{
    switch (memberCount) {
    case 1: return {1};
    case 2: return {2};
    case 3: return {1, 2};
    case 4: return {2, 2};
    case 5: return {2, 3};
    case 6: return {3, 3};
    case 7: return {1, 3, 3};
    case 8: return {2, 3, 3};
    case 9: return {3, 3, 3};
    default: return {};
    }
}

QList<QRectF> avatarGridCells(int memberCount, qreal size)
{
    const QList<int> rows = avatarGridRowLengths(memberCount);
    if (rows.isEmpty())
        return {};
    const int columns = *std::max_element(rows.begin(), rows.end());
    const qreal gap = style::kAvatarGridGapScale * size;
    const qreal inner = size - 2 * style::kAvatarGridPaddingScale * size;
    // The tighter of width and height decides, so cells are square and fit both ways. With size
    // 100, padding 6 and gap 4, inner is 88: two members in one row get min(84 / 2, 88) = 42, and
    // seven in three rows get (88 - 8) / 3, about 26.7.
    const qreal cell = qMin((inner - (columns - 1) * gap) / columns, (inner - (rows.size() - 1) * gap) / rows.size());
    const qreal gridHeight = rows.size() * cell + (rows.size() - 1) * gap;
    qreal top = (size - gridHeight) / 2;
    QList<QRectF> cells;
    for (const int length : rows) {
        // Centring a shorter row puts a lone member of a three-column grid in the middle column.
        const qreal rowWidth = length * cell + (length - 1) * gap;
        qreal left = (size - rowWidth) / 2;
        for (int i = 0; i < length; ++i) {
            cells.append(QRectF(left, top, cell, cell));
            left += cell + gap;
        }
        top += cell + gap;
    }
    return cells;
}

QString avatarBadgeText(const QString &badge)
{
    const QString trimmed = badge.trimmed();
    // Only digits with an optional sign count as a number; other text is returned trimmed. "007"
    // becomes "7", "+5" becomes "5", "100" becomes "99+", and "0" stays a visible badge.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(trimmed).hasMatch())
        return trimmed;
    bool fits = false;
    const qlonglong value = trimmed.toLongLong(&fits);
    if (!fits)  // more digits than any count: only a huge positive number is a count
        return trimmed.startsWith(QLatin1Char('-')) ? trimmed : QStringLiteral("99+");
    return value >= 100 ? QStringLiteral("99+") : QString::number(value);
}

qreal avatarBadgeFontSize(qreal avatarSize)
{
    return avatarSize >= style::kBadgeLargeFontFromSize ? style::kBadgeLargeFont : style::kBadgeSmallFont;
}

QRectF avatarBadgeRect(const QRectF &avatarRect, const QString &badge)
{
    const QString text = avatarBadgeText(badge);
    if (text.isEmpty())
        return {};
    const qreal size = avatarRect.width();
    const qreal fontSize = avatarBadgeFontSize(size);
    const QFont font = style::messageViewFont(fontSize, QFont::Bold);
    // One line, as wide as the avatar at most; longer texts end in an ellipsis.
    const qreal textWidth = qMin(QFontMetricsF(font).horizontalAdvance(text), size);
    const qreal lineHeight = fontSize;  // line height 1.0
    const qreal minimum = style::kBadgeMinimumScale * size;
    const qreal width =
        qMax(minimum, textWidth + 2 * (style::kBadgeHorizontalPadding + style::kBadgeBorderWidth));
    const qreal height = qMax(minimum, lineHeight + 2 * (style::kBadgeVerticalPadding + style::kBadgeBorderWidth));
    // The right edge is fixed and the width is taken off it, so a longer text makes the pill grow
    // to the left over the avatar.
    const qreal right = avatarRect.right() + style::kBadgeOverhang;
    return QRectF(right - width, avatarRect.top() - style::kBadgeRaise, width, height);
}

QStringList avatarImageUrls(const ImAvatarLook &look)
{
    const QString own = resolvedAvatarImageUrl(look.imageUrl);
    // Members are not drawn when the avatar has its own address, so their pictures are not listed
    // either.
    if (!own.isEmpty())
        return {own};
    QStringList urls;
    for (const AvatarMemberItem &member : keptAvatarMembers(look.members)) {
        const QString url = resolvedAvatarImageUrl(member.imageUrl);
        // Two members with the same picture give one address, and the order of the members is
        // kept.
        if (!url.isEmpty() && !urls.contains(url))
            urls.append(url);
    }
    return urls;
}

void paintImAvatar(QPainter &painter, const QRectF &avatarRect, const ImAvatarLook &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal radius = look.cornerFactor * avatarRect.width();
    const QString ownUrl = resolvedAvatarImageUrl(look.imageUrl);
    const QList<AvatarMemberItem> members = keptAvatarMembers(look.members);
    const qreal initialFont = style::kAvatarInitialScale * avatarRect.width();
    // The address decides the form, not the cached picture: while an own picture is missing the
    // initial tile is shown, even if there are members.
    if (!ownUrl.isEmpty()) {
        if (const std::optional<QPixmap> picture = cachedPicture(ownUrl))
            drawCoveringPicture(painter, avatarRect, radius, *picture);
        else
            drawInitialTile(painter, avatarRect, radius, look.backgroundColor, look.initial, initialFont);
    } else if (!members.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(style::kAvatarGridBackground));
        painter.drawRoundedRect(avatarRect, radius, radius);
        const QList<QRectF> cells = avatarGridCells(int(members.size()), avatarRect.width());
        // The cells are counted from a corner at 0, 0 and have to be moved to where the avatar
        // stands.
        for (int i = 0; i < members.size(); ++i)
            drawMemberCell(painter, cells.at(i).translated(avatarRect.topLeft()), look.cornerFactor, members.at(i));
    } else {
        drawInitialTile(painter, avatarRect, radius, look.backgroundColor, look.initial, initialFont);
    }
    // Drawn last to lie over the avatar, and outside the rounded clip, which drawCoveringPicture
    // has already undone; otherwise the part beyond the edge would be cut off.
    drawBadge(painter, avatarRect, look);
    painter.restore();
}

}  // namespace kestrin::messaging
