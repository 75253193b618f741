#include "app/desktop/capture/screenshot_overlay_painter.h"

#include "app/desktop/capture/capture_geometry.h"
#include "app/desktop/capture/capture_style.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace kestrin::desktop {

namespace {

QColor black(double opacity)
{
    return QColor(0, 0, 0, qRound(255 * opacity));
}

void paintSizeLabel(QPainter &painter, const QRectF &onCanvas, const QRectF &selection)
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const QString text = selectionSizeLabel(selection);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double top = sizeLabelTop(onCanvas.top());
    painter.setPen(Qt::NoPen);
    painter.setBrush(capture_style::kLabelBackground);
    painter.drawRoundedRect(QRectF(onCanvas.left(), top, textWidth + 14, 22), 4, 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setLayoutDirection(Qt::LeftToRight);
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(onCanvas.left() + 7, top + 3 + metrics.ascent()), text);
}

} // namespace

QRectF selectionOnCanvas(const QRectF &selection, const QRectF &fitted, const QSizeF &imageSize)
{
    const double sx = fitted.width() / imageSize.width();
    const double sy = fitted.height() / imageSize.height();
    return QRectF(QPointF(fitted.left() + selection.left() * sx, fitted.top() + selection.top() * sy),
                  QPointF(fitted.left() + selection.right() * sx, fitted.top() + selection.bottom() * sy));
}

void paintScreenshotOverlay(QPainter &painter, const QSizeF &canvasSize, const ScreenshotOverlayScene &scene)
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), canvasSize), Qt::black);
    if (!scene.image || scene.image->isNull()) {
        painter.restore();
        return;
    }
    const QImage &image = *scene.image;
    const QRectF dest = fittedImageRect(canvasSize, image.size());
    if (dest.isEmpty()) {
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(dest, image, QRectF(image.rect()));

    if (!scene.selection) {
        painter.fillRect(dest, black(capture_style::kDimWithoutSelection));
        painter.restore();
        return;
    }
    const QRectF s = selectionOnCanvas(*scene.selection, dest, QSizeF(image.size()));
    const QColor dim = black(capture_style::kDimOutsideSelection);
    painter.fillRect(QRectF(QPointF(dest.left(), dest.top()), QPointF(dest.right(), s.top())), dim);
    painter.fillRect(QRectF(QPointF(dest.left(), s.bottom()), QPointF(dest.right(), dest.bottom())), dim);
    painter.fillRect(QRectF(QPointF(dest.left(), s.top()), QPointF(s.left(), s.bottom())), dim);
    painter.fillRect(QRectF(QPointF(s.right(), s.top()), QPointF(dest.right(), s.bottom())), dim);

    if (scene.annotations && !scene.annotations->isEmpty()) {
        painter.save();
        painter.setClipRect(s);
        painter.translate(dest.topLeft());
        painter.scale(dest.width() / image.width(), dest.height() / image.height());
        for (const CaptureAnnotation &annotation : *scene.annotations)
            paintAnnotation(painter, annotation);
        painter.restore();
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, capture_style::kSelectionFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(s);
    paintSizeLabel(painter, s, *scene.selection);
    painter.restore();
}

} // namespace kestrin::desktop
