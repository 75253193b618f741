#pragma once
// The main window's tray icon and the ways it draws the user's attention: the unread count in the
// tray tooltip, desktop notifications, a taskbar mark while the window is on the taskbar but not in
// front, and a blinking tray icon while the window is hidden in the tray.

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

namespace kestrin::host {

namespace platform {
class DesktopNotifier;
class TrayIcon;
class WindowAttention;
} // namespace platform

// "Kestrin" for no unread messages, else "Kestrin - N 条未读"; at most 127 characters.
QString trayToolTip(int unreadCount);
// At most limit UTF-16 units, never ending inside a surrogate pair.
QString cutNotificationText(const QString &text, int limit);

inline constexpr int kNotificationTitleLimit = 63;
inline constexpr int kNotificationBodyLimit = 255;
inline constexpr int kToolTipLimit = 127;

struct TrayTimings {
    int blinkStepMs = 800;
    int blinkDelayMs = 5500;
};

// What the attention logic asks of the window it serves.
struct AttentionWindow {
    std::function<bool()> isInFront;
    std::function<bool()> isVisible;
    std::function<QWidget *()> widget;
};

class TrayAttention : public QObject {
    Q_OBJECT
public:
    TrayAttention(platform::TrayIcon &tray, platform::WindowAttention &attention, platform::DesktopNotifier &notifier,
                  AttentionWindow window, TrayTimings timings = {}, QObject *parent = nullptr);
    ~TrayAttention() override;

    bool addTrayIcon();
    // Adds the tray icon where the desktop has a tray; true when the user can be notified through
    // the tray or desktop notifications. The window's urgency mark needs neither.
    bool prepareNotifications();
    void removeTrayIcon();
    void updateUnreadIndicator(int count);
    // done runs with whether the notification was shown; false at once for an empty body or a
    // window in front.
    void showNativeNotification(const QString &title, const QString &body, std::function<void(bool)> done);
    void startTrayBlink();
    void stopTrayBlink();
    void setTrayIconBlinkFrame(bool blank);
    void flashTaskbar();
    void stopTaskbarFlash();

    // The application's unread total: tooltip, and attention while there is something unread. At 0
    // all attention ends, the notification still shown included, so a click on it cannot reach a
    // later session.
    void setUnreadCount(int count);
    int unreadCount() const { return m_unreadCount; }

    // The window was hidden to the tray.
    void windowHidden();
    // The window came to the front.
    void windowActivated();

    bool trayIconAdded() const;
    bool blinkTimerRunning() const { return m_blinkTimerRunning; }
    bool blinkDelayPending() const { return m_blinkDelayPending; }
    bool blankIconShown() const { return m_blankIconShown; }
    bool taskbarFlashing() const { return m_taskbarFlashing; }

private:
    platform::TrayIcon &m_tray;
    platform::WindowAttention &m_attention;
    platform::DesktopNotifier &m_notifier;
    AttentionWindow m_window;
    QTimer *m_blinkTimer;
    QTimer *m_delayTimer;
    bool m_blinkTimerRunning = false;
    bool m_blinkDelayPending = false;
    bool m_blankIconShown = false;
    bool m_taskbarFlashing = false;
    int m_unreadCount = 0;
};

} // namespace kestrin::host
