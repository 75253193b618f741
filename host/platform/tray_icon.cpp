#include "host/platform/tray_icon.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QSystemTrayIcon>

namespace kestrin::host::platform {

namespace {

class SystemTrayIcon : public TrayIcon {
public:
    ~SystemTrayIcon() override { remove(); }

    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

    bool add() override
    {
        if (m_icon)
            return true;
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        m_appIcon = programIcon();
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        m_blankIcon = QIcon(blank);

        m_icon = std::make_unique<QSystemTrayIcon>(m_appIcon);
        m_icon->setToolTip(QStringLiteral("Kestrin"));
        m_menu = std::make_unique<QMenu>();
        QObject::connect(m_menu->addAction(QStringLiteral("打开Kestrin")), &QAction::triggered, [this] {
            if (m_handlers.openRequested)
                m_handlers.openRequested();
        });
        m_menu->addSeparator();
        QObject::connect(m_menu->addAction(QStringLiteral("退出")), &QAction::triggered, [this] {
            if (m_handlers.quitRequested)
                m_handlers.quitRequested();
        });
        m_icon->setContextMenu(m_menu.get());
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) &&
                m_handlers.activated)
                m_handlers.activated();
        });
        m_icon->show();
        return true;
    }

    void remove() override
    {
        if (m_icon)
            m_icon->hide();
        m_icon.reset();
        m_menu.reset();
        m_blankIcon = QIcon();
    }

    bool hasTrayIcon() const override { return m_icon != nullptr; }

    void setToolTip(const QString &text) override
    {
        if (m_icon)
            m_icon->setToolTip(text);
    }

    void setBlankFrame(bool blank) override
    {
        if (m_icon)
            m_icon->setIcon(blank && !m_blankIcon.isNull() ? m_blankIcon : m_appIcon);
    }

private:
    static QIcon programIcon()
    {
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("kestrin"));
        if (icon.isNull() && qApp)
            icon = qApp->style()->standardIcon(QStyle::SP_ComputerIcon);
        return icon;
    }

    Handlers m_handlers;
    QIcon m_appIcon;
    QIcon m_blankIcon;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace

std::unique_ptr<TrayIcon> createSystemTrayIcon()
{
    return std::make_unique<SystemTrayIcon>();
}

} // namespace kestrin::host::platform
