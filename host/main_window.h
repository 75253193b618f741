#pragma once
// The host's main window: runs the application's UI engine, serves the host's method channels,
// shows itself with the application's first frame, hides on close when the application asked for
// it and a tray icon can bring it back, and runs the screen capture overlay.

#include "channel/engine.h"
#include "channel/method_channel.h"
#include "host/host_window.h"
#include "host/tray_attention.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace kestrin::host {

namespace platform {
class DesktopNotifier;
class FileLauncher;
class GlobalHotkey;
class TrayIcon;
class WindowAttention;
} // namespace platform

class DesktopChannel;
class FileOpenerChannel;
class ScreenshotOverlayWindow;

// The services the main window reaches the desktop through.
struct MainWindowServices {
    std::shared_ptr<platform::TrayIcon> trayIcon;
    std::shared_ptr<platform::FileLauncher> fileLauncher;
    std::shared_ptr<platform::DesktopNotifier> notifier;
    std::shared_ptr<platform::WindowAttention> attention;
    std::shared_ptr<platform::GlobalHotkey> hotkey;
    // Copies the desktop into a capture map; empty means the real screen.
    std::function<std::optional<channel::EncodableValue>()> captureScreen;
    // Folders whose files the file opener may open; they may be created later.
    QStringList fileOpenerRoots;
    // When set, run these entries instead of loading the application library (tests).
    channel::EntryFunction entry = nullptr;
    channel::EntryFunction overlayEntry = nullptr;
    TrayTimings trayTimings;
    // An overlay that has not drawn by then is cancelled, so the next capture can start.
    int overlayReadyTimeoutMs = 10000;

    static MainWindowServices forThisSystem();
};

// The client's own folders of files it fetched for the user: its download folder
// (<application data>/downloads) and the message media cache (<temporary folder>/oa_message_media_v1).
// Either may not exist yet.
QStringList defaultFileOpenerRoots();

class MainWindow : public HostWindow {
    Q_OBJECT
public:
    static constexpr int kFirstShowDelayMs = 500;

    MainWindow(channel::EngineProject project, MainWindowServices services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Brings the window back for the user (from the tray, minimised or behind others).
    void showMainWindow();
    // Ends the host even when closing would only hide the window.
    void quitHost();
    bool isWindowInFront() const;
    bool isMainWindowVisible() const;

    bool closeToTray() const { return m_closeToTray; }
    void setCloseToTray(bool closeToTray) { m_closeToTray = closeToTray; }
    bool quitting() const { return m_quitting; }

    // Screen capture: answers result later with the PNG bytes or null, or at once with an error.
    void beginScreenCapture(std::unique_ptr<channel::MethodResult> result);
    bool captureInProgress() const { return m_overlayWindow || m_pendingCaptureResult; }
    ScreenshotOverlayWindow *overlayWindow() const { return m_overlayWindow.get(); }

    // The screenshot hotkey: its label ("" when no key is free).
    QString registerCaptureHotkey();
    void unregisterCaptureHotkey();
    bool hotkeyRegistered() const { return m_hotkeyRegistered; }

    channel::Engine *engine() const { return m_engine.get(); }
    DesktopChannel *desktopChannel() const { return m_desktopChannel.get(); }
    platform::TrayIcon &trayIcon() const { return *m_services.trayIcon; }
    TrayAttention &tray() const { return *m_tray; }
    QString errorText() const { return m_errorText; }

protected:
    bool onCreate() override;
    void onDestroy() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showOnFirstFrame();
    bool startScreenCaptureOverlay(channel::EncodableValue capture, std::unique_ptr<channel::MethodResult> result);
    void storeCaptureResult(std::optional<std::vector<uint8_t>> bytes);
    void finishCaptureOverlay();
    void overlayReadyTimedOut();
    void onHotkeyPressed();
    void onNotificationClicked();

    channel::EngineProject m_project;
    MainWindowServices m_services;
    std::unique_ptr<channel::Engine> m_engine;
    std::unique_ptr<FileOpenerChannel> m_fileOpenerChannel;
    std::unique_ptr<DesktopChannel> m_desktopChannel;
    std::unique_ptr<TrayAttention> m_tray;
    QTimer *m_firstShowTimer = nullptr;
    bool m_closeToTray = false;
    bool m_quitting = false;
    QString m_errorText;

    std::unique_ptr<ScreenshotOverlayWindow> m_overlayWindow;
    std::unique_ptr<channel::MethodResult> m_pendingCaptureResult;
    std::optional<std::vector<uint8_t>> m_capturedImage;
    bool m_captureResultPosted = false;
    QTimer *m_overlayReadyTimer = nullptr;

    bool m_hotkeyRegistered = false;
};

} // namespace kestrin::host
