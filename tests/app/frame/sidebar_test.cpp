// The sidebar on its own: each section's icon in the entry colour, names for assistive technology,
// and a collapsed sidebar worked by the keyboard alone.
#include "app/frame/shell/shell_sections.h"
#include "app/frame/shell/shell_style.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/sidebar/sidebar_account_footer.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/ui/theme/theme.h"
#include "support/pixel_checks.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kestrin::frame {
namespace {

using ui::AppShellTab;
using test_support::pixelsNear;

// The order counts: the keyboard test expects Tab to move through the entries in just this
// sequence.
const QList<AppShellTab> kSections = {AppShellTab::workbench, AppShellTab::message, AppShellTab::business,
                                      AppShellTab::approval,  AppShellTab::finance, AppShellTab::mine};

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

class SidebarTest : public ::testing::Test {
protected:
    // Applied once for the whole suite, before the first widget is built.
    static void SetUpTestSuite() { ui::applyTheme(*qApp); }

    // The sidebar beside a text field, the place tabbing starts from; "我的" is selected.
    void build(bool expanded)
    {
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        // The sidebar is created before the field, which puts it ahead in Qt's default tab order.
        // Tab from the field, the last in the chain, therefore wraps round to the first entry.
        sidebar = new DesktopSidebar(&window);
        field = new QLineEdit(&window);
        row->addWidget(sidebar);
        row->addWidget(field, 1);
        sidebar->setSections(kSections, AppShellTab::mine);
        sidebar->setExpanded(expanded, false);
        sidebar->setAccount(QStringLiteral("张三"), QString(), QStringLiteral("星河科技"));
        window.resize(700, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus takes effect only in an active window, so the key presses in the tests
        // would have no receiver without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kestrin::testing::kWaitCeilingMs));
    }

    // Sends the key to whichever widget has the focus at that moment, so a run of Tabs moves on by
    // itself. The focus is read anew on each call.
    void press(Qt::Key key)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }

    // Parent of the sidebar and the field and so their owner; the two pointers are null until
    // build has run.
    QWidget window;
    DesktopSidebar *sidebar = nullptr;
    QLineEdit *field = nullptr;
};

TEST_F(SidebarTest, EachCollapsedEntryShowsItsOwnIconAndIsNamed)
{
    build(false);
    QList<QImage> icons;
    for (AppShellTab section : kSections) {
        SidebarNavItem *item = sidebar->item(section);
        ASSERT_NE(item, nullptr);
        const QString label = sectionLabel(section);
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(accessibleName(item), label);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(item)->role(), QAccessible::Button);
        EXPECT_EQ(item->toolTip(), label);
        // The 22-pixel icon centred in the entry, in the selected or the idle colour.
        const int size = shell_style::kNavItemIconSize;
        // Half of what the icon leaves free goes on each side: in an entry 60 pixels wide, a 22
        // pixel icon starts at (60 - 22) / 2 = 19.
        const QRect iconBox((item->width() - size) / 2, (item->height() - size) / 2, size, size);
        const QImage icon = item->grab().toImage().copy(iconBox);
        const QColor color = QColor::fromRgb(section == AppShellTab::mine ? shell_style::kNavItemSelected
                                                                          : shell_style::kNavItemIdle);
        // A minimum number of pixels near the colour is asked for, not an exact picture, because
        // the smoothed edges of an icon blend into the background.
        EXPECT_GT(pixelsNear(icon, color, 16), 25);
        // Compares with the icons gathered so far. Among the idle entries, which share one colour,
        // this can only pass if the shapes differ.
        EXPECT_FALSE(icons.contains(icon)) << "same picture as another section";
        icons.append(icon);
    }
}

TEST_F(SidebarTest, CollapsedSidebarIsWorkedByTheKeyboard)
{
    build(false);
    QSignalSpy chosen(sidebar, &DesktopSidebar::sectionSelected);
    field->setFocus(Qt::OtherFocusReason);

    press(Qt::Key_Tab);
    SidebarNavItem *workbench = sidebar->item(AppShellTab::workbench);
    EXPECT_EQ(QApplication::focusWidget(), workbench);
    // The entry with the keyboard focus wears a ring in the primary colour on its rounded box.
    const QPoint ringPoint(shell_style::kNavItemPaddingXCollapsed, workbench->height() / 2);
    EXPECT_EQ(pixelsNear(workbench->grab().toImage(), QColor::fromRgb(shell_style::kNavItemFocusRing), 40,
                         QRect(ringPoint, QSize(1, 1))),
              1);

    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sidebar->item(AppShellTab::message));
    EXPECT_EQ(pixelsNear(workbench->grab().toImage(), QColor::fromRgb(shell_style::kNavItemFocusRing), 40,
                         QRect(ringPoint, QSize(1, 1))),
              0);
    // Space, Return and Enter are tried on message, business and approval in turn. Choosing an
    // entry must leave the focus on it, or the following Tab would land elsewhere.
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    press(Qt::Key_Enter);
    ASSERT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen[0][0].value<AppShellTab>(), AppShellTab::message);
    EXPECT_EQ(chosen[1][0].value<AppShellTab>(), AppShellTab::business);
    EXPECT_EQ(chosen[2][0].value<AppShellTab>(), AppShellTab::approval);

    // On past the last entry to the footer's buttons.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "desktop-sidebar-switch-space");
    QSignalSpy logout(sidebar->footer(), &SidebarAccountFooter::logoutRequested);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "desktop-sidebar-logout");
    press(Qt::Key_Space);
    EXPECT_EQ(logout.count(), 1);
}

TEST_F(SidebarTest, FooterIconButtonsShowTheirIconsAndNames)
{
    struct Case {
        bool expanded;
        const char *key;
        const char *name;
    };
    const QColor iconColor = QColor::fromRgb(ui::colors::kTextSecondary);
    for (const Case &c : {Case{true, "desktop-sidebar-account-menu", "账号菜单"},
                          Case{false, "desktop-sidebar-switch-space", "切换空间"},
                          Case{false, "desktop-sidebar-logout", "退出登录"}}) {
        SCOPED_TRACE(c.key);
        DesktopSidebar bar;
        bar.setSections(kSections, AppShellTab::mine);
        bar.setExpanded(c.expanded, false);
        // No layout surrounds this sidebar, so the test gives it the width it would take in the
        // frame.
        bar.resize(bar.targetWidth(), 760);
        bar.show();
        auto *button = bar.findChild<QToolButton *>(QLatin1String(c.key));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(accessibleName(button), QString::fromUtf8(c.name));
        EXPECT_GT(pixelsNear(button->grab().toImage(), iconColor, 16), 15);
    }
    // The account menu's entries carry their icons as well.
    build(true);
    auto *menu = sidebar->findChild<QMenu *>(QStringLiteral("desktop-sidebar-account-menu-popup"));
    ASSERT_NE(menu, nullptr);
    // Checked first, since the loop below would pass without testing anything on an empty menu.
    ASSERT_EQ(menu->actions().size(), 2);
    for (QAction *action : menu->actions())
        EXPECT_GT(pixelsNear(action->icon().pixmap(20, 20).toImage(), iconColor, 0, {}, 255), 15)
            << action->text().toStdString();
}

}  // namespace
}  // namespace kestrin::frame
