#include "app/desktop/capture/screen_capture.h"

#include "app/desktop/capture/bmp_header.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

#include <limits>

namespace kestrin::desktop {

using channel::EncodableList;
using channel::EncodableValue;

namespace {

template <typename Int> QByteArray bytesFromIntegers(const std::vector<Int> &values)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(values.size()));
    for (const Int v : values)
        bytes.append(char(uint8_t(v)));  // keeps the low eight bits, like a byte list made from integers
    return bytes;
}

} // namespace

QByteArray bytesFromChannelValue(const EncodableValue *value)
{
    if (!value)
        return {};
    if (const auto *raw = value->getIf<std::vector<uint8_t>>())
        return QByteArray(reinterpret_cast<const char *>(raw->data()), qsizetype(raw->size()));
    if (const auto *ints = value->getIf<std::vector<int32_t>>())
        return bytesFromIntegers(*ints);
    if (const auto *longs = value->getIf<std::vector<int64_t>>())
        return bytesFromIntegers(*longs);
    if (const auto *list = value->getIf<EncodableList>()) {
        std::vector<int64_t> ints;
        ints.reserve(list->size());
        for (const EncodableValue &item : *list) {
            int64_t v = 0;
            if (!item.toInt64(v))
                return {};
            ints.push_back(v);
        }
        return bytesFromIntegers(ints);
    }
    return {};
}

std::optional<qint64> decimalIntegerFromText(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?[0-9]+\s*$)"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

namespace {

int readDimension(const EncodableValue *value)
{
    if (!value)
        return 0;
    int64_t v = 0;
    if (!value->toInt64(v)) {
        const auto *text = value->getIf<std::string>();
        if (!text)
            return 0;
        const auto parsed = decimalIntegerFromText(QString::fromStdString(*text));
        if (!parsed)
            return 0;
        v = *parsed;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return 0;
    return int(v);
}

} // namespace

ScreenCapture screenCaptureFromValue(const EncodableValue &value)
{
    ScreenCapture capture;
    capture.bytes = bytesFromChannelValue(channel::findKey(value, "bytes"));
    capture.width = readDimension(channel::findKey(value, "width"));
    capture.height = readDimension(channel::findKey(value, "height"));
    return capture;
}

DecodedCapture decodeScreenCapture(const ScreenCapture &capture)
{
    DecodedCapture result;
    if (!capture.isUsable()) {
        result.error = QStringLiteral("Invalid screenshot capture");
        return result;
    }
    // The headers are checked first: the decoder takes a short file as a whole one.
    result.error = bmpFileProblem(capture.bytes, capture.width, capture.height);
    if (!result.error.isEmpty())
        return result;
    QByteArray bytes = capture.bytes;  // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoTransform(false);
    const QSize declared(capture.width, capture.height);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        result.error = QStringLiteral("Screenshot image could not be decoded: ") + reader.errorString();
        return result;
    }
    if (image.size() != declared) {
        result.error = QStringLiteral("Screenshot image could not be decoded");
        return result;
    }
    // Screen pixels are opaque whatever the fourth byte of each pixel holds.
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    result.image = std::move(image);
    return result;
}

} // namespace kestrin::desktop
