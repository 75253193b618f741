#pragma once
// The host's icon in the system tray: a tooltip, a blink frame (blank or the program icon) and a
// menu that opens or quits the program.

#include <QString>

#include <functional>
#include <memory>

namespace kestrin::host::platform {

class TrayIcon {
public:
    struct Handlers {
        std::function<void()> activated;     // left click or double click on the icon
        std::function<void()> openRequested; // menu "打开Kestrin"
        std::function<void()> quitRequested; // menu "退出"
    };

    virtual ~TrayIcon() = default;

    virtual void setHandlers(Handlers handlers) = 0;
    // Puts the icon into the tray unless it is there; true when it is present afterwards.
    virtual bool add() = 0;
    // Takes the icon, its menu and its blank frame away.
    virtual void remove() = 0;
    // Whether the user can bring a hidden window back from the tray.
    virtual bool hasTrayIcon() const = 0;
    virtual void setToolTip(const QString &text) = 0;
    // blank: the transparent frame of a blink; otherwise the program icon.
    virtual void setBlankFrame(bool blank) = 0;
};

std::unique_ptr<TrayIcon> createSystemTrayIcon();

} // namespace kestrin::host::platform
