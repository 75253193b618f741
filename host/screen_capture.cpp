#include "host/screen_capture.h"

#include "host/platform/screen_grabber.h"

#include <cstring>

namespace kestrin::host {

using channel::EncodableMap;
using channel::EncodableValue;

namespace {

void put16(std::vector<uint8_t> &out, size_t at, uint16_t value)
{
    out[at] = uint8_t(value & 0xff);
    out[at + 1] = uint8_t(value >> 8);
}

void put32(std::vector<uint8_t> &out, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = uint8_t((value >> (8 * i)) & 0xff);
}

} // namespace

std::optional<int64_t> captureBmpFileSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const int64_t pixelBytes = int64_t(width) * int64_t(height) * 4;
    const int64_t total = pixelBytes + kBmpHeaderBytes;
    if (pixelBytes == 0 || total > 2147483647)
        return std::nullopt;
    return total;
}

std::vector<uint8_t> captureBmpHeader(int width, int height)
{
    std::vector<uint8_t> header(kBmpHeaderBytes, 0);
    const uint32_t pixelBytes = uint32_t(width) * uint32_t(height) * 4;
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, uint32_t(kBmpHeaderBytes) + pixelBytes);
    put32(header, 10, kBmpHeaderBytes);
    put32(header, 14, 40);
    put32(header, 18, uint32_t(width));
    put32(header, 22, uint32_t(-int64_t(height)));
    put16(header, 26, 1);
    put16(header, 28, 32);
    put32(header, 34, pixelBytes);
    return header;
}

std::optional<std::vector<uint8_t>> captureBmpFile(const QImage &image)
{
    const auto total = captureBmpFileSize(image.width(), image.height());
    if (!total)
        return std::nullopt;
    // Little-endian RGB32 rows are blue, green, red, 0xff: the file's pixel layout.
    const QImage pixels = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> file = captureBmpHeader(image.width(), image.height());
    file.resize(size_t(*total));
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(file.data() + kBmpHeaderBytes + size_t(y) * rowBytes, pixels.constScanLine(y), rowBytes);
    return file;
}

std::optional<EncodableValue> captureMap(const QImage &image, QPoint origin)
{
    auto bytes = captureBmpFile(image);
    if (!bytes)
        return std::nullopt;
    return EncodableValue(EncodableMap{
        {"bytes", std::move(*bytes)},
        {"width", int32_t(image.width())},
        {"height", int32_t(image.height())},
        {"left", int32_t(origin.x())},
        {"top", int32_t(origin.y())},
    });
}

std::optional<EncodableValue> captureVirtualScreen()
{
    const auto copy = platform::grabVirtualScreen();
    if (!copy)
        return std::nullopt;
    return captureMap(copy->image, copy->rect.topLeft());
}

} // namespace kestrin::host
