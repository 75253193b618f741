#include "host/main_window.h"

#include "host/desktop_channel.h"
#include "host/file_opener_channel.h"
#include "host/platform/file_launcher.h"
#include "host/platform/tray_icon.h"

#include <QCloseEvent>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

namespace kestrin::host {

QStringList defaultFileOpenerRoots()
{
    return {
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
            .filePath(QStringLiteral("oa_message_media_v1")),
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
    };
}

MainWindowServices MainWindowServices::forThisSystem()
{
    MainWindowServices services;
    services.trayIcon = platform::createSystemTrayIcon();
    services.fileLauncher = platform::createDesktopFileLauncher();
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
}

MainWindow::~MainWindow()
{
    // Run our own clean-up while the subclass still exists.
    destroyWindow();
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
        return;
    }
    HostWindow::closeEvent(event);
}

void MainWindow::showMainWindow()
{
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

} // namespace kestrin::host
