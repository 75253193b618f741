// The overlay application's side of "com.corvane.oa/screenshot_overlay": it fetches the capture,
// tells the host when it has drawn, and hands back the PNG or a cancel.
#pragma once

#include "app/desktop/capture/screen_capture.h"
#include "channel/method_channel.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace kestrin::desktop {

inline constexpr const char *kScreenshotOverlayChannelName = "com.corvane.oa/screenshot_overlay";

// "getCapture" failed: the host answered an error or does not serve the method.
class CaptureLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScreenshotOverlayChannel {
public:
    explicit ScreenshotOverlayChannel(channel::BinaryMessenger &messenger);

    // The host's capture; none when it answered no value. Throws CaptureLoadError.
    QCoro::Task<std::optional<ScreenCapture>> getCapture();
    // Not awaited.
    void ready();
    QCoro::Task<channel::MethodResponse> complete(QByteArray png);
    QCoro::Task<channel::MethodResponse> cancel();

private:
    channel::MethodChannel m_channel;
};

} // namespace kestrin::desktop
