// Paints a soft box shadow under a rounded rectangle (an approximation of a blurred shadow).
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace kestrin::ui {

void paintSoftShadow(QPainter &painter, const QRectF &box, qreal radius, const QColor &color, QPointF offset,
                     qreal blurRadius);

}  // namespace kestrin::ui
