#include "app/ui/painting/timeline_connector_painter.h"

#include <QPainter>

namespace kestrin::ui {

void TimelineConnectorPainter::paint(QPainter &painter, const QRectF &area) const
{
    constexpr qreal dot = 3;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colour, 1.5));
    painter.drawLine(QPointF(m_x, area.top() + dot), QPointF(m_x, area.bottom() - dot));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(QPointF(m_x, area.top() + dot), dot, dot);
    painter.drawEllipse(QPointF(m_x, area.bottom() - dot), dot, dot);
    painter.restore();
}

}  // namespace kestrin::ui
