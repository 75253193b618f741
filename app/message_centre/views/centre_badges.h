#pragma once
// The red count pills of the message centre: the rail's badge (with a ring in the rail colour) and
// the unread text badge of conversation rows.

#include <QPainter>
#include <QRectF>
#include <QString>

namespace kestrin::message_centre {

// The count below 100, "99+" from 100, nothing at 0 or below.
QString railBadgeText(qint64 count);

// The rail badge's pill with its top-right corner at topRight: white bold 9 px text on #C83B36,
// a 1.5 px ring in #F8FAFD, at least 17 × 17, 4 px padding. Returns where it was painted.
QRectF paintRailBadge(QPainter &painter, QPointF topRight, const QString &text);

// The unread text pill centred vertically on the right edge of the given rect: white bold 9.5 px
// text on #C83B36, at least 18 × 18, 5 px padding. Returns where it was painted.
QRectF paintUnreadTextBadge(QPainter &painter, const QRectF &rightAnchor, const QString &text);

}  // namespace kestrin::message_centre
