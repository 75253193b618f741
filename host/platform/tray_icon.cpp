#include "host/platform/tray_icon.h"

#include <QSystemTrayIcon>

namespace kestrin::host::platform {

namespace {

class SystemTrayIcon : public TrayIcon {
public:
    bool hasTrayIcon() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};

} // namespace

std::unique_ptr<TrayIcon> createSystemTrayIcon()
{
    return std::make_unique<SystemTrayIcon>();
}

} // namespace kestrin::host::platform
