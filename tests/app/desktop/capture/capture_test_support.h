// Shared pieces of the screenshot overlay tests: a capture image whose pixels tell their own
// position, the host's BMP file layout, and a host that answers the overlay channel on a real engine.
#pragma once

#include "app/desktop/capture/screenshot_overlay_app.h"
#include "app/desktop/capture/screenshot_overlay_channel.h"
#include "channel/engine.h"
#include "channel/method_channel.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin::desktop::testing {

// Every pixel's colour follows from its position, so a crop can be checked pixel by pixel.
inline QRgb patternPixel(int x, int y)
{
    return qRgb(x % 256, y % 256, (x * 7 + y * 13) % 256);
}

inline QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, patternPixel(x, y));
    return image;
}

// The capture as the host copies the screen: a 54-byte header, 32 bits per pixel, rows from the top
// (negative height), blue, green, red and a fourth byte the screen copy leaves as it is.
inline QByteArray hostBmp(const QImage &image, uint8_t fourthByte = 0)
{
    const int w = image.width();
    const int h = image.height();
    const qint64 pixelBytes = qint64(w) * h * 4;
    QByteArray bmp(54 + pixelBytes, '\0');
    auto put16 = [&](int offset, uint16_t v) {
        bmp[offset] = char(v & 0xFF);
        bmp[offset + 1] = char(v >> 8);
    };
    auto put32 = [&](int offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[offset + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(54 + pixelBytes));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(-h));
    put16(26, 1);
    put16(28, 32);
    put32(30, 0);
    put32(34, uint32_t(pixelBytes));
    char *out = bmp.data() + 54;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb px = image.pixel(x, y);
            *out++ = char(qBlue(px));
            *out++ = char(qGreen(px));
            *out++ = char(qRed(px));
            *out++ = char(fourthByte);
        }
    }
    return bmp;
}

inline channel::EncodableValue bytesValue(const QByteArray &bytes)
{
    return channel::EncodableValue(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

inline channel::EncodableValue captureMap(const QByteArray &bytes, channel::EncodableValue width,
                                          channel::EncodableValue height)
{
    channel::EncodableMap map;
    map[channel::EncodableValue("bytes")] = bytesValue(bytes);
    map[channel::EncodableValue("width")] = std::move(width);
    map[channel::EncodableValue("height")] = std::move(height);
    map[channel::EncodableValue("left")] = channel::EncodableValue(int32_t(0));
    map[channel::EncodableValue("top")] = channel::EncodableValue(int32_t(0));
    return channel::EncodableValue(std::move(map));
}

inline channel::EncodableValue captureMapFor(const QImage &image)
{
    return captureMap(hostBmp(image), channel::EncodableValue(int32_t(image.width())),
                      channel::EncodableValue(int32_t(image.height())));
}

// The host's side of the overlay channel on a real engine, answering as the host does and keeping
// a log of what the overlay sent. The engine's view sits in a window of the given size.
class OverlayHost {
public:
    using CaptureAnswer = std::function<void(channel::MethodResult &)>;

    explicit OverlayHost(CaptureAnswer answer)
        : engine(channel::EngineProject{}), hostChannel(engine.hostMessenger(), kScreenshotOverlayChannelName),
          m_answer(std::move(answer))
    {
        hostChannel.setMethodCallHandler([this](const channel::MethodCall &call,
                                                std::unique_ptr<channel::MethodResult> result) {
            calls.append(QString::fromStdString(call.method));
            if (call.method == "getCapture") {
                m_answer(*result);
            } else if (call.method == "ready") {
                result->success();
            } else if (call.method == "complete") {
                const auto *bytes = channel::findKey(call.arguments, "bytes");
                const auto *raw = bytes ? bytes->getIf<std::vector<uint8_t>>() : nullptr;
                if (!raw || raw->empty()) {
                    result->error("INVALID_CAPTURE", "Screenshot bytes are empty");
                    return;
                }
                completed.append(QByteArray(reinterpret_cast<const char *>(raw->data()), qsizetype(raw->size())));
                result->success();
            } else if (call.method == "cancel") {
                result->success();
            } else {
                result->notImplemented();
            }
        });
        window.setObjectName(QStringLiteral("overlay-window"));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(engine.view());
    }

    static OverlayHost *answering(const channel::EncodableValue &capture)
    {
        return new OverlayHost([capture](channel::MethodResult &result) { result.success(capture); });
    }

    // Runs the overlay entry point as the application library's entry does.
    void start(QSize size, bool shown = true)
    {
        window.resize(size);
        if (shown)
            window.show();
        engine.runEntry([](channel::Engine *e) { e->setRootView(createScreenshotOverlayApp(e)); });
    }

    int count(const QString &method) const { return int(calls.count(method)); }

    channel::Engine engine;
    channel::MethodChannel hostChannel;
    QWidget window;  // after the engine: goes first, taking the engine's view with it
    QStringList calls;
    QList<QByteArray> completed;

private:
    CaptureAnswer m_answer;
};

} // namespace kestrin::desktop::testing
