#include "app/finance/shared/qr_code_image.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace kestrin::finance {

QImage drawQrCode(const QString &text, int sidePixels, int marginPixels)
{
    if (text.isEmpty() || sidePixels <= 0)
        return {};
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    const int inner = sidePixels - 2 * std::max(0, marginPixels);
    const int scale = modules > 0 ? inner / modules : 0;
    if (scale < 1)
        return {};

    QImage image(sidePixels, sidePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int origin = (sidePixels - modules * scale) / 2;
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->data[y * modules + x] & 1)
                painter.fillRect(origin + x * scale, origin + y * scale, scale, scale, Qt::black);
    return image;
}

}  // namespace kestrin::finance
