// Pixel checks for pictures the widgets draw: how many pixels of an area come close to a colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace kestrin::test_support {

// Pixels of area (the whole image when empty) whose red, green and blue each lie within
// tolerance of color's and whose alpha is at least minAlpha.
inline int pixelsNear(const QImage &image, const QColor &color, int tolerance = 24, QRect area = {}, int minAlpha = 1)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect box = area.isEmpty() ? argb.rect() : area.intersected(argb.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb px = argb.pixel(x, y);
            if (qAlpha(px) >= minAlpha && std::abs(qRed(px) - color.red()) <= tolerance &&
                std::abs(qGreen(px) - color.green()) <= tolerance && std::abs(qBlue(px) - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

}  // namespace kestrin::test_support
