#pragma once
// The toolkit's display plugin, loaded before QApplication is made. Loading a library takes the
// dynamic loader's one lock; with the plugin in first, the application library can load on a
// thread of its own while QApplication connects to the display, instead of holding up the
// constructor's own load of the plugin.

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kestrin::host::platform {

// The platform plugin QApplication will choose, when that is sure from the command line and the
// environment ("xcb"), or empty (another or an unsure choice: nothing is loaded ahead).
QString expectedPlatformPlugin(const std::vector<std::string> &arguments,
                               const std::function<QString(const char *)> &environment);

// Loads the plugin QApplication will choose, if it is sure; it then finds the plugin loaded.
void loadPlatformPluginAhead(const std::vector<std::string> &arguments);

} // namespace kestrin::host::platform
