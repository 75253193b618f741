// One annotation of the capture editor, in image pixels, and how it is drawn on any canvas: the
// editor's view paints it under a scale to the screen, the export at the image's own resolution.
#pragma once

#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

class QPainter;

namespace kestrin::desktop {

using ui::feature_local::CaptureAnnotationKind;

struct CaptureAnnotation {
    CaptureAnnotationKind kind = CaptureAnnotationKind::rectangle;
    QColor color;
    double strokeWidth = 0;       // image pixels
    QPointF start;
    std::optional<QPointF> end;   // rectangle and arrow
    QList<QPointF> points;        // pen: the stroke in order, beginning with start
    std::optional<QString> text;  // text
    std::optional<double> fontSize;  // text, image pixels
};

// The two ends of an arrow head at e for a shaft from start: strokes of max(4 × width, 12) at π/7
// on either side of the shaft.
std::pair<QPointF, QPointF> arrowHeadPoints(const QPointF &start, const QPointF &end, double strokeWidth);

// Relative luminance of a colour (sRGB, as WCAG 2 defines it), 0 to 1.
double relativeLuminance(const QColor &color);

// The halo behind text of a colour: dark behind light text, light behind the rest.
struct TextShadow {
    QColor color;
    double blurRadius = 0;
};
TextShadow textShadowFor(const QColor &textColor);

// Text annotations wrap at this width (image pixels) and show at most this many lines.
inline constexpr double kTextWrapWidth = 480;
inline constexpr int kTextMaxLines = 3;
inline constexpr double kDefaultTextSize = 18;

// Draws one annotation in image coordinates with the painter's current transform and clip.
void paintAnnotation(QPainter &painter, const CaptureAnnotation &annotation);

} // namespace kestrin::desktop
