#include "host/platform/platform_plugin_ahead.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace kestrin::host::platform {

QString expectedPlatformPlugin(const std::vector<std::string> &arguments,
                               const std::function<QString(const char *)> &environment)
{
    for (const std::string &argument : arguments) {
        if (argument == "-platform" || argument == "--platform" || argument.rfind("-platform=", 0) == 0 ||
            argument.rfind("--platform=", 0) == 0)
            return {};
    }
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
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath))
                             .filePath(QStringLiteral("platforms/libq%1.so").arg(plugin));
    if (!QFileInfo::exists(file))
        return;
    // The toolkit keeps one record per plugin file: QApplication's own loader finds this one loaded
    // and its factory resolved. Nothing is unloaded when the loader goes.
    QPluginLoader loader(file);
    loader.instance();
}

} // namespace kestrin::host::platform
