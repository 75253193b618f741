// A chart legend's marker: short dashes across the middle of the area, or one pill filling it.
#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace kestrin::ui {

class DashedLinePainter
{
public:
    DashedLinePainter(QColor colour, bool dashed) : m_colour(colour), m_dashed(dashed) {}
    void paint(QPainter &painter, const QRectF &area) const;
    bool shouldRepaint(const DashedLinePainter &previous) const
    {
        return previous.m_colour != m_colour || previous.m_dashed != m_dashed;
    }

private:
    QColor m_colour;
    bool m_dashed;
};

}  // namespace kestrin::ui
