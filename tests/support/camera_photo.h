#pragma once
// A photo as a phone camera writes it: a JPEG of about 6 MB (noise at full quality, so it does not
// compress), larger than the avatar cap and well under the picture cap. Made once per program.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

namespace kestrin::testing {

inline constexpr QSize kCameraPhotoSize(2000, 1500);

inline const QByteArray &cameraPhotoJpeg()
{
    static const QByteArray bytes = [] {
        QImage image(kCameraPhotoSize, QImage::Format_RGB32);
        QRandomGenerator noise(58);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xFF000000u | (noise.generate() & 0xFFFFFFu);
        }
        QByteArray written;
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 100);
        return written;
    }();
    return bytes;
}

}  // namespace kestrin::testing
