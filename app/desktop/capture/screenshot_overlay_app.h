// The root view of the overlay engine (entry point "screenshotOverlayMain"): it fetches the capture
// from the host, shows the capture editor or the error view, tells the host once it has drawn, and
// ends with the PNG of the selection or a cancel. It knows nothing of the main application.
#pragma once

#include "app/desktop/capture/screen_capture.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace kestrin::channel {
class Engine;
} // namespace kestrin::channel

namespace kestrin::desktop {

class CaptureErrorView;
class ScreenshotEditor;
class ScreenshotOverlayChannel;

class ScreenshotOverlayApp : public QWidget {
    Q_OBJECT
public:
    explicit ScreenshotOverlayApp(channel::Engine *engine, QWidget *parent = nullptr);
    ~ScreenshotOverlayApp() override;

    const std::optional<ScreenCapture> &capture() const { return m_capture; }
    const std::optional<QString> &error() const { return m_error; }
    bool isFinished() const { return m_finished; }
    ScreenshotEditor *editor() const { return m_editor; }

    // Ends the overlay once: "complete" with non-empty PNG bytes, else "cancel".
    void finishOverlay(std::optional<QByteArray> bytes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> loadCapture();
    QCoro::Task<void> sendFinish(std::optional<QByteArray> bytes);
    void scheduleReadySignal();
    void sendReady();
    void showEditor();
    void showError(const QString &text);

    QPointer<channel::Engine> m_engine;
    std::unique_ptr<ScreenshotOverlayChannel> m_channel;
    std::optional<ScreenCapture> m_capture;
    std::optional<QString> m_error;
    bool m_readySignalScheduled = false;
    bool m_readySent = false;
    bool m_finished = false;
    ScreenshotEditor *m_editor = nullptr;
    CaptureErrorView *m_errorView = nullptr;
};

// The overlay engine's root view; the engine takes it with setRootView.
QWidget *createScreenshotOverlayApp(channel::Engine *engine);

} // namespace kestrin::desktop
