// Reading the headers of a BMP file (the 14-byte file header and the DIB information header) and
// the size its pixels must take, so a capture is checked before any pixel memory is taken.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin::desktop {

struct BmpHeader {
    uint32_t fileSize = 0;      // as the file header states it
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;      // 40, or a later version's 52, 56, 108, 124
    int32_t width = 0;
    int32_t height = 0;         // negative: rows run from the top
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;   // 0 none, 1 and 2 run lengths, 3 bit fields

    int absoluteHeight() const { return height < 0 ? -height : height; }
    bool topDown() const { return height < 0; }
    // Bytes per row: whole 32-bit words.
    int64_t rowBytes() const { return (int64_t(width) * bitsPerPixel + 31) / 32 * 4; }
    // The bytes an uncompressed image needs from the start of the file; none for run lengths.
    std::optional<int64_t> requiredFileBytes() const;
};

// The headers, or none when the bytes do not start as a BMP file with a DIB information header.
std::optional<BmpHeader> readBmpHeader(const QByteArray &bytes);

// Why the file cannot hold a width x height image, or empty when it can: the headers must be sound,
// state that size, and the pixels must all be there.
QString bmpFileProblem(const QByteArray &bytes, int width, int height);

} // namespace kestrin::desktop
