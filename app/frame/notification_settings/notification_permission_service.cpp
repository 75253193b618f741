#include "app/frame/notification_settings/notification_permission_service.h"

#include <QSettings>

namespace kestrin::frame {

namespace {

class DesktopNotificationPermissionService : public NotificationPermissionService
{
public:
    QCoro::Task<ui::NotificationPermissionStatus> readNotificationPermission() override
    {
        co_return ui::NotificationPermissionStatus::notRequired;
    }

    QCoro::Task<ui::NotificationPermissionStatus> requestNotificationPermission() override
    {
        markNotificationPromptHandled();
        co_return ui::NotificationPermissionStatus::notRequired;
    }

    QCoro::Task<> openNotificationSettings() override { co_return; }
};

}  // namespace

void markNotificationPromptHandled()
{
    QSettings settings;
    settings.setValue(QLatin1String(kNotificationPromptHandledKey), true);
}

std::shared_ptr<NotificationPermissionService> platformNotificationPermissionService()
{
    static const auto service = std::make_shared<DesktopNotificationPermissionService>();
    return service;
}

}  // namespace kestrin::frame
