#include "host/tray_attention.h"

#include "host/platform/desktop_notifier.h"
#include "host/platform/tray_icon.h"
#include "host/platform/window_attention.h"

#include <QTimer>

namespace kestrin::host {

QString trayToolTip(int unreadCount)
{
    const QString tip = unreadCount <= 0 ? QStringLiteral("Kestrin")
                                         : QStringLiteral("Kestrin - ") + QString::number(unreadCount) +
                                               QStringLiteral(" 条未读");
    return cutNotificationText(tip, kToolTipLimit);
}

QString cutNotificationText(const QString &text, int limit)
{
    if (limit <= 0)
        return QString();
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

TrayAttention::TrayAttention(platform::TrayIcon &tray, platform::WindowAttention &attention,
                             platform::DesktopNotifier &notifier, AttentionWindow window, TrayTimings timings,
                             QObject *parent)
    : QObject(parent),
      m_tray(tray),
      m_attention(attention),
      m_notifier(notifier),
      m_window(std::move(window)),
      m_blinkTimer(new QTimer(this)),
      m_delayTimer(new QTimer(this))
{
    m_blinkTimer->setObjectName(QStringLiteral("tray-blink-timer"));
    m_blinkTimer->setInterval(timings.blinkStepMs);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { setTrayIconBlinkFrame(!m_blankIconShown); });

    m_delayTimer->setObjectName(QStringLiteral("tray-blink-delay-timer"));
    m_delayTimer->setSingleShot(true);
    m_delayTimer->setInterval(timings.blinkDelayMs);
    connect(m_delayTimer, &QTimer::timeout, this, [this] {
        m_blinkDelayPending = false;
        startTrayBlink();
    });
}

TrayAttention::~TrayAttention() = default;

bool TrayAttention::trayIconAdded() const
{
    return m_tray.hasTrayIcon();
}

bool TrayAttention::addTrayIcon()
{
    if (m_tray.hasTrayIcon())
        return true;
    if (!m_tray.add())
        return false;
    m_tray.setToolTip(trayToolTip(m_unreadCount));
    return true;
}

bool TrayAttention::prepareNotifications()
{
    const bool trayIcon = addTrayIcon();
    return trayIcon || m_notifier.canNotify();
}

void TrayAttention::removeTrayIcon()
{
    stopTrayBlink();
    if (m_taskbarFlashing)
        m_attention.stop(m_window.widget());
    m_taskbarFlashing = false;
    m_tray.remove();
}

void TrayAttention::updateUnreadIndicator(int count)
{
    if (!addTrayIcon())
        return;
    m_tray.setToolTip(trayToolTip(count));
}

void TrayAttention::showNativeNotification(const QString &title, const QString &body, std::function<void(bool)> done)
{
    // Desktop notifications do not need the tray; the icon is still put up for what follows.
    if (body.isEmpty() || m_window.isInFront()) {
        done(false);
        return;
    }
    addTrayIcon();
    const bool visible = m_window.isVisible();
    if (visible) {
        stopTrayBlink();
    } else {
        stopTaskbarFlash();
        m_blinkTimer->stop();
        m_blinkTimerRunning = false;
        m_delayTimer->start();
        m_blinkDelayPending = true;
    }
    if (m_tray.hasTrayIcon())
        m_tray.setBlankFrame(false);
    m_blankIconShown = false;

    m_notifier.show(cutNotificationText(title, kNotificationTitleLimit),
                    cutNotificationText(body, kNotificationBodyLimit), std::move(done));
    if (visible)
        flashTaskbar();
}

void TrayAttention::flashTaskbar()
{
    if (!m_window.isVisible() || m_window.isInFront())
        return;
    m_attention.flash(m_window.widget());
    m_taskbarFlashing = true;
}

void TrayAttention::stopTaskbarFlash()
{
    if (m_taskbarFlashing)
        m_attention.stop(m_window.widget());
    m_taskbarFlashing = false;
}

void TrayAttention::startTrayBlink()
{
    if (!addTrayIcon())
        return;
    if (m_window.isInFront() || m_window.isVisible() || m_blinkDelayPending)
        return;
    if (!m_blinkTimerRunning) {
        m_blinkTimer->start();
        m_blinkTimerRunning = true;
    }
    setTrayIconBlinkFrame(true);
}

void TrayAttention::stopTrayBlink()
{
    m_blinkTimer->stop();
    m_delayTimer->stop();
    m_blinkTimerRunning = false;
    m_blinkDelayPending = false;
    if (m_tray.hasTrayIcon())
        m_tray.setBlankFrame(false);
    m_blankIconShown = false;
}

void TrayAttention::setTrayIconBlinkFrame(bool blank)
{
    if (!m_tray.hasTrayIcon()) {
        m_blankIconShown = false;
        return;
    }
    m_tray.setBlankFrame(blank);
    m_blankIconShown = blank;
}

void TrayAttention::setUnreadCount(int count)
{
    m_unreadCount = count > 0 ? count : 0;
    updateUnreadIndicator(m_unreadCount);
    if (m_unreadCount == 0) {
        stopTrayBlink();
        stopTaskbarFlash();
        m_notifier.withdraw();
        return;
    }
    if (m_window.isInFront() || m_blinkDelayPending)
        return;
    if (m_window.isVisible())
        flashTaskbar();
    else
        startTrayBlink();
}

void TrayAttention::windowHidden()
{
    stopTaskbarFlash();
    if (m_unreadCount > 0)
        startTrayBlink();
}

void TrayAttention::windowActivated()
{
    stopTrayBlink();
    stopTaskbarFlash();
}

} // namespace kestrin::host
