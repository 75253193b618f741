#include "host/platform/clipboard.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cstring>

namespace kestrin::host::platform {

using channel::EncodableList;
using channel::EncodableMap;
using channel::EncodableValue;

namespace {

const QString kPngType = QStringLiteral("image/png");
const QStringList kBitmapTypes = {QStringLiteral("image/bmp"), QStringLiteral("image/x-bmp"),
                                  QStringLiteral("image/x-ms-bmp")};

uint32_t readU32(const QByteArray &data, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(data[offset + i]);
    return value;
}

uint16_t readU16(const QByteArray &data, int offset)
{
    return uint16_t(uint8_t(data[offset]) | (uint8_t(data[offset + 1]) << 8));
}

void writeU32(char *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xff);
}

bool usableSize(qsizetype size)
{
    return size >= 1 && int64_t(size) <= kMaxClipboardBytes;
}

std::vector<uint8_t> toBytes(const QByteArray &data)
{
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t *>(data.constData()),
                                reinterpret_cast<const uint8_t *>(data.constData()) + data.size());
}

EncodableValue imageEntry(const QByteArray &bytes, const QString &extension)
{
    QElapsedTimer sinceBoot; // the monotonic clock counts from the system's start
    sinceBoot.start();
    return EncodableMap{
        {"name", clipboardImageName(sinceBoot.msecsSinceReference(), extension).toStdString()},
        {"size", int64_t(bytes.size())},
        {"bytes", toBytes(bytes)},
    };
}

} // namespace

QString fileNameOfPath(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

std::optional<QByteArray> bmpFileFromDib(const QByteArray &dib)
{
    if (dib.size() < 40 || int64_t(dib.size()) + 14 > kMaxClipboardBytes)
        return std::nullopt;
    const uint32_t headerSize = readU32(dib, 0);
    if (headerSize < 40 || headerSize > uint32_t(dib.size()))
        return std::nullopt;
    const uint32_t compression = readU32(dib, 16);
    const uint64_t maskBytes = (headerSize == 40 && compression == 3) ? 12 : 0;
    uint64_t colours = readU32(dib, 32);
    const uint16_t bitCount = readU16(dib, 14);
    if (colours == 0)
        colours = bitCount <= 8 ? (uint64_t(1) << bitCount) : 0;
    const uint64_t pixelOffset = headerSize + maskBytes + 4 * colours;
    if (pixelOffset > uint64_t(dib.size()))
        return std::nullopt;

    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    writeU32(file.data() + 2, uint32_t(dib.size() + 14));
    writeU32(file.data() + 10, uint32_t(pixelOffset + 14));
    file.append(dib);
    return file;
}

QString clipboardImageName(int64_t millisecondsSinceBoot, const QString &extension)
{
    return QStringLiteral("clipboard-image-") + QString::number(millisecondsSinceBoot) + extension;
}

EncodableList clipboardAttachments(const QMimeData *data)
{
    EncodableList list;
    if (!data)
        return list;

    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            const QFileInfo info(path);
            if (!info.exists() || info.isDir())
                continue;
            const QString name = fileNameOfPath(path);
            const int64_t size = info.size();
            if (name.isEmpty() || size <= 0)
                continue;
            list.push_back(EncodableMap{
                {"name", name.toStdString()},
                {"path", path.toStdString()},
                {"size", size},
            });
        }
        if (!list.empty())
            return list;
    }

    if (data->hasFormat(kPngType)) {
        const QByteArray png = data->data(kPngType);
        if (usableSize(png.size())) {
            list.push_back(imageEntry(png, QStringLiteral(".png")));
            return list;
        }
    }

    for (const QString &type : kBitmapTypes) {
        if (!data->hasFormat(type))
            continue;
        const QByteArray raw = data->data(type);
        if (!usableSize(raw.size()))
            break;
        // Desktops hand bitmaps over as BMP files; the DIB inside is checked and re-headed the same way.
        const bool isFile = raw.size() >= 14 && raw.startsWith("BM");
        if (const auto bmp = bmpFileFromDib(isFile ? raw.mid(14) : raw))
            list.push_back(imageEntry(*bmp, QStringLiteral(".bmp")));
        break;
    }
    return list;
}

EncodableList readClipboardAttachments()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboardAttachments(clipboard ? clipboard->mimeData() : nullptr);
}

bool writeClipboardPng(const QByteArray &png)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (png.isEmpty() || !clipboard)
        return false;
    auto *data = new QMimeData;
    data->setData(kPngType, png);
    clipboard->setMimeData(data);
    // Read back: the clipboard now serves our data when it took it.
    const QMimeData *now = clipboard->mimeData();
    return now && now->data(kPngType) == png;
}

} // namespace kestrin::host::platform
