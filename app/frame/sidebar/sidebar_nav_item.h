// One entry of the sidebar: icon, label (expanded only) and the unread badge on the icon.
#pragma once

#include "app/ui/app_enums.h"

#include <QAbstractButton>

class QLabel;
class QVariantAnimation;

namespace kestrin::frame {

// "" for 0 and below, the count for 1 to 99, "99+" from 100 on.
QString sidebarBadgeText(int count);

// Reachable by Tab; Space, Enter and Return activate it.
class SidebarNavItem : public QAbstractButton {
    Q_OBJECT
public:
    // View key "desktop-sidebar-item-<section>"; its badge "desktop-sidebar-badge".
    explicit SidebarNavItem(ui::AppShellTab section, QWidget *parent = nullptr);

    ui::AppShellTab section() const { return m_section; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // The background change animates unless animate is false.
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return m_selected; }
    void setBadgeCount(int count);
    int badgeCount() const { return m_badgeCount; }
    QLabel *labelWidget() const { return m_label; }
    QLabel *badgeWidget() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRectF backgroundRect() const;
    QRectF iconRect() const;
    void updateLabelStyle();
    void layoutChildren();

    ui::AppShellTab m_section;
    bool m_expanded = true;
    bool m_selected = false;
    bool m_keyboardFocus = false;  // focus came by Tab: the entry shows a focus ring
    int m_badgeCount = 0;
    qreal m_selectionLevel = 0;  // 0 idle .. 1 selected background
    QLabel *m_label;
    QLabel *m_badge;
    QVariantAnimation *m_selectionAnimation;
};

}  // namespace kestrin::frame
