#include "app/message_centre/views/centre_badges.h"

#include <QFontMetricsF>

#include <algorithm>

namespace kestrin::message_centre {

namespace {

QRectF paintCentrePill(QPainter &painter, QRectF box, const QString &text, const QFont &font, const QPen &ring)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ring);
    painter.setBrush(QColor(0xC8, 0x3B, 0x36));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

QFont centreBadgeFont(const QFont &base, qreal pixelSize)
{
    QFont font = base;
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    return font;
}

}  // namespace

QString railBadgeText(qint64 count)
{
    if (count <= 0)
        return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QRectF paintRailBadge(QPainter &painter, QPointF topRight, const QString &text)
{
    const QFont font = centreBadgeFont(painter.font(), 9);
    const qreal width = std::max<qreal>(17, QFontMetricsF(font).horizontalAdvance(text) + 8 + 3);
    const QRectF box(topRight.x() - width, topRight.y(), width, 17);
    return paintCentrePill(painter, box, text, font, QPen(QColor(0xF8, 0xFA, 0xFD), 1.5));
}

QRectF paintUnreadTextBadge(QPainter &painter, const QRectF &rightAnchor, const QString &text)
{
    const QFont font = centreBadgeFont(painter.font(), 9.5);
    const qreal width = std::max<qreal>(18, QFontMetricsF(font).horizontalAdvance(text) + 10);
    const QRectF box(rightAnchor.right() - width, rightAnchor.center().y() - 9, width, 18);
    return paintCentrePill(painter, box, text, font, Qt::NoPen);
}

}  // namespace kestrin::message_centre
