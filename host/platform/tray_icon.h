#pragma once
// The host's icon in the system tray, as far as the main window needs it.

#include <memory>

namespace kestrin::host::platform {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Whether the user can bring a hidden window back from the tray. The window hides on close only
    // when this is true; otherwise a close ends the program.
    virtual bool hasTrayIcon() const = 0;
};

std::unique_ptr<TrayIcon> createSystemTrayIcon();

} // namespace kestrin::host::platform
