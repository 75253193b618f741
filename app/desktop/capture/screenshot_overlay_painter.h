// Paints the capture editor's canvas: the capture fitted into the view, the dimming outside the
// selection, the annotations cut at the selection, the selection frame and its size label.
#pragma once

#include "app/desktop/capture/capture_annotation.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QImage;
class QPainter;

namespace kestrin::desktop {

struct ScreenshotOverlayScene {
    const QImage *image = nullptr;          // the decoded capture
    std::optional<QRectF> selection;        // image pixels
    const QList<CaptureAnnotation> *annotations = nullptr;  // painted in list order
};

// The selection on the canvas: the image-pixel selection mapped through the fitted rectangle.
QRectF selectionOnCanvas(const QRectF &selection, const QRectF &fitted, const QSizeF &imageSize);

void paintScreenshotOverlay(QPainter &painter, const QSizeF &canvasSize, const ScreenshotOverlayScene &scene);

} // namespace kestrin::desktop
