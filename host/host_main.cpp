// The Kestrin program: one instance per user session, the main window with the application's UI
// engine, and the event loop until the main window ends.
#include "host/command_line.h"
#include "host/main_window.h"
#include "host/platform/platform_plugin_ahead.h"
#include "host/platform/single_instance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace kestrin::host {

int hostMain(int argc, char **argv)
{
    // Read before QApplication takes its own options out of argv: the application gets them all.
    const std::vector<std::string> arguments = getCommandLineArguments(argc, argv);

    // A later start ends here, before it opens any window or display connection.
    platform::SingleInstance instance;
    if (instance.acquire() == platform::SingleInstance::Role::Secondary) {
        QCoreApplication app(argc, argv);
        instance.signalPrimary();
        return 0;
    }

    channel::EngineProject project;
    project.dataFolder = QStringLiteral("data");
    for (const std::string &argument : arguments)
        project.arguments.push_back(QString::fromStdString(argument));

    // The application library loads while QApplication connects to the display, once the display
    // plugin, which the constructor would load first, is in.
    platform::loadPlatformPluginAhead(arguments);
    std::jthread applicationLibrary;
    // Where QApplication will say the program is; without it, the engine's own load reports.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty())
        applicationLibrary = channel::loadApplicationLibraryAhead(
            channel::applicationLibraryPath(project, QFileInfo(program).absolutePath()));

    // No OpenGL at start: the tax filing pages' web engine, the one part that draws with it, runs
    // in a program of its own (data/kestrin_web_page) while such a page is open.
    QApplication app(argc, argv);
    // The window's accessibility bridge asks for the session bus before the first frame and waits
    // for its whole handshake; begun here, on a thread of its own, it is done while the application
    // library loads. Connected off the main thread, the bus delivers calls to this program from the
    // start rather than from the first event-loop turn: none comes before the program has published
    // an object (its tray icon, its accessibility tree) for the caller to address.
    std::jthread sessionBusConnect([] { QDBusConnection::sessionBus(); });
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    // The main window decides when the program ends (it may hide to the tray instead).
    QApplication::setQuitOnLastWindowClosed(false);
    instance.startListening();

    MainWindow window(std::move(project), MainWindowServices::forThisSystem());
    if (!window.create(QStringLiteral("Kestrin"), QPoint(10, 10), QSize(1280, 800)))
        return 1;
    window.setQuitOnClose(true);
    QObject::connect(&window, &HostWindow::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     &MainWindow::showMainWindow);

    app.exec();
    return 0;
}

} // namespace kestrin::host

int main(int argc, char **argv)
{
    return kestrin::host::hostMain(argc, argv);
}
