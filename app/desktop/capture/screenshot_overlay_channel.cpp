#include "app/desktop/capture/screenshot_overlay_channel.h"

namespace kestrin::desktop {

using channel::EncodableMap;
using channel::EncodableValue;
using channel::MethodResponse;

ScreenshotOverlayChannel::ScreenshotOverlayChannel(channel::BinaryMessenger &messenger)
    : m_channel(messenger, kScreenshotOverlayChannelName)
{
}

QCoro::Task<std::optional<ScreenCapture>> ScreenshotOverlayChannel::getCapture()
{
    const MethodResponse response = co_await m_channel.call("getCapture");
    switch (response.kind) {
    case MethodResponse::Kind::NotImplemented:
        throw CaptureLoadError(std::string("No implementation found for method getCapture on channel ") +
                               kScreenshotOverlayChannelName);
    case MethodResponse::Kind::Error: {
        std::string text = response.error.code;
        if (!response.error.message.empty())
            text += ": " + response.error.message;
        throw CaptureLoadError(text);
    }
    case MethodResponse::Kind::Success:
        break;
    }
    if (response.result.isNull())
        co_return std::nullopt;
    co_return screenCaptureFromValue(response.result);
}

void ScreenshotOverlayChannel::ready()
{
    m_channel.invokeMethod("ready", EncodableValue());
}

QCoro::Task<MethodResponse> ScreenshotOverlayChannel::complete(QByteArray png)
{
    EncodableMap arguments;
    arguments[EncodableValue("bytes")] = EncodableValue(std::vector<uint8_t>(png.begin(), png.end()));
    co_return co_await m_channel.call("complete", EncodableValue(std::move(arguments)));
}

QCoro::Task<MethodResponse> ScreenshotOverlayChannel::cancel()
{
    co_return co_await m_channel.call("cancel");
}

} // namespace kestrin::desktop
