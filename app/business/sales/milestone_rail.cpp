/*
 * Paints one row's rail in layers, first the line pieces in the rectangles the two area methods
 * compute and then the glow and dot, so the lines cannot cover the dot.
 */
#include "app/business/sales/milestone_rail.h"

#include "app/ui/painting/timeline_connector_painter.h"

#include <QPainter>

namespace kestrin::business {

namespace {

// How far a line runs past the rail's edge: beyond the connector's end mark, which the edge cuts off.
constexpr qreal kPastEdge = 6;

}  // namespace

MilestoneRail::MilestoneRail(const QColor &statusColour, bool joinsPrevious, bool joinsNext, QWidget *parent)
    : QWidget(parent),
      m_colour(statusColour.isValid() ? statusColour : QColor(0x94, 0xA3, 0xB8)),
      m_joinsPrevious(joinsPrevious),
      m_joinsNext(joinsNext)
{
    setFixedWidth(kWidth);
    // Expanding lets the rail take the row's full height, which the joined lines depend on.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QRectF MilestoneRail::connectorArea() const
{
    if (!m_joinsNext)
        return {};
    const qreal top = kDotTop + kDotDiameter + 2;
    // With a height of 60 the area starts at 24 and is 42 high, ending at 66, 6 past the edge; a
    // very short rail gives an empty area.
    return QRectF(0, top, kWidth, qMax<qreal>(0, height() + kPastEdge - top));
}

QRectF MilestoneRail::incomingArea() const
{
    if (!m_joinsPrevious)
        return {};
    return QRectF(0, -kPastEdge, kWidth, kDotTop - 2 + kPastEdge);
}

void MilestoneRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TimelineConnectorPainter connector(kWidth / 2.0, ui::TimelineConnectorStyle::milestone);
    for (const QRectF &area : {incomingArea(), connectorArea()})
        if (!area.isEmpty())
            connector.paint(painter, area);
    const QRectF dot(kWidth / 2.0 - kDotDiameter / 2.0, kDotTop, kDotDiameter, kDotDiameter);
    QColor glow = m_colour;
    glow.setAlphaF(0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(dot.adjusted(-3, -3, 3, 3));
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(m_colour);
    // The inset of 1 keeps the white outline, 2 wide and centred on the ellipse's edge, within the
    // dot's 12.
    painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
}

}  // namespace kestrin::business
