// The mine page: profile texts, the services that fit the account, the settings entries, the
// callbacks and the two width rules.
#include "app/backend/client_version.h"
#include "app/frame/mine/me_page.h"
#include "app/frame/mine/me_profile_card.h"
#include "app/frame/mine/mine_section_page.h"
#include "app/frame/notification_settings/notification_settings_page.h"

#include "frame_test_support.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/theme/theme.h"
#include "fakes/wait_for_task.h"
#include "support/pixel_checks.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kestrin::frame::shell_testing {
namespace {

using kestrin::fakes::waitForTask;

// The base account of these tests: a standard space, the finance role, no role names and no
// permission buttons. Each test adds only the values it is about, so a changed default here shifts
// what several tests expect.
backend::SignedInUser enterpriseUser()
{
    backend::SignedInUser user;
    user.id = QStringLiteral("u1");
    user.name = QStringLiteral("张三");
    // The surrounding spaces are deliberate: the account label must read "账号：zhangsan", which
    // proves that the page trims the value.
    user.account = QStringLiteral(" zhangsan ");
    user.currentOrgId = QStringLiteral("100");
    user.spaceType = QStringLiteral("STANDARD");
    user.role = backend::UserRole::finance;
    return user;
}

// Built on the enterprise user, so it keeps the finance role and the padded account. The personal
// tests therefore also show that the space type outweighs the role.
backend::SignedInUser personalUser()
{
    backend::SignedInUser user = enterpriseUser();
    user.currentOrgId = QStringLiteral("200");
    user.spaceType = QStringLiteral("PERSONAL");
    // Given so that the missing payroll entry of a personal account cannot be put down to an empty
    // permission list.
    user.permissionButtons = {QStringLiteral("*")};
    return user;
}

QString text(const QWidget &root, const QString &key)
{
    const auto *label = root.findChild<QLabel *>(key);
    return label ? label->text() : QStringLiteral("<none>");
}

// Finds hidden widgets too, so a false result means that the entry was not built at all, not
// merely hidden.
bool has(const QWidget &root, const QString &key)
{
    return root.findChild<QWidget *>(key) != nullptr;
}

class MinePageTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every page here is built with the theme
    // already applied.
    static void SetUpTestSuite() { ui::applyTheme(*qApp); }
};

TEST_F(MinePageTest, EnterpriseUserWithoutPayrollPermission)
{
    backend::SignedInUser user = enterpriseUser();
    MePage page(user, QStringLiteral("星河科技"), {});
    page.resize(1100, 800);
    page.show();
    EXPECT_EQ(text(page, "desktop-me-title"), "我的");
    EXPECT_EQ(text(page, "desktop-me-role"), "财务经理");
    EXPECT_EQ(text(page, "desktop-me-account"), "账号：zhangsan");
    // The expected value goes through the same helper as the page's tooltip, so the test does not
    // depend on how the helper formats plain text.
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("desktop-me-space-name"))->toolTip(), ui::plainToolTip(QStringLiteral("星河科技")));
    EXPECT_FALSE(has(page, "desktop-me-entry-payroll"));
    EXPECT_FALSE(has(page, "desktop-me-entry-chronicle"));
    // With neither payroll nor the chronicle on offer, the services card must say so instead of
    // staying blank.
    EXPECT_EQ(text(page, "desktop-me-services-empty-text"), "当前账号暂无可用的个人服务");
    EXPECT_EQ(text(page, "desktop-me-entry-about-subtitle"), "Kestrin v1.0.0 (1)");
    EXPECT_EQ(text(page, "desktop-me-entry-notifications-title"), "消息通知设置");
}

TEST_F(MinePageTest, RoleLabelTable)
{
    backend::SignedInUser user = enterpriseUser();
    user.roleNames = {QStringLiteral("A"), QStringLiteral("B")};
    // Explicit role names come before the role: the user still has the finance role, yet the label
    // is the two names joined.
    EXPECT_EQ(meRoleLabel(user), "A、B");
    // Only with the list empty does the role value decide the label.
    user.roleNames.clear();
    user.role = backend::UserRole::boss;
    EXPECT_EQ(meRoleLabel(user), "企业管理者");
    user.role = backend::UserRole::employee;
    EXPECT_EQ(meRoleLabel(user), "普通员工");
    backend::SignedInUser personal = personalUser();
    // The personal space comes before both other sources: neither the name "A" nor the inherited
    // finance role may appear.
    personal.roleNames = {QStringLiteral("A")};
    EXPECT_EQ(meRoleLabel(personal), "个人账号");
}

TEST_F(MinePageTest, PersonalUserSeesTheChronicleNeverPayroll)
{
    int chronicle = 0;
    MePageActions actions;
    actions.chronicle = [&chronicle] { ++chronicle; };
    backend::SignedInUser user = personalUser();
    // An account of blanks only trims to nothing. The label must then still exist but be hidden,
    // which is why the check below asks isHidden() and not has().
    user.account = QStringLiteral("  ");
    MePage page(user, QStringLiteral("个人空间"), actions);
    page.resize(1100, 800);
    page.show();
    EXPECT_EQ(text(page, "desktop-me-role"), "个人账号");
    EXPECT_TRUE(page.findChild<QLabel *>(QStringLiteral("desktop-me-account"))->isHidden());
    EXPECT_FALSE(has(page, "desktop-me-entry-payroll"));
    auto *entry = page.findChild<QWidget *>(QStringLiteral("desktop-me-entry-chronicle"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text(page, "desktop-me-entry-chronicle-title"), "Tessel·编年史");
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_EQ(chronicle, 1);
}

TEST_F(MinePageTest, CallbacksReachTheFrame)
{
    // One counter for each action: if two controls ran the same callback, one counter would stand
    // at 2 and another at 0. The counters are declared before the page, so they outlive the
    // lambdas it holds by reference.
    int payroll = 0, settings = 0, switches = 0, logouts = 0;
    MePageActions actions;
    actions.myPayroll = [&] { ++payroll; };
    actions.notificationSettings = [&] { ++settings; };
    actions.switchSpace = [&] { ++switches; };
    actions.logout = [&] { ++logouts; };
    backend::SignedInUser user = enterpriseUser();
    // Makes the payroll entry exist; without this permission the lookup for the first click would
    // find nothing.
    user.permissionButtons = {QStringLiteral("financial:payroll:mine")};
    MePage page(user, QStringLiteral("星河科技"), actions);
    page.resize(1100, 900);
    page.show();
    QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("desktop-me-entry-payroll")), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("desktop-me-entry-notifications")), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-me-switch-space")), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-me-logout")), Qt::LeftButton);
    EXPECT_EQ(payroll, 1);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(logouts, 1);

    // The about entry has no callback among the actions: the page opens the dialog itself, as its
    // own child. Hence the search below it, repeated until the dialog is visible.
    QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("desktop-me-entry-about")), Qt::LeftButton);
    QMessageBox *about = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        about = page.findChild<QMessageBox *>(QStringLiteral("desktop-about-dialog"));
        return about && about->isVisible();
    }, 3000));
    EXPECT_EQ(about->informativeText(), "v1.0.0 (1)");
    // Closes the dialog while the page that owns it is still alive.
    about->accept();
}

TEST_F(MinePageTest, WidthRules)
{
    MePage page(enterpriseUser(), QStringLiteral("星河科技"), {});
    page.show();
    // Both rules are tested one pixel below the limit and exactly on it, so 880 for the page and
    // 720 for the card already count as wide.
    page.resize(879, 800);
    // Lets pending resize and layout events run before the arrangement is asked for.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.entryCardsSideBySide());
    page.resize(880, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.entryCardsSideBySide());

    // A card without a page: its rule depends on its own width, not on that of the page around it.
    MeProfileCard card;
    card.show();
    card.resize(719, 200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.isSideBySide());
    card.resize(720, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(card.isSideBySide());
}

TEST_F(MinePageTest, VersionTextWithAndWithoutBuildNumber)
{
    EXPECT_EQ(backend::clientVersionText(QStringLiteral("1.0.0"), QStringLiteral("1")), "1.0.0 (1)");
    // A build number of blanks counts as none, so the brackets go as well.
    EXPECT_EQ(backend::clientVersionText(QStringLiteral("1.0.0"), QStringLiteral(" ")), "1.0.0");
}

// Drawn at both widths: white cards with their border, side by side or stacked, and every icon in
// its colour where its widget sits.
TEST_F(MinePageTest, CardsAndIconsAreDrawnInTheirColours)
{
    backend::SignedInUser user = enterpriseUser();
    user.permissionButtons = {QStringLiteral("financial:payroll:mine")};
    user.roleNames = {QStringLiteral("财务主管"), QStringLiteral("出纳")};
    struct Icon {
        const char *key;
        QColor color;
        QColor tile;  // invalid: no tile of its own
    };
    const Icon icons[] = {
        {"desktop-me-signed-in-icon", QColor(0x16, 0x84, 0x5B), {}},
        {"desktop-me-space-icon", QColor(0x24, 0x54, 0x93), QColor(0xEA, 0xF2, 0xFC)},
        {"desktop-me-entry-payroll-icon", QColor(0x16, 0x84, 0x5B), QColor(0xEA, 0xF7, 0xF1)},
        {"desktop-me-entry-notifications-icon", QColor(0xD4, 0x7A, 0x10), QColor(0xFF, 0xF5, 0xE5)},
        {"desktop-me-entry-about-icon", QColor(0x5F, 0x6C, 0x7B), QColor(0xF0, 0xF2, 0xF5)},
        {"desktop-me-logout-icon", QColor(0xC8, 0x3B, 0x36), QColor(0xFF, 0xEE, 0xEE)},
    };
    // One size on each side of the page's 880 limit: 1200 puts the cards side by side, 760 stacks
    // them. A new page is built for each.
    for (const QSize size : {QSize(1200, 860), QSize(760, 1100)}) {
        SCOPED_TRACE(size.width());
        MePage page(user, QStringLiteral("星河科技有限公司"), {});
        page.resize(size);
        page.show();
        QCoreApplication::processEvents();
        const QImage shot = page.grab().toImage();
        // Gives a widget's rectangle in page coordinates, the ones used to read the grabbed image.
        // An unknown key gives an empty rectangle, which the assertions report by name.
        auto rectOf = [&page](const QString &key) {
            auto *widget = page.findChild<QWidget *>(key);
            return widget ? QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size()) : QRect();
        };

        for (const Icon &icon : icons) {
            const QRect box = rectOf(QLatin1String(icon.key));
            ASSERT_FALSE(box.isEmpty()) << icon.key;
            EXPECT_GT(test_support::pixelsNear(shot, icon.color, 16, box), 20) << icon.key;
            // The tile must fill more than a third of the box, leaving room for the icon on it. A
            // box of 36 by 36, for instance, needs more than 432 matching pixels.
            if (icon.tile.isValid())
                EXPECT_GT(test_support::pixelsNear(shot, icon.tile, 2, box), box.width() * box.height() / 3)
                    << icon.key;
        }
        // The outlined buttons carry their icons in their text colours.
        const QIcon switchIcon = page.findChild<QPushButton *>(QStringLiteral("desktop-me-switch-space"))->icon();
        // Counted in the icon's own pixmap, not in the page image, so the button's text in the
        // same colour cannot satisfy the check.
        EXPECT_GT(test_support::pixelsNear(switchIcon.pixmap(17, 17).toImage(), QColor(0x24, 0x54, 0x93), 0, {}, 255),
                  10);
        const QIcon logoutIcon = page.findChild<QPushButton *>(QStringLiteral("desktop-me-logout"))->icon();
        EXPECT_GT(test_support::pixelsNear(logoutIcon.pixmap(16, 16).toImage(), QColor(0xC8, 0x3B, 0x36), 0, {}, 255),
                  10);

        // White cards inside a 1-pixel #DDE4ED border.
        for (const char *key : {"desktop-me-profile-card", "desktop-me-services", "desktop-me-settings"}) {
            const QRect card = rectOf(QLatin1String(key));
            ASSERT_FALSE(card.isEmpty()) << key;
            // The border is sampled in the middle of the top edge, away from the corners; the
            // white fill 8 pixels in from the top left.
            EXPECT_EQ(QColor(shot.pixel(card.center().x(), card.top())), QColor(0xDD, 0xE4, 0xED)) << key;
            EXPECT_EQ(QColor(shot.pixel(card.left() + 8, card.top() + 8)), QColor(Qt::white)) << key;
        }
        const QRect services = rectOf(QStringLiteral("desktop-me-services"));
        const QRect settings = rectOf(QStringLiteral("desktop-me-settings"));
        if (size.width() >= 880) {
            EXPECT_EQ(settings.top(), services.top());
            // QRect::right() is the last column inside the rectangle, so 1 leads past it and 20 is
            // the gap. A card at 24 with width 566 has right() 589, and the next one starts at
            // 610. bottom() works the same way below.
            EXPECT_EQ(settings.left(), services.right() + 1 + 20);
        } else {
            EXPECT_EQ(settings.left(), services.left());
            EXPECT_EQ(settings.top(), services.bottom() + 1 + 20);
        }
    }
}

TEST_F(MinePageTest, SectionPageFollowsTheSessionAndOpensTheNotificationPanel)
{
    IsolatedSettings settings;
    auto store = std::make_shared<backend::SessionStore>(std::make_shared<fakes::MemorySecureStorage>());
    store->applyLoginResult(enterpriseBootstrap(), QStringLiteral("zhangsan"), QStringLiteral("http://127.0.0.1:9/harbor"));
    AppShell shell(store);
    shell.resize(1280, 800);
    shell.show();
    // Declared after the shell, so the page is destroyed before the shell it was built for.
    std::unique_ptr<QWidget> page(buildMineSectionPage(shell));
    page->resize(1000, 800);
    page->show();
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-me-space-name"))->toolTip(), ui::plainToolTip(QStringLiteral("星河科技")));
    // The same store receives another space. Nothing waits afterwards, so the page must have
    // updated by the time this call returns.
    store->applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), QStringLiteral("http://127.0.0.1:9/harbor"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-me-space-name"))->toolTip(), ui::plainToolTip(QStringLiteral("个人空间")));
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-me-entry-chronicle")), nullptr);

    // Looked up again after the change of space, since the entry may have been rebuilt.
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("desktop-me-entry-notifications")), Qt::LeftButton);
    QWidget *panel = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        // The panel is a window of its own and not a child of the page, so it is searched among
        // the application's top-level widgets.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("desktop-frame-panel-dialog") && top->isVisible())
                panel = top;
        }
        return panel != nullptr;
    }, 3000));
    EXPECT_NE(panel->findChild<NotificationSettingsPage *>(), nullptr);
    static_cast<QDialog *>(panel)->reject();
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
