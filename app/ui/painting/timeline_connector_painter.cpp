#include "app/ui/painting/timeline_connector_painter.h"

#include <QPainter>

namespace kestrin::ui {

namespace {

struct ConnectorLook
{
    QColor line;
    qreal lineWidth;
    Qt::PenJoinStyle join;
    QColor dot;
    qreal dotRadius;
};

ConnectorLook lookOf(TimelineConnectorStyle style)
{
    if (style == TimelineConnectorStyle::milestone)
        return {QColor(0x8F, 0xA9, 0xCA), 2.0, Qt::RoundJoin, QColor(0x5F, 0x83, 0xB3), 3.0};
    return {QColor(0xAF, 0xC3, 0xDF), 1.8, Qt::BevelJoin, QColor(0x6F, 0x91, 0xBE), 2.7};
}

}  // namespace

void TimelineConnectorPainter::paint(QPainter &painter, const QRectF &area) const
{
    const ConnectorLook look = lookOf(m_style);
    const qreal x = area.left() + m_x;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.line, look.lineWidth, Qt::SolidLine, Qt::RoundCap, look.join));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.dot);
    painter.drawEllipse(QPointF(x, area.top() + 1.5), look.dotRadius, look.dotRadius);
    painter.drawEllipse(QPointF(x, area.bottom() - 1.5), look.dotRadius, look.dotRadius);
    painter.restore();
}

qreal connectorColumnCentre(qreal width, int count, int index, qreal gap)
{
    const int n = qMax(1, count);
    const int i = qBound(0, index, n - 1);
    const qreal column = (width - (n - 1) * gap) / n;
    return column / 2 + i * (column + gap);
}

}  // namespace kestrin::ui
