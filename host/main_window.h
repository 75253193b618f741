#pragma once
// The host's main window: runs the application's UI engine, serves the host's method channels,
// shows itself with the application's first frame, and hides on close when the application asked
// for it and a tray icon can bring it back.

#include "channel/engine.h"
#include "host/host_window.h"

#include <QStringList>

#include <memory>

class QTimer;

namespace kestrin::host {

namespace platform {
class FileLauncher;
class TrayIcon;
} // namespace platform

class DesktopChannel;
class FileOpenerChannel;

// The services the main window reaches the desktop through.
struct MainWindowServices {
    std::shared_ptr<platform::TrayIcon> trayIcon;
    std::shared_ptr<platform::FileLauncher> fileLauncher;
    // Folders whose files the file opener may open.
    QStringList fileOpenerRoots;
    // When set, run this entry instead of loading the application library (tests).
    channel::EntryFunction entry = nullptr;

    static MainWindowServices forThisSystem();
};

// The application's own folders: its data folder, the message media cache and the download folder.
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

    channel::Engine *engine() const { return m_engine.get(); }
    DesktopChannel *desktopChannel() const { return m_desktopChannel.get(); }
    platform::TrayIcon &trayIcon() const { return *m_services.trayIcon; }
    QString errorText() const { return m_errorText; }

protected:
    bool onCreate() override;
    void onDestroy() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showOnFirstFrame();

    channel::EngineProject m_project;
    MainWindowServices m_services;
    std::unique_ptr<channel::Engine> m_engine;
    std::unique_ptr<FileOpenerChannel> m_fileOpenerChannel;
    std::unique_ptr<DesktopChannel> m_desktopChannel;
    QTimer *m_firstShowTimer = nullptr;
    bool m_closeToTray = false;
    bool m_quitting = false;
    QString m_errorText;
};

} // namespace kestrin::host
