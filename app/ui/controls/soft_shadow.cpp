#include "app/ui/controls/soft_shadow.h"

#include <QPainter>

namespace kestrin::ui {

void paintSoftShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color, QPointF offset,
                     qreal blurRadius)
{
    if (color.alpha() == 0)
        return;
    // Layers from wide and faint to tight: their overlap darkens towards the box like a blur.
    const int steps = qMax(1, qRound(blurRadius / 2));
    const qreal spread = blurRadius / 2;
    QColor layer = color;
    layer.setAlphaF(color.alphaF() / steps);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    const QRectF base = box.translated(offset);
    for (int i = 0; i < steps; ++i) {
        const qreal grow = spread * (1.0 - qreal(i) / steps);
        painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    painter.restore();
}

}  // namespace kestrin::ui
