/*
 * Loads the QR library at run time and paints its module matrix into an image at a whole-number
 * scale. The two free functions go through one shared encoder. A failed load leaves both entry
 * points null, so draw() gives a null image and failureText() a message.
 */
#include "app/finance/shared/qr_code_image.h"

#include <QDebug>
#include <QPainter>

// Only the declarations: the library itself is loaded on first use.
#include <qrencode.h>

#include <memory>

namespace kestrin::finance {

QrEncoder::QrEncoder(const QString &libraryName, int majorVersion) : m_library(libraryName, majorVersion)
{
    if (!m_library.load()) {
        qWarning().noquote() << "QR encoder not loaded:" << m_library.errorString();
        return;
    }
    m_encode = reinterpret_cast<EncodeData>(m_library.resolve("QRcode_encodeData"));
    m_free = reinterpret_cast<Free>(m_library.resolve("QRcode_free"));
    if (!isLoaded())
        qWarning().noquote() << "QR encoder lacks its entry points:" << m_library.fileName();
}

const QrEncoder &QrEncoder::system()
{
    // The static is built once, so a failed load stays failed until the program ends.
    static const QrEncoder encoder(QStringLiteral("qrencode"), 4);
    return encoder;
}

QString QrEncoder::failureText() const
{
    return isLoaded() ? QString() : QStringLiteral("缺少二维码组件 (libqrencode)，无法显示二维码");
}

QImage QrEncoder::draw(const QString &text, int sidePixels, int marginPixels) const
{
    if (!isLoaded() || text.isEmpty() || sidePixels <= 0)
        return {};
    const QByteArray bytes = text.toUtf8();
    // The library allocated the symbol, so its own QRcode_free releases it, on the early returns
    // too.
    const std::unique_ptr<QRcode, Free> code(
        static_cast<QRcode *>(m_encode(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_L)),
        m_free);
    if (!code)
        return {};
    const int modules = code->width;
    // For side 200, margin 10 and 25 modules: inner 180, scale 7, symbol 175, origin 12.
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

QImage drawQrCode(const QString &text, int sidePixels, int marginPixels)
{
    return QrEncoder::system().draw(text, sidePixels, marginPixels);
}

QString qrCodeFailureText(const QString &otherwise)
{
    const QString failure = QrEncoder::system().failureText();
    return failure.isEmpty() ? otherwise : failure;
}

}  // namespace kestrin::finance
