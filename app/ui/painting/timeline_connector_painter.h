// A vertical connector over the full height of its area: a line at x with round caps and a filled dot at each
// end. Stage boards draw it under the current stage; milestone rows in their own, stronger style.
#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;

namespace kestrin::ui {

enum class TimelineConnectorStyle { stage, milestone };

class TimelineConnectorPainter
{
public:
    TimelineConnectorPainter(qreal x, TimelineConnectorStyle style) : m_x(x), m_style(style) {}
    void paint(QPainter &painter, const QRectF &area) const;
    // A new position (a NaN is never the same position) or style needs a repaint.
    bool shouldRepaint(const TimelineConnectorPainter &previous) const
    {
        return !(previous.m_x == m_x) || previous.m_style != m_style;
    }
    qreal x() const { return m_x; }
    TimelineConnectorStyle style() const { return m_style; }

private:
    qreal m_x;
    TimelineConnectorStyle m_style;
};

// The centre of column `index` (clamped to the columns) of `count` equal columns (at least one) across `width`,
// `gap` apart: where an owner puts the connector over a row of equal cards.
qreal connectorColumnCentre(qreal width, int count, int index, qreal gap);

}  // namespace kestrin::ui
