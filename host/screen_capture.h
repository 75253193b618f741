#pragma once
// The capture handed to the overlay: the whole virtual screen as a BMP file image (32 bits per
// pixel, rows from the top) with the rectangle it covers.

#include "channel/encodable_value.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin::host {

inline constexpr int kBmpHeaderBytes = 54;

// 54 + 4 × width × height, or none when a side is not above 0 or the file would pass 2147483647 bytes.
std::optional<int64_t> captureBmpFileSize(int width, int height);

// The 14-byte file header and the 40-byte information header for a width × height capture.
std::vector<uint8_t> captureBmpHeader(int width, int height);

// The image (any format; written as blue, green, red and a fourth byte) as a BMP file; none when
// the size is not allowed.
std::optional<std::vector<uint8_t>> captureBmpFile(const QImage &image);

// {"bytes", "width", "height", "left", "top"}; none when the image cannot become a BMP file.
std::optional<channel::EncodableValue> captureMap(const QImage &image, QPoint origin);

// Copies the desktop into a capture map; none when that fails.
std::optional<channel::EncodableValue> captureVirtualScreen();

} // namespace kestrin::host
