#pragma once
// The capture overlay: a frameless top-most window over the whole virtual screen running a second
// UI engine with the overlay application, which fetches the capture and hands back PNG bytes or a
// cancel over "com.corvane.oa/screenshot_overlay". Hidden until the application says it has drawn.

#include "channel/engine.h"
#include "channel/method_channel.h"
#include "host/host_window.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin::host {

class ScreenshotOverlayWindow : public HostWindow {
    Q_OBJECT
public:
    static constexpr const char *kChannelName = "com.corvane.oa/screenshot_overlay";
    static constexpr const char *kEntryPoint = "screenshotOverlayMain";

    // PNG bytes, or none for a cancel.
    using Completion = std::function<void(std::optional<std::vector<uint8_t>>)>;

    // entry: run this instead of loading the application library (tests).
    ScreenshotOverlayWindow(channel::EngineProject project, channel::EncodableValue capture, Completion onComplete,
                            channel::EntryFunction entry = nullptr);
    ~ScreenshotOverlayWindow() override;

    // Shows the overlay the first time, unless a result has been delivered.
    void ready();
    // Delivers the first result; later ones are dropped.
    void completeOverlayOnce(std::optional<std::vector<uint8_t>> bytes);

    bool shown() const { return m_shown; }
    bool completed() const { return m_completed; }
    channel::Engine *engine() const { return m_engine.get(); }
    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    // The overlay application has drawn and the overlay is shown.
    void becameReady();

protected:
    bool onCreate() override;
    void onDestroy() override;
    // Closing from outside counts as a cancel.
    void closeEvent(QCloseEvent *event) override;

private:
    void handleOverlayMethodCall(const channel::MethodCall &call, std::unique_ptr<channel::MethodResult> result);

    channel::EngineProject m_project;
    channel::EncodableValue m_captureData;
    Completion m_onComplete;
    channel::EntryFunction m_entry;
    std::unique_ptr<channel::Engine> m_engine;
    std::unique_ptr<channel::MethodChannel> m_overlayChannel;
    bool m_shown = false;
    bool m_completed = false;
    QString m_errorText;
};

} // namespace kestrin::host
