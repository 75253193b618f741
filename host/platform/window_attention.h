#pragma once
// Draws the user's eye to a window that is on the taskbar but not in front.

#include <memory>

class QWidget;

namespace kestrin::host::platform {

class WindowAttention {
public:
    virtual ~WindowAttention() = default;
    // Asks the desktop to mark the window until it comes to the front.
    virtual void flash(QWidget *window) = 0;
    // Withdraws the mark where the desktop allows it (X11 desktops clear it when the window is
    // activated; there is no earlier withdrawal).
    virtual void stop(QWidget *window) = 0;
};

std::unique_ptr<WindowAttention> createWindowAttention();

} // namespace kestrin::host::platform
