// Line icons of the screenshot overlay, painted in one colour into a square box.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kestrin::desktop {

enum class CaptureIcon { crop, rectangle, arrow, pen, text, lineWeight, undo, check, error };

void paintCaptureIcon(QPainter &painter, CaptureIcon icon, const QRectF &box, const QColor &color);

} // namespace kestrin::desktop
