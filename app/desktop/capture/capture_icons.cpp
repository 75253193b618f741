#include "app/desktop/capture/capture_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrin::desktop {

void paintCaptureIcon(QPainter &painter, CaptureIcon icon, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24, box.height() / 24);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case CaptureIcon::crop: {
        QPainterPath path;
        path.moveTo(6, 2);
        path.lineTo(6, 18);
        path.lineTo(22, 18);
        path.moveTo(2, 6);
        path.lineTo(18, 6);
        path.lineTo(18, 22);
        painter.drawPath(path);
        break;
    }
    case CaptureIcon::rectangle:
        painter.drawRoundedRect(QRectF(4, 5, 16, 14), 1.5, 1.5);
        break;
    case CaptureIcon::arrow: {
        QPainterPath path;
        path.moveTo(5, 19);
        path.lineTo(19, 5);
        path.moveTo(10, 5);
        path.lineTo(19, 5);
        path.lineTo(19, 14);
        painter.drawPath(path);
        break;
    }
    case CaptureIcon::pen: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(5, 15);
        path.lineTo(16, 4);
        path.lineTo(20, 8);
        path.lineTo(9, 19);
        path.closeSubpath();
        path.moveTo(13.5, 6.5);
        path.lineTo(17.5, 10.5);
        painter.drawPath(path);
        break;
    }
    case CaptureIcon::text: {
        painter.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        QPainterPath path;
        path.moveTo(7.5, 9);
        path.lineTo(16.5, 9);
        path.moveTo(12, 9);
        path.lineTo(12, 16);
        painter.drawPath(path);
        break;
    }
    case CaptureIcon::lineWeight:
        painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 6), QPointF(20, 6));
        painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 12), QPointF(20, 12));
        painter.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 18.5), QPointF(20, 18.5));
        break;
    case CaptureIcon::undo: {
        QPainterPath path;
        path.moveTo(9, 5);
        path.lineTo(4, 10);
        path.lineTo(9, 15);
        path.moveTo(4, 10);
        path.lineTo(14, 10);
        path.cubicTo(22, 10, 22, 20, 14, 20);
        path.lineTo(10, 20);
        painter.drawPath(path);
        break;
    }
    case CaptureIcon::check: {
        QPainterPath path;
        path.moveTo(5, 12.5);
        path.lineTo(10, 17.5);
        path.lineTo(19.5, 7);
        painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        break;
    }
    case CaptureIcon::error: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath mark;
        mark.addRoundedRect(QRectF(10.8, 6, 2.4, 8), 1.2, 1.2);
        mark.addEllipse(QPointF(12, 17), 1.4, 1.4);
        painter.drawPath(disc.subtracted(mark));
        break;
    }
    }
    painter.restore();
}

} // namespace kestrin::desktop
