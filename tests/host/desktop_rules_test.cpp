// Pure rules of the desktop integration: the capture's BMP file, the clipboard's bitmap and file
// entries, tray and notification texts, and the hotkey fallback.
#include "host/platform/clipboard.h"
#include "host/platform/global_hotkey.h"
#include "host/platform/screen_grabber.h"
#include "host/screen_capture.h"
#include "host/tray_attention.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kestrin::channel;
using namespace kestrin::host;
using namespace kestrin::host::platform;

namespace {

uint32_t u32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint32_t u32(const QByteArray &b, int at)
{
    return u32(std::vector<uint8_t>(b.begin(), b.end()), size_t(at));
}

// A DIB information header of 40 bytes (or headerSize) followed by extra zero bytes.
QByteArray dib(uint32_t headerSize, uint16_t bitCount, uint32_t compression, uint32_t coloursUsed, int extra)
{
    QByteArray data(int(std::max<uint32_t>(headerSize, 40)) + extra, '\0');
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            data[at + i] = char((v >> (8 * i)) & 0xff);
    };
    put(0, headerSize, 4);
    put(4, 2, 4);
    put(8, 2, 4);
    put(12, 1, 2);
    put(14, bitCount, 2);
    put(16, compression, 4);
    put(32, coloursUsed, 4);
    return data;
}

const EncodableValue *value(const EncodableValue &map, const char *key)
{
    return findKey(map, key);
}

} // namespace

TEST(CaptureBitmap, FileSizeAndLimits)
{
    struct Case {
        int width, height;
        std::optional<int64_t> size;
    };
    const std::vector<Case> cases = {
        {3840, 1080, int64_t(3840) * 1080 * 4 + 54},
        {1, 1, 58},
        {0, 1080, std::nullopt},
        {1920, -1, std::nullopt},
        {23170, 23170, int64_t(23170) * 23170 * 4 + 54}, // just below 2^31 - 1
        {23171, 23171, std::nullopt},                     // passes 2147483647
        {65536, 65536, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(captureBmpFileSize(c.width, c.height), c.size);
    }
}

TEST(CaptureBitmap, HeaderFieldsAndTopDownPixels)
{
    const std::vector<uint8_t> header = captureBmpHeader(3840, 1080);
    ASSERT_EQ(header.size(), 54u);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    const std::vector<std::pair<size_t, uint32_t>> fields = {
        {2, 3840u * 1080 * 4 + 54}, {6, 0}, {10, 54}, {14, 40}, {18, 3840}, {22, uint32_t(-1080)},
        {30, 0}, {34, 3840u * 1080 * 4}, {38, 0}, {42, 0}, {46, 0}, {50, 0},
    };
    for (const auto &[offset, expected] : fields) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(u32(header, offset), expected);
    }
    EXPECT_EQ(header[26] | header[27] << 8, 1);  // planes
    EXPECT_EQ(header[28] | header[29] << 8, 32); // bits per pixel

    // Rows run from the top; each pixel is blue, green, red and a fourth byte.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0x10, 0x20, 0x30));
    image.setPixel(2, 1, qRgb(0xa0, 0xb0, 0xc0));
    const auto file = captureBmpFile(image.convertToFormat(QImage::Format_RGB888));
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->size(), 54u + 3 * 2 * 4);
    EXPECT_EQ((*file)[54], 0x30);
    EXPECT_EQ((*file)[55], 0x20);
    EXPECT_EQ((*file)[56], 0x10);
    const size_t last = 54 + (1 * 3 + 2) * 4;
    EXPECT_EQ((*file)[last], 0xc0);
    EXPECT_EQ((*file)[last + 1], 0xb0);
    EXPECT_EQ((*file)[last + 2], 0xa0);
    // The overlay's own reader takes the file back to the same pixels.
    QImage back;
    ASSERT_TRUE(back.loadFromData(file->data(), int(file->size()), "BMP"));
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(0, 0) & 0xffffff, 0x102030u);
    EXPECT_EQ(back.pixel(2, 1) & 0xffffff, 0xa0b0c0u);

    EXPECT_FALSE(captureBmpFile(QImage()).has_value());
}

TEST(CaptureBitmap, VirtualScreenSpansEveryMonitor)
{
    struct Case {
        std::vector<QRect> monitors;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {{QRect(0, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080)}, QRect(-1920, 0, 3840, 1080)},
        {{QRect(0, 0, 2560, 1440), QRect(560, -1080, 1920, 1080)}, QRect(0, -1080, 2560, 2520)},
        {{QRect(0, 0, 1280, 800)}, QRect(0, 0, 1280, 800)},
        {{}, QRect()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(virtualScreenRect(cases[i].monitors), cases[i].expected);
    }

    // The map carries the origin as it is, negative included.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    const auto map = captureMap(image, QPoint(-1920, -5));
    ASSERT_TRUE(map.has_value());
    EXPECT_TRUE(*value(*map, "left") == EncodableValue(int32_t(-1920)));
    EXPECT_TRUE(*value(*map, "top") == EncodableValue(int32_t(-5)));
    EXPECT_TRUE(*value(*map, "width") == EncodableValue(int32_t(4)));
    EXPECT_TRUE(*value(*map, "height") == EncodableValue(int32_t(2)));
    EXPECT_EQ(value(*map, "bytes")->getIf<std::vector<uint8_t>>()->size(), 54u + 32);
}

TEST(ClipboardBitmap, DibBecomesABmpFile)
{
    struct Case {
        const char *name;
        QByteArray dib;
        std::optional<uint32_t> pixelOffset; // none: no bitmap
    };
    const std::vector<Case> cases = {
        {"8 bit, colours used 0", dib(40, 8, 0, 0, 1024 + 4), 14 + 40 + 1024},
        {"bit fields with a 40-byte header", dib(40, 32, 3, 0, 12 + 16), 14 + 40 + 12},
        {"bit fields with a V5 header carry their masks inside", dib(124, 32, 3, 0, 16), 14 + 124},
        {"24 bit without a colour table", dib(40, 24, 0, 0, 12), 14 + 40},
        {"4 bit with 3 colours used", dib(40, 4, 0, 3, 12 + 4), 14 + 40 + 12},
        {"colour table larger than the data", dib(40, 8, 0, 0, 1000), std::nullopt},
        {"header size below 40", dib(12, 24, 0, 0, 40), std::nullopt},
        {"header size beyond the data", dib(200, 24, 0, 0, 0).left(120), std::nullopt},
        {"fewer than 40 bytes", QByteArray(39, '\0'), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto bmp = bmpFileFromDib(c.dib);
        ASSERT_EQ(bmp.has_value(), c.pixelOffset.has_value());
        if (!bmp)
            continue;
        EXPECT_TRUE(bmp->startsWith("BM"));
        EXPECT_EQ(bmp->size(), c.dib.size() + 14);
        EXPECT_EQ(u32(*bmp, 2), uint32_t(c.dib.size() + 14));
        EXPECT_EQ(u32(*bmp, 6), 0u);
        EXPECT_EQ(u32(*bmp, 10), *c.pixelOffset);
        EXPECT_EQ(bmp->mid(14), c.dib);
    }
}

TEST(ClipboardFiles, NamesAndEntries)
{
    const std::vector<std::pair<QString, QString>> names = {
        {"/home/u/报告.pdf", "报告.pdf"},
        {"C:\\Users\\u\\a.txt", "a.txt"},
        {"C:\\Users/u\\mixed/b.txt", "b.txt"},
        {"plain.txt", "plain.txt"},
        {"/trailing/", ""},
    };
    for (const auto &[path, name] : names)
        EXPECT_EQ(fileNameOfPath(path), name) << path.toStdString();
    EXPECT_EQ(clipboardImageName(123456, ".png"), QStringLiteral("clipboard-image-123456.png"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return dir.filePath(name);
    };
    const QString second = write("b 文件.txt", "hello");
    const QString first = write("a.bin", QByteArray(300, 'x'));
    const QString empty = write("empty.txt", "");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(second), QUrl::fromLocalFile(dir.filePath("folder")),
                   QUrl::fromLocalFile(empty), QUrl::fromLocalFile(dir.filePath("gone.txt")),
                   QUrl(QStringLiteral("https://example.com/x.txt")), QUrl::fromLocalFile(first)});
    files.setData("image/png", "\x89PNG-not-used");
    const EncodableList list = clipboardAttachments(&files);
    ASSERT_EQ(list.size(), 2u); // in the clipboard's order; folder, empty, vanished and remote left out
    EXPECT_TRUE(*value(list[0], "name") == EncodableValue("b 文件.txt"));
    EXPECT_TRUE(*value(list[0], "path") == EncodableValue(second.toStdString()));
    EXPECT_TRUE(*value(list[0], "size") == EncodableValue(int64_t(5)));
    EXPECT_TRUE(*value(list[1], "name") == EncodableValue("a.bin"));
    EXPECT_TRUE(*value(list[1], "size") == EncodableValue(int64_t(300)));
    EXPECT_EQ(value(list[0], "bytes"), nullptr);

    // Only an empty file: the image is taken instead.
    QMimeData emptyFileAndImage;
    emptyFileAndImage.setUrls({QUrl::fromLocalFile(empty)});
    emptyFileAndImage.setData("image/png", "PNGDATA");
    emptyFileAndImage.setData("image/bmp", "BM-unused");
    const EncodableList image = clipboardAttachments(&emptyFileAndImage);
    ASSERT_EQ(image.size(), 1u);
    const std::string name = *value(image[0], "name")->getIf<std::string>();
    EXPECT_TRUE(QString::fromStdString(name).contains(QRegularExpression("^clipboard-image-\\d+\\.png$"))) << name;
    EXPECT_TRUE(*value(image[0], "size") == EncodableValue(int64_t(7)));
    EXPECT_TRUE(*value(image[0], "bytes") == EncodableValue(std::vector<uint8_t>{'P', 'N', 'G', 'D', 'A', 'T', 'A'}));
    EXPECT_EQ(value(image[0], "path"), nullptr);

    QMimeData onlyEmpty;
    onlyEmpty.setUrls({QUrl::fromLocalFile(empty)});
    EXPECT_TRUE(clipboardAttachments(&onlyEmpty).empty());
}

TEST(ClipboardFiles, BitmapsAreCheckedAndReheaded)
{
    const QByteArray bitmap = dib(40, 24, 0, 0, 12);
    QByteArray asFile = *bmpFileFromDib(bitmap);
    asFile[10] = 99; // a wrong pixel offset is rewritten from the DIB

    struct Case {
        const char *name;
        QString type;
        QByteArray data;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"BMP file", "image/bmp", asFile, true},
        {"bare DIB", "image/x-bmp", bitmap, true},
        {"damaged DIB", "image/bmp", dib(40, 8, 0, 0, 10), false},
        {"empty data", "image/bmp", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setData(c.type, c.data);
        const EncodableList list = clipboardAttachments(&data);
        ASSERT_EQ(list.size(), c.expected ? 1u : 0u);
        if (!c.expected)
            continue;
        const auto *bytes = value(list[0], "bytes")->getIf<std::vector<uint8_t>>();
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes->size(), size_t(bitmap.size() + 14));
        EXPECT_EQ(u32(*bytes, 10), 54u);
        EXPECT_TRUE(QString::fromStdString(*value(list[0], "name")->getIf<std::string>()).endsWith(".bmp"));
    }
}

TEST(TrayTexts, ToolTipAndNotificationCuts)
{
    const std::vector<std::pair<int, QString>> tips = {
        {0, "Kestrin"}, {-4, "Kestrin"}, {3, "Kestrin - 3 条未读"}, {2147483647, "Kestrin - 2147483647 条未读"},
    };
    for (const auto &[count, tip] : tips)
        EXPECT_EQ(trayToolTip(count), tip) << count;

    const QString hundred = QString(100, QLatin1Char('t'));
    const QString emoji = QString(62, QLatin1Char('x')) + QString::fromUtf8("😀") + "tail"; // pair at 62..63
    struct Case {
        QString text;
        int limit;
        QString expected;
    };
    const std::vector<Case> cases = {
        {hundred, kNotificationTitleLimit, hundred.left(63)},
        {QString(300, QLatin1Char('b')), kNotificationBodyLimit, QString(255, QLatin1Char('b'))},
        {"短文本", kNotificationTitleLimit, "短文本"},
        {emoji, kNotificationTitleLimit, QString(62, QLatin1Char('x'))},
        {QString(), kNotificationBodyLimit, QString()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cutNotificationText(cases[i].text, cases[i].limit), cases[i].expected);
    }
}

TEST(HotkeyFallback, FirstFreeKeyWins)
{
    struct Case {
        std::set<char> taken;
        QString label;
        char key;
        std::vector<char> tried;
    };
    const std::vector<Case> cases = {
        {{}, "Alt+A", 'A', {'A'}},
        {{'A'}, "Alt+Q", 'Q', {'A', 'Q'}},
        {{'A', 'Q'}, "Alt+S", 'S', {'A', 'Q', 'S'}},
        {{'Q'}, "Alt+A", 'A', {'A'}},
        {{'A', 'Q', 'S'}, "", 0, {'A', 'Q', 'S'}},
    };
    for (const Case &c : cases) {
        std::vector<char> tried;
        char key = 'x';
        const QString label = registerFirstFreeHotkey(
            [&](char k) {
                tried.push_back(k);
                return !c.taken.count(k);
            },
            &key);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(tried, c.tried);
    }
}
