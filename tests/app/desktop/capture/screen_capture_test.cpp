/*
 * Follows a capture from the host's channel value to a decoded image: the map is read into a
 * ScreenCapture, the BMP header is parsed and judged, then the pixels are decoded. Each stage is
 * tested by itself on input built with captureMap or hostBmp, so a failure points at one stage.
 * The tables hold one rule per case, and SCOPED_TRACE puts the case into the failure message. The
 * tests share no state and can run in any order.
 */
#include "app/desktop/capture/bmp_header.h"
#include "app/desktop/capture/screen_capture.h"
#include "capture_test_support.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace kestrin::desktop;
using namespace kestrin::desktop::testing;
using kestrin::channel::EncodableList;
using kestrin::channel::EncodableMap;
using kestrin::channel::EncodableValue;

// A side that cannot be read becomes 0 and leaves the other side as it was; the map as a whole is
// not refused.
TEST(ScreenCaptureValue, ReadsTheHostsMapLeniently)
{
    struct Case {
        const char *name;
        EncodableValue width, height;
        int expectedWidth, expectedHeight;
    };
    // Texts are trimmed, so " 1080 " gives 1080, but they must be whole numbers: "12.5" gives 0,
    // not 12. A double is not taken as an integer even when it is whole, so 1920.0 gives 0. In the
    // last case the width is given up while the height 10 is still read.
    const Case cases[] = {
        {"32-bit integers", int32_t(3840), int32_t(1080), 3840, 1080},
        {"64-bit integers", int64_t(1920), int64_t(1200), 1920, 1200},
        {"decimal texts", "1920", " 1080 ", 1920, 1080},
        {"zero text", "0", "600", 0, 600},
        {"texts that are no number", "abc", "12.5", 0, 0},
        {"other kinds", 1920.0, true, 0, 0},
        {"beyond 32 bits", int64_t(1) << 40, int32_t(10), 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two bytes are enough here, because this stage does not compare the sizes with the file's
        // content.
        const ScreenCapture capture = screenCaptureFromValue(captureMap(QByteArray("BM"), c.width, c.height));
        EXPECT_EQ(capture.width, c.expectedWidth);
        EXPECT_EQ(capture.height, c.expectedHeight);
    }
}

TEST(ScreenCaptureValue, BytesComeAsAByteArrayOrAListOfIntegers)
{
    const auto withBytes = [](EncodableValue bytes) {
        EncodableMap map;
        map[EncodableValue("bytes")] = std::move(bytes);
        map[EncodableValue("width")] = int32_t(2);
        map[EncodableValue("height")] = int32_t(1);
        return screenCaptureFromValue(EncodableValue(std::move(map)));
    };
    // The literal holds a zero byte, so its length 4 must be given; without it the expected array
    // would end after "BM".
    EXPECT_EQ(withBytes(std::vector<uint8_t>{66, 77, 0, 255}).bytes, QByteArray("BM\0\xFF", 4));
    // A list may mix both integer widths, and each number is cut to its low 8 bits: 257 becomes 1.
    EXPECT_EQ(withBytes(EncodableList{int32_t(66), int64_t(77), int32_t(256 + 1)}).bytes, QByteArray("BM\x01", 3));
    EXPECT_EQ(withBytes(std::vector<int32_t>{66, 77}).bytes, QByteArray("BM"));
    EXPECT_TRUE(withBytes(EncodableList{int32_t(66), "77"}).bytes.isEmpty());  // not all integers
    // A text is not taken for bytes, even though its letters would be the right ones.
    EXPECT_TRUE(withBytes("BM").bytes.isEmpty());

    // A value that is no map at all gives an empty capture instead of an error, so the caller has
    // to ask isUsable.
    const ScreenCapture missing = screenCaptureFromValue(EncodableValue());
    EXPECT_TRUE(missing.bytes.isEmpty());
    EXPECT_FALSE(missing.isUsable());
    // One byte with the size 2 x 1 counts as usable: whether the bytes form a BMP is left to the
    // later stages.
    EXPECT_TRUE(withBytes(std::vector<uint8_t>{1}).isUsable());
    EXPECT_FALSE(withBytes(std::vector<uint8_t>{}).isUsable());
}

TEST(BmpHeader, ReadsTheHostsHeaderAndItsSizes)
{
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{1920, 1}, Case{3840, 1080}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        // The image is left unfilled, since the checks below look at the header and the file size,
        // not at colours.
        const QByteArray bmp = hostBmp(QImage(c.width, c.height, QImage::Format_RGB32));
        const auto header = readBmpHeader(bmp);
        ASSERT_TRUE(header);
        const int64_t pixels = int64_t(c.width) * c.height * 4;
        EXPECT_EQ(header->fileSize, 54 + pixels);
        EXPECT_EQ(header->pixelOffset, 54u);
        EXPECT_EQ(header->infoSize, 40u);
        EXPECT_EQ(header->width, c.width);
        // The sign carries the row order: 1080 rows from the top are stored as -1080, and
        // absoluteHeight gives 1080 again.
        EXPECT_EQ(header->height, -c.height);
        EXPECT_TRUE(header->topDown());
        EXPECT_EQ(header->absoluteHeight(), c.height);
        EXPECT_EQ(header->planes, 1);
        EXPECT_EQ(header->bitsPerPixel, 32);
        EXPECT_EQ(header->compression, 0u);
        EXPECT_EQ(header->rowBytes(), 4 * c.width);
        // The needed size is the pixel offset plus the rows: for 3 x 2 that is 54 + 2 * 12 = 78
        // bytes, exactly what hostBmp wrote.
        EXPECT_EQ(header->requiredFileBytes(), std::optional<int64_t>(bmp.size()));
        EXPECT_TRUE(bmpFileProblem(bmp, c.width, c.height).isEmpty());
    }
    // Rows of fewer bits are padded to whole 32-bit words.
    BmpHeader rows;
    // Three pixels make the padding visible: at 24 bits they take 72 bits, rounded up to 96, which
    // is 12 bytes; at 1 bit they take 3 bits and still fill 4 bytes.
    rows.width = 3;
    rows.height = 2;
    rows.pixelOffset = 54;
    struct Row {
        uint16_t bits;
        int64_t bytes;
    };
    for (const Row r : {Row{24, 12}, Row{16, 8}, Row{8, 4}, Row{4, 4}, Row{1, 4}, Row{32, 12}}) {
        rows.bitsPerPixel = r.bits;
        EXPECT_EQ(rows.rowBytes(), r.bytes) << r.bits;
    }
    rows.compression = 1;  // run lengths: no fixed size
    EXPECT_FALSE(rows.requiredFileBytes());
}

TEST(BmpHeader, NamesWhatIsWrongWithAFile)
{
    // The sound file has 54 + 20 * 10 * 4 = 854 bytes; the offsets in the table below refer to it.
    const QByteArray good = hostBmp(QImage(20, 10, QImage::Format_RGB32));
    // Works on a copy, so each case spoils one field of an otherwise sound file. Values are given
    // lowest byte first, as the header stores them: {0, 0, 1, 0} is 65536.
    const auto patched = [&](int offset, std::initializer_list<uint8_t> values) {
        QByteArray b = good;
        int i = offset;
        for (uint8_t v : values)
            b[i++] = char(v);
        return b;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        int width, height;
        const char *problem;  // the start of the text; empty: no problem
    };
    // Positive height passes because the absolute height is compared. Pixel offset 40 lies inside
    // the 54 header bytes, and 65536 lies beyond the 854 bytes of the file. The huge width is also
    // the expected one, so the case gets past the size comparison; its rows then need about 86
    // billion bytes, which must be worked out in 64 bits to be found missing.
    const Case cases[] = {
        {"sound", good, 20, 10, ""},
        {"bottom-up rows", patched(22, {10, 0, 0, 0}), 20, 10, ""},
        {"not BM", patched(0, {'P', 'N'}), 20, 10, "Screenshot data is not a BMP file"},
        {"core header", patched(14, {12, 0, 0, 0}), 20, 10, "Screenshot data is not a BMP file"},
        {"shorter than the headers", good.left(53), 20, 10, "Screenshot data is not a BMP file"},
        {"two planes", patched(26, {2, 0}), 20, 10, "Screenshot BMP has an unsupported layout"},
        {"seven bits", patched(28, {7, 0}), 20, 10, "Screenshot BMP has an unsupported layout"},
        {"unknown compression", patched(30, {4, 0, 0, 0}), 20, 10, "Screenshot BMP has an unsupported layout"},
        {"no width", patched(18, {0, 0, 0, 0}), 20, 10, "Screenshot BMP has no size"},
        {"no height", patched(22, {0, 0, 0, 0}), 20, 10, "Screenshot BMP has no size"},
        {"other width", good, 21, 10, "Screenshot image is 20 x 10 pixels, expected 21 x 10"},
        {"other height", good, 20, 9, "Screenshot image is 20 x 10 pixels, expected 20 x 9"},
        {"pixels inside the header", patched(10, {40, 0, 0, 0}), 20, 10, "Screenshot BMP has no pixels"},
        {"pixels beyond the file", patched(10, {0, 0, 1, 0}), 20, 10, "Screenshot BMP has no pixels"},
        {"one byte short", good.left(good.size() - 1), 20, 10, "Screenshot BMP is cut short"},
        {"huge width", patched(18, {0xFF, 0xFF, 0xFF, 0x7F}), 0x7FFFFFFF, 10, "Screenshot BMP is cut short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString problem = bmpFileProblem(c.bytes, c.width, c.height);
        // Just the start of the text is compared, so a message may go on with details.
        if (*c.problem == 0)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem))) << problem.toStdString();
    }
}

TEST(ScreenCaptureDecode, TheHostsTopDownThirtyTwoBitLayoutDecodesOpaque)
{
    // Sizes with odd widths (no row padding at 32 bits) and the two-monitor virtual screen.
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(17, 9), QSize(3840, 1080)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        const QImage source = patternImage(size.width(), size.height());
        const QByteArray bmp = hostBmp(source, 0);  // the fourth byte as GDI leaves it: 0
        EXPECT_EQ(bmp.size(), 54 + 4 * qint64(size.width()) * size.height());
        const DecodedCapture decoded = decodeScreenCapture({bmp, size.width(), size.height()});
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        // Corners show a flipped or shifted image: at 3 x 2 the top left pixel is (0, 0, 0), while
        // with the rows reversed it would be (0, 1, 13).
        ASSERT_EQ(decoded.image.size(), size);
        // Rows run from the top, and pixels are opaque whatever the fourth byte said.
        for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                               QPoint(size.width() - 1, size.height() - 1)}) {
            EXPECT_EQ(decoded.image.pixel(p), patternPixel(p.x(), p.y()));
            EXPECT_EQ(qAlpha(decoded.image.pixel(p)), 255);
        }
    }
    // A fourth byte of 0xFF changes nothing.
    const DecodedCapture other = decodeScreenCapture({hostBmp(patternImage(5, 4), 0xFF), 5, 4});
    ASSERT_TRUE(other.ok());
    // The last pixel is (4, 3, 67), the blue from 4 * 7 + 3 * 13.
    EXPECT_EQ(other.image.pixel(4, 3), patternPixel(4, 3));
}

// Qt's writer stores this image with 24 bits per pixel and rows from the bottom, so the decoder is
// tried on a layout that hostBmp does not produce.
TEST(ScreenCaptureDecode, AnImageSavedAsBmpByQtDecodesToo)
{
    const QImage source = patternImage(40, 30);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "BMP"));
    const DecodedCapture decoded = decodeScreenCapture({bmp, 40, 30});
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    // Tells the row order too: (39, 29) has green 29, while the top row would give 0.
    EXPECT_EQ(decoded.image.pixel(39, 29), patternPixel(39, 29));
}

TEST(ScreenCaptureDecode, MalformedCapturesFailWithAReason)
{
    const QImage source = patternImage(20, 10);
    const QByteArray bmp = hostBmp(source);
    QByteArray png;
    {
        // The inner scope ends the buffer before the table below reads the PNG bytes.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        source.save(&buffer, "PNG");
    }
    struct Case {
        const char *name;
        ScreenCapture capture;
    };
    // The first two cases declare a size one off from the file's. The cut at 54 + 4 * 20 * 5 = 454
    // bytes keeps five of the ten rows. The PNG holds the right picture in the right size and is
    // still refused, because a capture has to be a BMP.
    const Case cases[] = {
        {"width differs from the image", {bmp, 21, 10}},
        {"height differs from the image", {bmp, 20, 11}},
        {"pixels cut short", {bmp.left(54 + 4 * 20 * 5), 20, 10}},
        {"header only", {bmp.left(54), 20, 10}},
        {"header cut short", {bmp.left(30), 20, 10}},
        {"not an image", {QByteArray(400, 'x'), 20, 10}},
        {"another image format", {png, 20, 10}},
        {"no bytes", {QByteArray(), 20, 10}},
        {"no size", {bmp, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedCapture decoded = decodeScreenCapture(c.capture);
        EXPECT_FALSE(decoded.ok());
        // A failed decode hands out no partial image, not even for the file that still has half
        // its rows.
        EXPECT_TRUE(decoded.image.isNull());
    }
}
