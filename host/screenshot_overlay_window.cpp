#include "host/screenshot_overlay_window.h"

#include "host/argument_readers.h"

#include <QCloseEvent>
#include <QDebug>

namespace kestrin::host {

using channel::EncodableValue;
using channel::MethodCall;
using channel::MethodResult;

ScreenshotOverlayWindow::ScreenshotOverlayWindow(channel::EngineProject project, EncodableValue capture,
                                                 Completion onComplete, channel::EntryFunction entry)
    : m_project(std::move(project)),
      m_captureData(std::move(capture)),
      m_onComplete(std::move(onComplete)),
      m_entry(entry)
{
    // Placed exactly over the virtual screen, above everything, without a taskbar entry; the
    // window manager neither moves nor decorates it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    setMinimumSize(0, 0);
    setObjectName(QStringLiteral("screenshot-overlay-window"));
}

ScreenshotOverlayWindow::~ScreenshotOverlayWindow()
{
    destroyWindow();
}

bool ScreenshotOverlayWindow::onCreate()
{
    m_errorText.clear();
    m_engine = std::make_unique<channel::Engine>(m_project);
    m_overlayChannel = std::make_unique<channel::MethodChannel>(m_engine->hostMessenger(), kChannelName);
    m_overlayChannel->setMethodCallHandler([this](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        handleOverlayMethodCall(call, std::move(result));
    });
    if (m_entry) {
        m_engine->runEntry(m_entry);
    } else if (!m_engine->run()) {
        m_errorText = m_engine->errorText();
        qWarning().noquote() << "screenshot overlay engine start failed:" << m_errorText;
        return false;
    }
    setChildContent(m_engine->view());
    m_engine->view()->update();
    return true;
}

void ScreenshotOverlayWindow::onDestroy()
{
    m_overlayChannel.reset();
    setChildContent(nullptr);
    m_engine.reset();
}

void ScreenshotOverlayWindow::handleOverlayMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result)
{
    const std::string &method = call.method;
    if (method == "getCapture") {
        result->success(m_captureData);
    } else if (method == "ready") {
        ready();
        result->success();
    } else if (method == "complete") {
        const std::vector<uint8_t> *bytes = getBytesArgument(call.arguments, "bytes");
        if (!bytes || bytes->empty()) {
            result->error("INVALID_CAPTURE", "Screenshot bytes are empty");
            return;
        }
        std::vector<uint8_t> copy = *bytes;
        result->success();
        completeOverlayOnce(std::move(copy));
    } else if (method == "cancel") {
        result->success();
        completeOverlayOnce(std::nullopt);
    } else {
        result->notImplemented();
    }
}

void ScreenshotOverlayWindow::ready()
{
    if (m_shown || m_completed || !isCreated())
        return;
    m_shown = true;
    show();
    raise();
    activateWindow();
    if (QWidget *view = childContent()) {
        view->setFocus(Qt::ActiveWindowFocusReason);
        view->update();
    }
    Q_EMIT becameReady();
}

void ScreenshotOverlayWindow::completeOverlayOnce(std::optional<std::vector<uint8_t>> bytes)
{
    if (m_completed)
        return;
    m_completed = true;
    hide();
    if (m_onComplete)
        m_onComplete(std::move(bytes));
}

void ScreenshotOverlayWindow::closeEvent(QCloseEvent *event)
{
    // The main window ends the overlay once it has the result; here the window only goes out of sight.
    event->ignore();
    completeOverlayOnce(std::nullopt);
}

} // namespace kestrin::host
