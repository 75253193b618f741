// The account part at the foot of the sidebar: avatar, name and space, switching space and signing out.
#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace kestrin::backend {
class UserAvatar;
}

namespace kestrin::frame {

class SidebarAccountFooter : public QWidget {
    Q_OBJECT
public:
    explicit SidebarAccountFooter(QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setAccount(const QString &name, const QString &avatarUrl, const QString &spaceName);

    QString userName() const { return m_name; }
    QString spaceName() const { return m_spaceName; }
    QMenu *accountMenu() const { return m_menu; }

Q_SIGNALS:
    void switchSpaceRequested();
    void logoutRequested();

private:
    QWidget *buildExpanded();
    QWidget *buildCollapsed();

    bool m_expanded = true;
    QString m_name;
    QString m_spaceName;
    QWidget *m_expandedView = nullptr;
    QWidget *m_collapsedView = nullptr;
    backend::UserAvatar *m_expandedAvatar = nullptr;
    backend::UserAvatar *m_collapsedAvatar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_spaceLabel = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
};

}  // namespace kestrin::frame
