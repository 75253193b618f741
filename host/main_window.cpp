#include "host/main_window.h"

#include "host/argument_readers.h"
#include "host/desktop_channel.h"
#include "host/file_opener_channel.h"
#include "host/platform/desktop_notifier.h"
#include "host/platform/file_launcher.h"
#include "host/platform/global_hotkey.h"
#include "host/platform/tray_icon.h"
#include "host/platform/window_attention.h"
#include "host/screen_capture.h"
#include "host/screenshot_overlay_window.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

namespace kestrin::host {

using channel::EncodableValue;
using channel::MethodResult;

QStringList defaultFileOpenerRoots()
{
    return {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("downloads")),
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
            .filePath(QStringLiteral("oa_message_media_v1")),
    };
}

MainWindowServices MainWindowServices::forThisSystem()
{
    // The window fills in the platform's own services wherever none is given.
    MainWindowServices services;
    services.fileOpenerRoots = defaultFileOpenerRoots();
    return services;
}

MainWindow::MainWindow(channel::EngineProject project, MainWindowServices services, QWidget *parent)
    : HostWindow(parent), m_project(std::move(project)), m_services(std::move(services))
{
    if (!m_services.trayIcon)
        m_services.trayIcon = platform::createSystemTrayIcon();
    if (!m_services.fileLauncher)
        m_services.fileLauncher = platform::createDesktopFileLauncher();
    if (!m_services.notifier)
        m_services.notifier = platform::createDesktopNotifier();
    if (!m_services.attention)
        m_services.attention = platform::createWindowAttention();
    if (!m_services.hotkey)
        m_services.hotkey = platform::createGlobalHotkey();
    if (!m_services.captureScreen)
        m_services.captureScreen = &captureVirtualScreen;

    AttentionWindow attentionWindow{
        [this] { return isWindowInFront(); },
        [this] { return isMainWindowVisible(); },
        [this]() -> QWidget * { return this; },
    };
    m_tray = std::make_unique<TrayAttention>(*m_services.trayIcon, *m_services.attention, *m_services.notifier,
                                             std::move(attentionWindow), m_services.trayTimings);
    m_services.trayIcon->setHandlers({
        [this] { showMainWindow(); },
        [this] { showMainWindow(); },
        [this] { quitHost(); },
    });
    connect(m_services.notifier.get(), &platform::DesktopNotifier::clicked, this, &MainWindow::onNotificationClicked);
    connect(m_services.hotkey.get(), &platform::GlobalHotkey::pressed, this, &MainWindow::onHotkeyPressed);

    m_overlayReadyTimer = new QTimer(this);
    m_overlayReadyTimer->setObjectName(QStringLiteral("screenshot-overlay-ready-timer"));
    m_overlayReadyTimer->setSingleShot(true);
    m_overlayReadyTimer->setInterval(m_services.overlayReadyTimeoutMs);
    connect(m_overlayReadyTimer, &QTimer::timeout, this, &MainWindow::overlayReadyTimedOut);
}

MainWindow::~MainWindow()
{
    // Run our own clean-up while the subclass still exists.
    destroyWindow();
    m_services.trayIcon->setHandlers({});
}

bool MainWindow::onCreate()
{
    m_errorText.clear();
    m_engine = std::make_unique<channel::Engine>(m_project);

    // The host's channels are in place before the application's first message: the entry runs now,
    // but anything it sends is delivered on a later turn of the event loop.
    m_fileOpenerChannel = std::make_unique<FileOpenerChannel>(m_engine->hostMessenger(), *m_services.fileLauncher,
                                                              m_services.fileOpenerRoots);
    m_desktopChannel = std::make_unique<DesktopChannel>(*this, m_engine->hostMessenger());

    if (m_services.entry) {
        m_engine->runEntry(m_services.entry);
    } else if (!m_engine->run()) {
        m_errorText = m_engine->errorText();
        qWarning().noquote() << "engine start failed:" << m_errorText;
        return false;
    }

    setChildContent(m_engine->view());

    m_firstShowTimer = new QTimer(this);
    m_firstShowTimer->setObjectName(QStringLiteral("main-window-first-show-timer"));
    m_firstShowTimer->setSingleShot(true);
    m_firstShowTimer->setInterval(kFirstShowDelayMs);
    connect(m_firstShowTimer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            showWindow();
    });
    m_firstShowTimer->start();

    QPointer<MainWindow> self = this;
    m_engine->addNextFrameCallback([self] {
        if (self)
            self->showOnFirstFrame();
    });
    m_engine->view()->update();
    return true;
}

void MainWindow::showOnFirstFrame()
{
    if (!isCreated())
        return;
    if (m_firstShowTimer)
        m_firstShowTimer->stop();
    showWindow();
}

void MainWindow::onDestroy()
{
    if (m_firstShowTimer) {
        m_firstShowTimer->stop();
        m_firstShowTimer->deleteLater();
        m_firstShowTimer = nullptr;
    }
    unregisterCaptureHotkey();
    // An open capture ends with the window; its caller is not answered (its engine goes too).
    m_overlayReadyTimer->stop();
    m_overlayWindow.reset();
    m_pendingCaptureResult.reset();
    m_capturedImage.reset();
    m_captureResultPosted = false;
    m_tray->removeTrayIcon();
    m_desktopChannel.reset();
    m_fileOpenerChannel.reset();
    setChildContent(nullptr);
    m_engine.reset();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Hiding is only safe when the tray can bring the window back.
    if (m_closeToTray && !m_quitting && isCreated() && trayIcon().hasTrayIcon()) {
        event->ignore();
        hide();
        m_tray->windowHidden();
        return;
    }
    HostWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_tray->windowActivated();
    HostWindow::changeEvent(event);
}

void MainWindow::showMainWindow()
{
    m_tray->stopTrayBlink();
    m_tray->stopTaskbarFlash();
    if (!isCreated())
        return;
    showWindow();
    raise();
    activateWindow();
    if (QWidget *view = childContent())
        view->setFocus();
    else
        setFocus();
}

void MainWindow::quitHost()
{
    m_quitting = true;
    m_tray->removeTrayIcon();
    destroyWindow();
}

bool MainWindow::isWindowInFront() const
{
    return isCreated() && isVisible() && !isMinimized() && isActiveWindow();
}

bool MainWindow::isMainWindowVisible() const
{
    return isCreated() && isVisible();
}

void MainWindow::onNotificationClicked()
{
    showMainWindow();
    if (m_desktopChannel)
        m_desktopChannel->notifyApplication("notificationClicked");
}

// --- screenshot hotkey ---

QString MainWindow::registerCaptureHotkey()
{
    if (!isCreated())
        return QString();
    const QString label = m_services.hotkey->registerHotkey();
    m_hotkeyRegistered = m_services.hotkey->isRegistered();
    return label;
}

void MainWindow::unregisterCaptureHotkey()
{
    if (m_hotkeyRegistered)
        m_services.hotkey->unregisterHotkey();
    m_hotkeyRegistered = false;
}

void MainWindow::onHotkeyPressed()
{
    // The host starts no capture itself: the application answers the press.
    if (m_overlayWindow || !m_hotkeyRegistered)
        return;
    if (m_desktopChannel)
        m_desktopChannel->notifyApplication("screenCaptureHotkeyPressed");
}

// --- screen capture ---

void MainWindow::beginScreenCapture(std::unique_ptr<MethodResult> result)
{
    if (captureInProgress()) {
        result->error("CAPTURE_BUSY", "A screenshot is already active");
        return;
    }
    std::optional<EncodableValue> capture = m_services.captureScreen();
    if (!capture) {
        result->error("CAPTURE_FAILED", "Unable to capture the desktop");
        return;
    }
    startScreenCaptureOverlay(std::move(*capture), std::move(result));
}

bool MainWindow::startScreenCaptureOverlay(EncodableValue capture, std::unique_ptr<MethodResult> result)
{
    channel::EngineProject project;
    project.dataFolder = m_project.dataFolder;
    project.entryPoint = QString::fromLatin1(ScreenshotOverlayWindow::kEntryPoint);

    const int left = getIntArgument(capture, "left", 0);
    const int top = getIntArgument(capture, "top", 0);
    const int width = getIntArgument(capture, "width", 0);
    const int height = getIntArgument(capture, "height", 0);

    m_pendingCaptureResult = std::move(result);
    QPointer<MainWindow> self = this;
    m_overlayWindow = std::make_unique<ScreenshotOverlayWindow>(
        std::move(project), std::move(capture),
        [self](std::optional<std::vector<uint8_t>> bytes) {
            if (self)
                self->storeCaptureResult(std::move(bytes));
        },
        m_services.overlayEntry);
    connect(m_overlayWindow.get(), &ScreenshotOverlayWindow::becameReady, m_overlayReadyTimer, qOverload<>(&QTimer::stop));

    if (width > 0 && height > 0 &&
        m_overlayWindow->create(QStringLiteral("Kestrin截图"), QPoint(left, top), QSize(width, height), true)) {
        m_overlayReadyTimer->start();
        return true;
    }
    m_overlayWindow.reset();
    std::unique_ptr<MethodResult> pending = std::move(m_pendingCaptureResult);
    pending->error("CAPTURE_WINDOW_FAILED", "Unable to open the screenshot overlay");
    return false;
}

void MainWindow::overlayReadyTimedOut()
{
    if (!m_overlayWindow || m_overlayWindow->shown() || m_overlayWindow->completed())
        return;
    qWarning().noquote() << "screenshot overlay did not draw in time; capture cancelled";
    m_overlayWindow->completeOverlayOnce(std::nullopt);
}

void MainWindow::storeCaptureResult(std::optional<std::vector<uint8_t>> bytes)
{
    if (m_captureResultPosted)
        return;
    m_capturedImage = std::move(bytes);
    m_captureResultPosted = true;
    // The overlay goes after its handler has returned.
    QMetaObject::invokeMethod(this, &MainWindow::finishCaptureOverlay, Qt::QueuedConnection);
}

void MainWindow::finishCaptureOverlay()
{
    if (!m_captureResultPosted)
        return;
    m_captureResultPosted = false;
    m_overlayReadyTimer->stop();
    m_overlayWindow.reset();
    if (std::unique_ptr<MethodResult> pending = std::move(m_pendingCaptureResult)) {
        if (m_capturedImage)
            pending->success(EncodableValue(std::move(*m_capturedImage)));
        else
            pending->success();
    }
    m_capturedImage.reset();
    if (isCreated() && isVisible()) {
        raise();
        activateWindow();
        QWidget *focus = childContent() ? childContent() : this;
        focus->setFocus();
        focus->update();
    }
}

} // namespace kestrin::host
