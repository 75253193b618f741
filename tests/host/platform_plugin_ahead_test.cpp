/*
 * Runs a table of start conditions through expectedPlatformPlugin and compares its answer with
 * "xcb" or with nothing. Each row supplies its own arguments and environment through a lookup
 * callback, so no real variable has to be set. An empty answer means the choice is left open.
 */
#include "host/platform/platform_plugin_ahead.h"

#include <QHash>

#include <gtest/gtest.h>

using kestrin::host::platform::expectedPlatformPlugin;

TEST(PlatformPluginAhead, LoadsOnlyThePluginQApplicationIsSureToChoose)
{
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        QHash<QString, QString> environment;
        QString expected;
    };
    const QHash<QString, QString> x11{{"DISPLAY", ":0"}};
    // An explicit QT_QPA_PLATFORM outweighs the session type: wayland alone gives nothing, wayland
    // plus "xcb" gives "xcb". A list gives nothing even when it contains xcb, and so does a
    // -platform argument that names xcb. The bare word "platform", without a dash, changes
    // nothing.
    const std::vector<Case> cases = {
        {"an X display and no choice made", {}, x11, "xcb"},
        {"xcb asked for", {}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}, "xcb"},
        {"xcb with its options", {}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb:nomitshm"}}, "xcb"},
        {"an X session named", {}, {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, "xcb"},
        {"another plugin asked for", {}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, ""},
        {"a list of plugins", {}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland;xcb"}}, ""},
        {"a Wayland session", {}, {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}, ""},
        {"xcb asked for in a Wayland session", {}, {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", "xcb"}}, "xcb"},
        {"plugins of the user's own", {}, {{"DISPLAY", ":0"}, {"QT_PLUGIN_PATH", "/home/u/plugins"}}, ""},
        {"platform plugins of the user's own", {}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/qt"}}, ""},
        {"no display", {}, {}, ""},
        {"a platform argument", {"-platform", "xcb"}, x11, ""},
        {"a platform argument with two dashes", {"--platform", "offscreen"}, x11, ""},
        {"a plugin folder argument", {"-platformpluginpath", "/opt/qt"}, x11, ""},
        {"other arguments", {"--minimized", "kestrin://open", "platform"}, x11, "xcb"},
    };
    for (const Case &c : cases) {
        // QHash::value returns a null QString for a missing key, so an unset variable reads as
        // empty.
        const QString chosen = expectedPlatformPlugin(
            c.arguments, [&](const char *name) { return c.environment.value(QString::fromLatin1(name)); });
        EXPECT_EQ(chosen, c.expected) << c.what;
    }
}
