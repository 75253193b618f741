// The left column of the signed-in frame: brand header, one entry per shown section and the
// account footer; expanded (wide frame) or collapsed, with an animated width.
#pragma once

#include "app/ui/app_enums.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

namespace kestrin::frame {

class SidebarAccountFooter;
class SidebarNavItem;

class DesktopSidebar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int sidebarWidth READ sidebarWidth WRITE setSidebarWidth)
public:
    // View key "desktop-sidebar".
    explicit DesktopSidebar(QWidget *parent = nullptr);

    // The width change animates unless animate is false (the first build).
    void setExpanded(bool expanded, bool animate = true);
    bool isExpanded() const { return m_expanded; }
    // Rebuilds the entries when the list changed; marks selected.
    void setSections(const QList<ui::AppShellTab> &sections, ui::AppShellTab selected);
    void setUnreadCount(int count);
    void setAccount(const QString &name, const QString &avatarUrl, const QString &spaceName);

    QList<ui::AppShellTab> sections() const { return m_sections; }
    ui::AppShellTab selectedSection() const { return m_selected; }
    SidebarNavItem *item(ui::AppShellTab section) const;
    SidebarAccountFooter *footer() const { return m_footer; }

    int sidebarWidth() const { return m_width; }
    void setSidebarWidth(int width);
    int targetWidth() const;

Q_SIGNALS:
    void sectionSelected(kestrin::ui::AppShellTab section);
    void switchSpaceRequested();
    void logoutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildBrandHeader();
    void applyPresentation();

    bool m_expanded = true;
    int m_width;
    QList<ui::AppShellTab> m_sections;
    ui::AppShellTab m_selected = ui::AppShellTab::workbench;
    int m_unread = 0;
    QList<SidebarNavItem *> m_items;
    QWidget *m_brand = nullptr;
    QLabel *m_brandImage = nullptr;
    QWidget *m_brandTexts = nullptr;
    QVBoxLayout *m_entries = nullptr;
    SidebarAccountFooter *m_footer = nullptr;
    QPropertyAnimation *m_widthAnimation;
};

}  // namespace kestrin::frame
