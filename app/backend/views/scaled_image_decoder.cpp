/*
 * Decodes pictures on a background task at the size they will be shown. Both decode functions
 * build their reader inside the task and share readScaled, which asks scaledDecodeSize for the
 * target before any pixels are read.
 */
#include "app/backend/views/scaled_image_decoder.h"

#include "app/backend/background_task.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <cmath>

namespace kestrin::backend {

namespace {

// Runs on the worker: everything the reader touches is its own.
QImage readScaled(QImageReader &reader, QSize box, PictureFit fit)
{
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // Without a known size or a usable box there is nothing to scale by, so the picture is read
    // whole.
    if (!natural.isValid() || box.isEmpty())
        return reader.read();
    // The reader scales before it turns: a picture stored on its side is fitted to the turned box.
    const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize target = scaledDecodeSize(natural, onItsSide ? box.transposed() : box, fit);
    if (target != natural)
        reader.setScaledSize(target);
    return reader.read();
}

}  // namespace

QSize scaledDecodeSize(QSize natural, QSize box, PictureFit fit)
{
    if (natural.isEmpty() || box.isEmpty())
        return natural;
    const QSize scaled =
        natural.scaled(box, fit == PictureFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Pictures are never enlarged. 4000 × 3000 covering 128 × 128 gives 170 × 128; a 100 × 75 one
    // stays as it is.
    if (scaled.width() >= natural.width() || scaled.height() >= natural.height())
        return natural;
    // Integer scaling can reach zero: 5000 × 10 inside 100 × 100 gives 100 × 0, which is raised to
    // 100 × 1.
    return scaled.expandedTo(QSize(1, 1));
}

QSize devicePixelBox(QSizeF logical, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounding up keeps the box from falling short: 62 at ratio 1.25 is 77.5, so 78.
    return QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
}

qreal highestDevicePixelRatio()
{
    // qGuiApp is usable only when the application object is a QGuiApplication; otherwise the ratio
    // is 1.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
}

QCoro::Task<QImage> decodeScaledImage(QByteArray bytes, QSize box, PictureFit fit)
{
    // The closure owns the bytes, so they live as long as the task. It is mutable because QBuffer
    // takes a non-const array.
    QCoro::Task<QImage> decode = runInBackground([bytes = std::move(bytes), box, fit]() mutable {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return readScaled(reader, box, fit);
    });
    co_return co_await std::move(decode);
}

QCoro::Task<QImage> decodeScaledImageFile(QString path, QSize box, PictureFit fit)
{
    QCoro::Task<QImage> decode = runInBackground([path = std::move(path), box, fit] {
        QImageReader reader(path);
        return readScaled(reader, box, fit);
    });
    co_return co_await std::move(decode);
}

}  // namespace kestrin::backend
