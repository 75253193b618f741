#pragma once
// Whether the desktop lets the client show notifications. Linux desktops need no permission for
// them, so the service of this platform always reports notRequired.

#include "app/ui/app_enums.h"

#include <QCoroTask>

#include <memory>

namespace kestrin::frame {

inline constexpr const char *kNotificationPromptHandledKey = "permissions.notification.prompt_handled";

class NotificationPermissionService
{
public:
    virtual ~NotificationPermissionService() = default;
    virtual QCoro::Task<ui::NotificationPermissionStatus> readNotificationPermission() = 0;
    // Asks the user (where the platform asks) and records that they were asked.
    virtual QCoro::Task<ui::NotificationPermissionStatus> requestNotificationPermission() = 0;
    virtual QCoro::Task<> openNotificationSettings() = 0;
};

// The process-wide service of this platform.
std::shared_ptr<NotificationPermissionService> platformNotificationPermissionService();

// Sets the preference permissions.notification.prompt_handled to true.
void markNotificationPromptHandled();

}  // namespace kestrin::frame
