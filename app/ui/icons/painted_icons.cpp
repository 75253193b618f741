#include "app/ui/icons/painted_icons.h"

#include <QPainter>
#include <QPixmap>

namespace kestrin::ui {

QPixmap paintedPixmap(int size, qreal devicePixelRatio, const IconPainter &paint)
{
    QPixmap pixmap(qRound(size * devicePixelRatio), qRound(size * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size);
    painter.end();
    return pixmap;
}

QIcon paintedIcon(int size, const IconPainter &paint)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0})
        icon.addPixmap(paintedPixmap(size, scale, paint));
    return icon;
}

namespace {

QPen linePen(const QColor &color, qreal size) { return QPen(color, qMax(1.5, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

}  // namespace

QIcon searchIcon(const QColor &color, int size)
{
    return paintedIcon(size, [color](QPainter &p, qreal s) {
        p.setPen(linePen(color, s));
        const qreal r = s * 0.28;
        const QPointF centre(s * 0.44, s * 0.44);
        p.drawEllipse(centre, r, r);
        p.drawLine(QPointF(centre.x() + r * 0.72, centre.y() + r * 0.72), QPointF(s * 0.84, s * 0.84));
    });
}

QIcon closeIcon(const QColor &color, int size)
{
    return paintedIcon(size, [color](QPainter &p, qreal s) {
        p.setPen(linePen(color, s));
        const qreal a = s * 0.27, b = s * 0.73;
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(b, a), QPointF(a, b));
    });
}

QIcon calendarIcon(const QColor &color, int size)
{
    return paintedIcon(size, [color](QPainter &p, qreal s) {
        p.setPen(linePen(color, s));
        const QRectF body(s * 0.16, s * 0.22, s * 0.68, s * 0.62);
        p.drawRoundedRect(body, s * 0.08, s * 0.08);
        p.drawLine(QPointF(body.left(), s * 0.4), QPointF(body.right(), s * 0.4));
        p.drawLine(QPointF(s * 0.34, s * 0.12), QPointF(s * 0.34, s * 0.28));
        p.drawLine(QPointF(s * 0.66, s * 0.12), QPointF(s * 0.66, s * 0.28));
    });
}

}  // namespace kestrin::ui
