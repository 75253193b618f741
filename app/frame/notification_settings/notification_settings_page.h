#pragma once
// "消息通知设置": whether the desktop allows the client's notifications, and which reminders exist.

#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::frame {

class NotificationPermissionService;

// How a status is shown; the action is empty for statuses without a button.
struct NotificationStatusPresentation
{
    QString label;
    QString text;
    QRgb color;
    QRgb background;
    QString actionLabel;
};

// none stands for "still reading".
NotificationStatusPresentation notificationStatusPresentation(std::optional<ui::NotificationPermissionStatus> status);

class NotificationSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-notification-settings-page". Reads the status at once and again whenever the
    // application comes back to the foreground or the list is pulled down.
    explicit NotificationSettingsPage(std::shared_ptr<NotificationPermissionService> service = {},
                                      QWidget *parent = nullptr);
    ~NotificationSettingsPage() override;

    std::optional<ui::NotificationPermissionStatus> status() const { return m_status; }
    bool loading() const { return m_loading; }
    bool requesting() const { return m_requesting; }

    QCoro::Task<> refreshNotificationPermission();
    QCoro::Task<> promptNotificationPermission();

Q_SIGNALS:
    void stateChanged();

private:
    void rebuild();

    std::shared_ptr<NotificationPermissionService> m_service;
    std::optional<ui::NotificationPermissionStatus> m_status;
    bool m_loading = true;
    bool m_requesting = false;

    QScrollArea *m_scroll;
    QLabel *m_statusIcon;
    QLabel *m_chip;
    ui::ProgressRing *m_spinner;
    QLabel *m_statusText;
    QWidget *m_actionGap;
    QPushButton *m_action;
    QTimer *m_spinTimer;
    int m_spinAngle = 0;
    QMetaObject::Connection m_lifecycle;
};

}  // namespace kestrin::frame
