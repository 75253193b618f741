#include "app/ui/painting/dashed_line_painter.h"

#include <QPainter>

#include <algorithm>

namespace kestrin::ui {

void DashedLinePainter::paint(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dashed) {
        constexpr double kDash = 4;
        constexpr double kStep = 7;
        painter.setPen(QPen(m_colour, 2, Qt::SolidLine, Qt::FlatCap));
        const double y = area.top() + area.height() / 2;
        for (double x = 0; x < area.width(); x += kStep)
            painter.drawLine(QPointF(area.left() + x, y), QPointF(area.left() + std::min(x + kDash, area.width()), y));
    } else {
        const double radius = std::min(area.width(), area.height()) / 2;  // a pill
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawRoundedRect(area, radius, radius);
    }
    painter.restore();
}

}  // namespace kestrin::ui
