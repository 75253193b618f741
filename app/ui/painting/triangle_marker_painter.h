// One filled triangle over a painted area: apex at the middle of the right edge (points right) or
// of the left edge (points left). Speech-bubble tails are drawn with it.
#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace kestrin::ui {

class TriangleMarkerPainter
{
public:
    TriangleMarkerPainter(QColor colour, bool pointsRight) : m_colour(colour), m_pointsRight(pointsRight) {}
    void paint(QPainter &painter, const QRectF &area) const;
    // Only a changed colour or direction needs a repaint.
    bool shouldRepaint(const TriangleMarkerPainter &previous) const
    {
        return previous.m_colour != m_colour || previous.m_pointsRight != m_pointsRight;
    }
    QColor colour() const { return m_colour; }
    bool pointsRight() const { return m_pointsRight; }

private:
    QColor m_colour;
    bool m_pointsRight;
};

}  // namespace kestrin::ui
