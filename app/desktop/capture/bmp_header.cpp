/*
 * Reads the leading fields of a BMP held in memory and checks them against an expected size.
 * bmpFileProblem() parses through readBmpHeader(), then tests layout, dimensions, pixel offset and
 * length in that order, returning the first problem as text or an empty string.
 */
#include "app/desktop/capture/bmp_header.h"

namespace kestrin::desktop {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kMinimumInfoSize = 40;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;

// Little-endian, so the bytes 0x18 0x00 give 24. The uint8_t casts stop a signed char from
// spreading its sign bit. Bounds are the caller's duty.
uint16_t read16(const QByteArray &b, int offset)
{
    return uint16_t(uint8_t(b[offset]) | (uint8_t(b[offset + 1]) << 8));
}

uint32_t read32(const QByteArray &b, int offset)
{
    // Widened to uint32_t before shifting, as a top byte of 0x80 or more would not fit a signed
    // int.
    return uint32_t(uint8_t(b[offset])) | (uint32_t(uint8_t(b[offset + 1])) << 8) |
           (uint32_t(uint8_t(b[offset + 2])) << 16) | (uint32_t(uint8_t(b[offset + 3])) << 24);
}

bool knownInfoSize(uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

} // namespace

std::optional<int64_t> BmpHeader::requiredFileBytes() const
{
    // The length of run-length data cannot be worked out from the dimensions, so none is given.
    if (compression == kRle8 || compression == kRle4)
        return std::nullopt;
    // Summed in 64 bits: offset 54, 300 bytes per row and 100 rows need 30054 bytes.
    return int64_t(pixelOffset) + rowBytes() * absoluteHeight();
}

std::optional<BmpHeader> readBmpHeader(const QByteArray &bytes)
{
    // At least 14 + 40 = 54 bytes are required, which covers every read below; the last one ends
    // at byte 33.
    if (bytes.size() < kFileHeaderSize + kMinimumInfoSize || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    BmpHeader header;
    header.fileSize = read32(bytes, 2);
    header.pixelOffset = read32(bytes, 10);
    header.infoSize = read32(bytes, 14);
    if (!knownInfoSize(header.infoSize))
        return std::nullopt;
    header.width = int32_t(read32(bytes, 18));
    // Signed, because a negative height marks rows stored from the top down.
    header.height = int32_t(read32(bytes, 22));
    header.planes = read16(bytes, 26);
    header.bitsPerPixel = read16(bytes, 28);
    header.compression = read32(bytes, 30);
    return header;
}

QString bmpFileProblem(const QByteArray &bytes, int width, int height)
{
    const std::optional<BmpHeader> header = readBmpHeader(bytes);
    if (!header)
        return QStringLiteral("Screenshot data is not a BMP file");
    const int bits = header->bitsPerPixel;
    if (header->planes != 1 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) ||
        header->compression > 3)
        return QStringLiteral("Screenshot BMP has an unsupported layout");
    // INT32_MIN has no positive counterpart in 32 bits, so it is turned away before
    // absoluteHeight() is used.
    if (header->width <= 0 || header->height == 0 || header->height == INT32_MIN)
        return QStringLiteral("Screenshot BMP has no size");
    if (header->width != width || header->absoluteHeight() != height)
        return QStringLiteral("Screenshot image is %1 x %2 pixels, expected %3 x %4")
            .arg(header->width)
            .arg(header->absoluteHeight())
            .arg(width)
            .arg(height);
    // Pixels may not start inside the headers: with a 40-byte info header the lowest offset is 54.
    if (header->pixelOffset < uint32_t(kFileHeaderSize) + header->infoSize || header->pixelOffset > uint32_t(bytes.size()))
        return QStringLiteral("Screenshot BMP has no pixels");
    // Measured against the bytes held, not the header's fileSize. Extra bytes at the end are
    // accepted, and run-length files skip this test.
    if (const auto required = header->requiredFileBytes(); required && *required > bytes.size())
        return QStringLiteral("Screenshot BMP is cut short");
    return {};
}

} // namespace kestrin::desktop
