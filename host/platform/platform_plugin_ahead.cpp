#include "host/platform/platform_plugin_ahead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace kestrin::host::platform {

QString expectedPlatformPlugin(const std::vector<std::string> &arguments,
                               const std::function<QString(const char *)> &environment)
{
    // -platform, -platformpluginpath and their kin (one dash or two) choose for QApplication.
    for (const std::string &argument : arguments) {
        const auto name = argument.find_first_not_of('-');
        if (name != 0 && name != std::string::npos && argument.compare(name, 8, "platform") == 0)
            return {};
    }
    // So do folders of plugins of the user's own, which QApplication searches first.
    if (!environment("QT_QPA_PLATFORM_PLUGIN_PATH").isEmpty() || !environment("QT_PLUGIN_PATH").isEmpty())
        return {};
    const QString requested = environment("QT_QPA_PLATFORM");
    if (!requested.isEmpty() && requested != QLatin1String("xcb") && !requested.startsWith(QLatin1String("xcb:")))
        return {};
    // A Wayland session may make QApplication choose its Wayland plugin; without a display, none.
    if (requested.isEmpty() && environment("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return {};
    if (environment("DISPLAY").isEmpty())
        return {};
    return QStringLiteral("xcb");
}

void loadPlatformPluginAhead(const std::vector<std::string> &arguments)
{
    const QString plugin = expectedPlatformPlugin(arguments, [](const char *name) { return qEnvironmentVariable(name); });
    if (plugin.isEmpty())
        return;
    // A qt.conf beside the program may name other plugin folders; QLibraryInfo reads it only once
    // QApplication exists.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (program.isEmpty() || QFileInfo::exists(QFileInfo(program).dir().filePath(QStringLiteral("qt.conf"))))
        return;
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath))
                             .filePath(QStringLiteral("platforms/libq%1.so").arg(plugin));
    if (!QFileInfo::exists(file))
        return;
    // The library stays loaded when the loader goes; QApplication's own load of the same file then
    // finds it in and only counts one more use.
    QPluginLoader loader(file);
    loader.instance();
}

} // namespace kestrin::host::platform
