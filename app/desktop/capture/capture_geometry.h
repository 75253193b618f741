// The capture editor's geometry: where the capture sits in the view, how view positions become
// image pixels, where the toolbar goes, and which pixels an export takes. All pure.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kestrin::desktop {

// The image scaled to fit entirely inside the view, keeping its aspect ratio, centred; the zero
// rectangle without an image or with an empty view.
QRectF fittedImageRect(const QSizeF &viewSize, const QSize &imageSize);

// Screen pixels per image pixel: the fitted width over the image width, else 1.
double editorScale(const QRectF &fitted, const QSize &imageSize);

// The scale as a divisor: never below 0.1.
inline double scaleDivisor(double scale) { return scale < 0.1 ? 0.1 : scale; }

// A view position in image pixels; none outside the fitted image (right and bottom edges outside).
std::optional<QPointF> toImagePoint(const QPointF &viewPosition, const QRectF &fitted, const QSize &imageSize);

// Top of the toolbar (taken as 52 high): below the selection, else inside it at its bottom, else
// above it.
double toolbarTop(const QSizeF &viewSize, const QRectF &fitted, const QSize &imageSize,
                  const std::optional<QRectF> &selection);

// The rectangle spanned by the drag's anchor and the pointer, limited to the image.
QRectF selectionSpan(const QPointF &anchor, const QPointF &pointer, const QSize &imageSize);

// Containment with the right and bottom edges outside.
bool selectionContains(const QRectF &selection, const QPointF &point);

// The point held inside the selection (edges included).
QPointF clampToSelection(const QPointF &point, const QRectF &selection);

// The pixels an export takes: the selection widened to whole pixels and limited to the image, and
// the output size (the crop's width and height rounded).
struct ExportCrop {
    QRect crop;
    QSize outputSize;
};
ExportCrop exportCrop(const QRectF &selection, const QSize &imageSize);

// Whether the selection may be exported: at least one image pixel wide and high.
bool isExportableSelection(const std::optional<QRectF> &selection);

// Size label of the selection: width and height in image pixels, rounded half away from zero,
// joined by " × ".
QString selectionSizeLabel(const QRectF &selection);

// Top of the size label's box for a selection whose top on the canvas is selectionTop.
double sizeLabelTop(double selectionTop);

} // namespace kestrin::desktop
