// A thin vertical line at x over the full height, with a small round dot at each end.
#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace kestrin::ui {

class TimelineConnectorPainter
{
public:
    explicit TimelineConnectorPainter(qreal x, QColor colour = QColor("#9DB4D8")) : m_x(x), m_colour(colour) {}
    void paint(QPainter &painter, const QRectF &area) const;
    // Only a changed position needs a repaint.
    bool shouldRepaint(const TimelineConnectorPainter &previous) const { return previous.m_x != m_x; }
    qreal x() const { return m_x; }

private:
    qreal m_x;
    QColor m_colour;
};

}  // namespace kestrin::ui
