#include "app/desktop/capture/capture_export.h"

#include "app/desktop/capture/capture_geometry.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace kestrin::desktop {

QByteArray renderCapturePng(const QImage &image, const QRectF &selection, const QList<CaptureAnnotation> &annotations)
{
    const ExportCrop crop = exportCrop(selection, image.size());
    QImage output(std::max(crop.outputSize.width(), 1), std::max(crop.outputSize.height(), 1),
                  QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        throw CaptureExportError("PNG encode failed");
    output.fill(Qt::transparent);
    {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(QRectF(0, 0, crop.crop.width(), crop.crop.height()), image, QRectF(crop.crop));
        painter.save();
        painter.translate(-crop.crop.left(), -crop.crop.top());
        painter.setClipRect(crop.crop);
        for (const CaptureAnnotation &annotation : annotations)
            paintAnnotation(painter, annotation);
        painter.restore();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(output) || png.isEmpty())
        throw CaptureExportError("PNG encode failed");
    return png;
}

} // namespace kestrin::desktop
