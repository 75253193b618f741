#include "app/ui/painting/triangle_marker_painter.h"

#include <QPainter>
#include <QPolygonF>

namespace kestrin::ui {

void TriangleMarkerPainter::paint(QPainter &painter, const QRectF &area) const
{
    const qreal left = area.left();
    const qreal right = area.right();
    const qreal middle = area.center().y();
    const QPolygonF triangle = m_pointsRight
        ? QPolygonF({QPointF(left, area.top()), QPointF(right, middle), QPointF(left, area.bottom())})
        : QPolygonF({QPointF(right, area.top()), QPointF(left, middle), QPointF(right, area.bottom())});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawPolygon(triangle);
    painter.restore();
}

}  // namespace kestrin::ui
