#pragma once
// Lets a window's title bar follow the system's light or dark application theme.

#include <QString>

class QWidget;

namespace kestrin::host::platform {

// Returns "light" or "dark" when the title bar was set, "unknown" when the system gives no theme.
// On Linux the window manager draws the title bar in its own theme, so nothing is set here.
QString updateTitleBarTheme(QWidget *window);

} // namespace kestrin::host::platform
