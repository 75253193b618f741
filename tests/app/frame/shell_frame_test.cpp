// The signed-in frame as the started application shows it: sections, layout, badge, counters and
// the desktop channel glue.
#include "frame_test_support.h"
#include "fakes/wait_for_task.h"

#include "app/ui/controls/page_header_bar.h"
#include "app/frame/shell/int_notifier.h"
#include "app/frame/shell/shell_content_area.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/sidebar/sidebar_account_footer.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/messaging/im_connection_service.h"
#include "support/snack_recorder.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace kestrin::frame::shell_testing {
namespace {

// A chat message from u2 as the messaging service publishes it.
messaging::WuKongImMessage receivedMessage(const QString &text, const QString &channelId, int channelType, qint64 seq)
{
    // The fields set here are the ones the tests vary or read; the rest keep the defaults of
    // WuKongImMessage. That includes mine, which the notification test later sets by hand to turn
    // the same message into one of the user's own.
    messaging::WuKongImMessage message;
    message.text = text;
    message.fromUid = QStringLiteral("u2");
    message.channelId = channelId;
    message.channelType = channelType;
    message.contentType = 1;
    message.messageSeq = seq;
    return message;
}

// GoogleTest builds a new fixture object for each test, so no frame, fake host or backend is
// carried from one test to the next. The fixture starts nothing by itself: a test picks its
// bootstrap data and window size first, then waits for the shell before touching it.
class ShellFrameTest : public ::testing::Test {
protected:
    // The default width of 1280 is above the 1080 pixel breakpoint, so tests that pass no size run
    // in the wide layout. A failed assertion here leaves this helper, not the test that called it.
    void startEnterprise(QSize size = QSize(1280, 800))
    {
        app.startSignedIn(enterpriseBootstrap(), size);
        ASSERT_TRUE(app.waitForShell());
    }

    // Looks the entry up by its object name, built from the section key, and gives null when the
    // sidebar has no such entry. The personal space test relies on that null to show that finance
    // is gone.
    SidebarNavItem *entry(const QString &section) const
    {
        return app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-") + section);
    }

    // Sends a real mouse click to the entry instead of calling the shell, so a test covers the way
    // from the sidebar to the page stack. An unknown section fails with its key in the message.
    void click(const QString &section)
    {
        SidebarNavItem *item = entry(section);
        ASSERT_NE(item, nullptr) << section.toStdString();
        QTest::mouseClick(item, Qt::LeftButton);
    }

    // Tells which page is on top by its object name, such as "desktop-section-page-finance".
    // Sub-pages answer with names of their own, ending in payroll or chronicle, so this also tells
    // a section from a page opened over it. An empty stack gives an empty string.
    QString currentPageKey() const
    {
        QWidget *page = app.shell()->pageStack()->currentWidget();
        return page ? page->objectName() : QString();
    }

    // As a member it outlives the locals of the test body, so signal spies and snack recorders are
    // gone before the application is torn down.
    RunningApp app;
};

// Walks through the sections once, then goes back to two of them to prove that the stack shows the
// same widgets again and not rebuilt ones.
TEST_F(ShellFrameTest, EnterpriseUserGetsSixSectionsAndEveryPageStaysAlive)
{
    startEnterprise();
    AppShell *shell = app.shell();
    // The two lists run in parallel: labels[i] is the text of sections[i]. The header check
    // further down looks a label up through the index of its section, so a new section must be
    // added to both at the same position.
    const QStringList sections{"workbench", "message", "business", "approval", "finance", "mine"};
    const QStringList labels{"工作台", "消息", "业务", "审批", "财务", "我的"};
    for (int i = 0; i < sections.size(); ++i) {
        SidebarNavItem *item = entry(sections[i]);
        ASSERT_NE(item, nullptr) << sections[i].toStdString();
        EXPECT_EQ(item->labelWidget()->text(), labels[i]);
    }
    EXPECT_EQ(currentPageKey(), "desktop-section-page-workbench");
    EXPECT_TRUE(entry("workbench")->isSelected());

    // A QPointer becomes null when its widget is deleted. A plain pointer could not tell a kept
    // page from a new one that happens to get the same address.
    QPointer<QWidget> workbench = shell->sectionPage(ui::AppShellTab::workbench);
    // Every page but the message page (it counts the unread messages) is built when first shown, then kept.
    for (const ui::AppShellTab later : {ui::AppShellTab::business, ui::AppShellTab::approval, ui::AppShellTab::finance,
                                        ui::AppShellTab::mine})
        EXPECT_EQ(shell->sectionPage(later), nullptr) << int(later);
    EXPECT_NE(shell->sectionPage(ui::AppShellTab::message), nullptr);
    // The first click lands on the workbench, which is already current, so the loop also covers
    // choosing the shown section again with no sub-page open.
    for (const QString &section : sections) {
        click(section);
        EXPECT_EQ(currentPageKey(), "desktop-section-page-" + section);
        EXPECT_TRUE(entry(section)->isSelected());
        // The page shows its section's name; the workbench, message and mine sections show their own pages.
        QWidget *page = shell->pageStack()->currentWidget();
        // The sections with a page of their own are checked by a known child and leave through
        // continue. With mine, workbench, approval and message handled that way, business and
        // finance are the two that reach the header check below.
        if (section == "mine") {
            EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-me-page")), nullptr);
            continue;
        }
        if (section == "workbench") {
            EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-home-workbench")), nullptr);
            continue;
        }
        if (section == "approval") {
            EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-approval-page")), nullptr);
            continue;
        }
        if (section == "message") {
            EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-message-category-rail")), nullptr);
            continue;
        }
        auto *header = page->findChild<ui::PageHeaderBar *>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->titleLabel()->text(), labels[sections.indexOf(section)]);
    }
    // The loop above has visited finance, so its page exists by now; before the loop the same call
    // gave null.
    QPointer<QWidget> finance = shell->sectionPage(ui::AppShellTab::finance);
    click("workbench");
    ASSERT_FALSE(workbench.isNull());
    EXPECT_EQ(shell->pageStack()->currentWidget(), workbench.data());
    click("finance");
    EXPECT_FALSE(finance.isNull());
    EXPECT_EQ(shell->pageStack()->currentWidget(), finance.data());
    click("workbench");
    // Six sections make six widgets. The extra visits to workbench and finance must not have added
    // a seventh.
    EXPECT_EQ(shell->pageStack()->count(), 6);
}

// Finance is chosen first because the personal space does not offer it. That forces the shell to
// show something other than the section the user picked, and lets the test see whether the pick is
// remembered.
TEST_F(ShellFrameTest, PersonalSpaceShowsThreeSectionsAndFallsBackToWorkbench)
{
    startEnterprise();
    AppShell *shell = app.shell();
    click("finance");
    ASSERT_EQ(currentPageKey(), "desktop-section-page-finance");

    // The answer has to be in place before switchSpace sends its request. The data describes the
    // space being switched to, which is how the store learns the new identity.
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    kestrin::fakes::waitForTask(shell->store().switchSpace(QStringLiteral("200")));

    EXPECT_EQ(shell->shownSections(),
              (QList<ui::AppShellTab>{ui::AppShellTab::workbench, ui::AppShellTab::message, ui::AppShellTab::mine}));
    // findChildren would also return hidden entries, so a count of three means that the entries of
    // the other sections are removed and not just invisible.
    EXPECT_EQ(shell->sidebar()->findChildren<SidebarNavItem *>().size(), 3);
    EXPECT_EQ(entry("finance"), nullptr);
    EXPECT_EQ(currentPageKey(), "desktop-section-page-workbench");
    EXPECT_TRUE(entry("workbench")->isSelected());
    // The chosen section and the displayed one differ here on purpose: finance stays chosen while
    // the workbench stands in for it. Overwriting the choice during the fallback would break the
    // return to finance checked below.
    EXPECT_EQ(shell->currentSection(), ui::AppShellTab::finance);
    EXPECT_EQ(shell->currentSpaceName(), "个人空间");
    EXPECT_EQ(shell->sidebar()->footer()->spaceName(), "个人空间");

    // Back in the enterprise space without choosing another section: finance again.
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), enterpriseBootstrap());
    // No entry is clicked between the two switches, so finance can come back only from the choice
    // the shell kept.
    kestrin::fakes::waitForTask(shell->store().switchSpace(QStringLiteral("100")));
    EXPECT_EQ(currentPageKey(), "desktop-section-page-finance");
    EXPECT_EQ(shell->sidebar()->footer()->spaceName(), "星河科技");
}

TEST_F(ShellFrameTest, SpaceSwitchTellsPagesTheNewSessionKey)
{
    startEnterprise();
    AppShell *shell = app.shell();
    // Attached after the start, so the signals of the first sign-in are not counted and the single
    // expected one belongs to the switch.
    QSignalSpy keys(shell, &AppShell::sessionScopeKeyChanged);
    const QString before = shell->sessionScopeKey();
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    kestrin::fakes::waitForTask(shell->store().switchSpace(QStringLiteral("200")));
    // An assertion and not an expectation, because the next line reads the first recorded signal
    // and an empty spy has none.
    ASSERT_EQ(keys.size(), 1);
    EXPECT_NE(keys.at(0).at(0).toString(), before);
    EXPECT_EQ(app.shell(), shell);  // the frame stays
}

// The cases 1080 and 1079 lie one pixel apart on the two sides of the breakpoint, which pins the
// comparison as "at least 1080". The third case is an ordinary wide window.
TEST_F(ShellFrameTest, WideFromTenEightyPixels)
{
    struct Case {
        int width;
        bool wide;
        int padding;
        int sidebarWidth;
    };
    for (const Case &c : {Case{1080, true, 18, 232}, Case{1079, false, 12, 82}, Case{1280, true, 18, 232}}) {
        // Each width gets an application started at that size, so the layout checked is the one
        // chosen at start and not the result of a resize. The fixture's own app stays unstarted in
        // this test.
        RunningApp run;
        run.startSignedIn(enterpriseBootstrap(), QSize(c.width, 800));
        ASSERT_TRUE(run.waitForShell());
        AppShell *shell = run.shell();
        // The expectations below mean something only if the frame really got the requested width,
        // so a different one ends the test here.
        ASSERT_EQ(shell->width(), c.width);
        EXPECT_EQ(shell->isWide(), c.wide) << c.width;
        EXPECT_EQ(shell->sidebar()->isExpanded(), c.wide);
        // The width is waited for, while isExpanded is checked at once: the state changes first
        // and the width may follow it.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return shell->sidebar()->width() == c.sidebarWidth; }, 2000)) << c.width;
        ShellContentArea *content = shell->contentArea();
        // The panel is the content area less the padding on its four sides. For a content area w
        // pixels wide that makes w - 36 in the wide layout and w - 24 in the narrow one. These
        // windows are too small for the width cap to matter.
        EXPECT_EQ(content->panel()->geometry(), content->rect().adjusted(c.padding, c.padding, -c.padding, -c.padding))
            << c.width;
        // Collapsed entries keep their label as a tooltip only.
        SidebarNavItem *message = run.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-message"));
        EXPECT_EQ(message->labelWidget()->isVisible(), c.wide);
        EXPECT_EQ(message->toolTip(), c.wide ? QString() : QStringLiteral("消息"));
    }
}

// Covers the resize of a running frame, where the previous test covers the layout picked at start.
TEST_F(ShellFrameTest, CrossingTheBreakpointAnimatesTheSidebarWidth)
{
    startEnterprise(QSize(1280, 800));
    DesktopSidebar *sidebar = app.shell()->sidebar();
    // The sidebar must have come to rest at its wide width first. Otherwise an animation left over
    // from the start could be taken for the one caused by the resize.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return sidebar->width() == 232; }, 2000));
    QPropertyAnimation *animation = sidebar->findChild<QPropertyAnimation *>();
    ASSERT_NE(animation, nullptr);
    // The connection outlives this test's frame (the sidebar stops its animation when it goes).
    auto animated = std::make_shared<bool>(false);
    // The flag is latched: once Running has been seen, the later change to Stopped does not clear
    // it. It is shared and captured by value because the signal can still fire after the locals of
    // this test are gone.
    QObject::connect(animation, &QPropertyAnimation::stateChanged, sidebar,
                     [animated](QAbstractAnimation::State state) { *animated = *animated || state == QAbstractAnimation::Running; });
    // Started before the resize, so the elapsed time covers the whole way from 232 to 82 pixels.
    QElapsedTimer clock;
    clock.start();
    app.engine->view()->resize(1000, 800);
    // The expanded state flips as soon as the resize is handled; only the width takes time. Code
    // that reads isExpanded therefore sees the target state during the animation.
    EXPECT_FALSE(sidebar->isExpanded());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return sidebar->width() == 82; }, 2000));
    // The width was animated over about 180 ms, not set at once. (On a busy machine the animation's
    // first frame may already be its last, so the values in between are not checked.)
    EXPECT_TRUE(*animated);
    // Both limits sit below the 180 ms aimed at: 150 for the configured duration and 180 / 2 = 90
    // for the time measured. They rule out a jump without tying the test to exact timing.
    EXPECT_GE(animation->duration(), 150);
    EXPECT_GE(clock.elapsed(), 180 / 2);
}

// The window is 1900 wide so that the content area is still wider than the 1440 cap once the
// sidebar has taken its share.
TEST_F(ShellFrameTest, ContentPanelIsCappedAndCentred)
{
    startEnterprise(QSize(1900, 900));
    ShellContentArea *content = app.shell()->contentArea();
    const QRect panel = content->panel()->geometry();
    // The cap includes the padding: 1440 less 18 on both sides leaves a panel of 1404 pixels.
    EXPECT_EQ(panel.width(), 1440 - 2 * 18);
    // Taking the padding off the panel's left edge gives the start of the capped column, which
    // must have equal room on both sides. In a content area 1668 wide the column starts at (1668 -
    // 1440) / 2 = 114 and the panel at 132.
    EXPECT_EQ(panel.left() - 18, (content->width() - 1440) / 2);
}

TEST_F(ShellFrameTest, UnreadBadgeTextsAndTheHostCount)
{
    startEnterprise();
    AppShell *shell = app.shell();
    // The first count is sent to the host after the start. Waiting for it makes sure the host's
    // list is not empty when back() is called below, and that a late first report does not follow
    // the values set here.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("setUnreadCount") >= 1; }, 2000));
    SidebarNavItem *message = entry("message");
    QLabel *badge = message->badgeWidget();
    ASSERT_EQ(badge->objectName(), "desktop-sidebar-badge");
    EXPECT_FALSE(badge->isVisible());

    struct Case {
        int count;
        QString text;
    };
    // 99 is the last number shown as it is and 100 the first shown as "99+". Zero comes last, so
    // that the badge has to disappear after having been visible and not just stay hidden.
    for (const Case &c : {Case{1, "1"}, Case{99, "99"}, Case{100, "99+"}, Case{2500, "99+"}, Case{0, ""}}) {
        shell->unreadCount()->setValue(c.count);
        EXPECT_EQ(badge->isVisible(), !c.text.isEmpty()) << c.count;
        if (!c.text.isEmpty())
            EXPECT_EQ(badge->text(), c.text);
        // The host receives the plain number: for 2500 the badge reads "99+" but the host must be
        // told 2500. The report arrives later than the badge text, so it is waited for.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->unreadCounts().back() == c.count; }, 2000)) << c.count;
    }
    // The loop above ended with zero, so a count is needed again to show that a nonzero value
    // lights the message entry's badge and no other.
    shell->unreadCount()->setValue(7);
    for (SidebarNavItem *item : shell->sidebar()->findChildren<SidebarNavItem *>()) {
        if (item != message)
            EXPECT_FALSE(item->badgeWidget()->isVisible()) << item->objectName().toStdString();
    }
}

// The counter goes up when the user comes to business from another section, not on every click.
// The clicks give business 1, business again still 1, approval no change, business 2, and the spy
// confirms there were two changes and no silent extra.
TEST_F(ShellFrameTest, BusinessRefreshCounterRisesOnlyWhenEnteringBusiness)
{
    startEnterprise();
    IntNotifier *counter = app.shell()->businessRefreshCounter();
    QSignalSpy raised(counter, &IntNotifier::valueChanged);
    click("business");
    EXPECT_EQ(counter->value(), 1);
    click("business");
    EXPECT_EQ(counter->value(), 1);
    click("approval");
    click("business");
    EXPECT_EQ(counter->value(), 2);
    EXPECT_EQ(raised.size(), 2);
}

// The payroll page lies over the mine section, so mine remains the chosen section while it is
// open. Clicking the entry that is already selected is therefore what closes it.
TEST_F(ShellFrameTest, ChoosingTheSectionAgainClosesItsSubPage)
{
    startEnterprise();
    AppShell *shell = app.shell();
    click("mine");
    // Held to prove that opening and closing a sub-page does not cost a section page that was
    // built earlier.
    QPointer<QWidget> workbench = shell->sectionPage(ui::AppShellTab::workbench);
    shell->openMyPayroll();
    EXPECT_EQ(currentPageKey(), "desktop-section-page-payroll");
    // The chronicle belongs to a personal space only.
    shell->openChronicle();
    EXPECT_FALSE(shell->chronicleOpen());
    click("mine");
    EXPECT_FALSE(shell->payrollOpen());
    EXPECT_EQ(currentPageKey(), "desktop-section-page-mine");
    EXPECT_FALSE(workbench.isNull());

    // The payroll page's own back action does the same.
    shell->openMyPayroll();
    // The button is looked up inside the page currently shown, so the test also fails if the
    // second openMyPayroll did not bring the payroll page back after it was closed once.
    QTest::mouseClick(shell->pageStack()->currentWidget()->findChild<QPushButton *>("desktop-payroll-back"),
                      Qt::LeftButton);
    EVENTUALLY_EQ(currentPageKey(), QStringLiteral("desktop-section-page-mine"), 5000);
}

// Calls closeOpenSubpage directly and makes no switch itself. What it fixes is the state a switch
// would start from: the chronicle closed and the workbench shown in its place.
TEST_F(ShellFrameTest, ClosingTheOpenSubPageBeforeASpaceSwitch)
{
    app.startSignedIn(personalBootstrap());
    ASSERT_TRUE(app.waitForShell());
    AppShell *shell = app.shell();
    shell->openChronicle();
    ASSERT_EQ(currentPageKey(), "desktop-section-page-chronicle");
    shell->closeOpenSubpage();
    EXPECT_FALSE(shell->chronicleOpen());
    EXPECT_EQ(currentPageKey(), "desktop-section-page-workbench");
}

// Counterpart of the payroll test: here payroll is the page refused, and the chronicle belongs to
// the workbench section.
TEST_F(ShellFrameTest, ChronicleReplacesTheWorkbenchInAPersonalSpace)
{
    app.startSignedIn(personalBootstrap());
    ASSERT_TRUE(app.waitForShell());
    AppShell *shell = app.shell();
    click("mine");
    shell->openMyPayroll();  // enterprise only
    EXPECT_FALSE(shell->payrollOpen());
    // Called while mine is selected, so opening the chronicle also has to move the chosen section
    // to the workbench. The sidebar then marks workbench, and clicking that entry closes the
    // chronicle like any other sub-page.
    shell->openChronicle();
    EXPECT_EQ(shell->currentSection(), ui::AppShellTab::workbench);
    EXPECT_EQ(currentPageKey(), "desktop-section-page-chronicle");
    EXPECT_TRUE(entry("workbench")->isSelected());
    click("workbench");
    EXPECT_EQ(currentPageKey(), "desktop-section-page-workbench");
}

// Follows a message through the channel both ways: the messaging service publishes it, the host is
// asked for a notice, and the host's click comes back and changes the section.
TEST_F(ShellFrameTest, ClickedNotificationOpensTheMessageSection)
{
    startEnterprise();
    AppShell *shell = app.shell();
    // A visible shell does not yet mean that the desktop integration is ready, so the message is
    // published only once it says it is.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return desktop::DesktopIntegration::instance().isInitialized(); }, 2000));
    click("approval");

    // A message arrives: the host shows a notice for it.
    messaging::WuKongImEvent event;
    event.kind = messaging::WuKongImEventKind::received;
    // The text is two blanks, which counts as no text, so the notice must fall back to the general
    // sentence expected below instead of showing an empty body.
    event.message = receivedMessage(QStringLiteral("  "), QStringLiteral("c-42"), 1, 9);
    messaging::ImConnectionService::instance().publishEvent(event);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("showNotification") == 1; }, 2000));
    // Refers to the newest call the host recorded. It has to be read before anything else makes
    // the application call the host again.
    const auto &shown = app.host->calls.back().arguments;
    EXPECT_EQ(textOf(shown, "title"), "Kestrin新消息");
    EXPECT_EQ(textOf(shown, "body"), "你收到了一条新消息");

    // A message the user sent from elsewhere raises no notice.
    event.message->mine = true;
    messaging::ImConnectionService::instance().publishEvent(event);

    // The host's click carries no arguments, so the channel found in the request below must be the
    // one the application remembered from the notice.
    app.host->callApp("notificationClicked");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return shell->currentSection() == ui::AppShellTab::message; }, 2000));
    EXPECT_EQ(currentPageKey(), "desktop-section-page-message");
    // Opening the section does not use the request up: it is still pending and names the
    // conversation, channel c-42 of type 1.
    const auto request = desktop::DesktopIntegration::instance().pendingNotificationTap();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->channelId, "c-42");
    EXPECT_EQ(request->channelType, 1);
    // Checked last, after the click has made its way through the event loop, so a notice for the
    // user's own message would have had time to show up.
    EXPECT_EQ(app.host->count("showNotification"), 1);
}

// Two ways in which a click could leak into another session: it was taken but not yet acted on
// when the session ended, or it arrived when nobody was signed in.
TEST_F(ShellFrameTest, NotificationOfAnEndedSessionOpensNothingInTheNext)
{
    startEnterprise();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return desktop::DesktopIntegration::instance().isInitialized(); }, 2000));
    // Publishes a fresh message each time. The test needs one notice in each of its first two
    // sessions.
    auto receive = [] {
        messaging::WuKongImEvent event;
        event.kind = messaging::WuKongImEventKind::received;
        event.message = receivedMessage(QStringLiteral("你好"), QStringLiteral("c-7"), 2, 1);
        messaging::ImConnectionService::instance().publishEvent(event);
    };
    backend::SessionStore &store = app.root()->sessionStore();

    // Clicked, then signed out before the frame acted on it: the request goes with the session.
    receive();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("showNotification") == 1; }, 2000));
    app.host->callApp("notificationClicked");
    // Waits until the click has become a pending request, so that clearing the session really has
    // something to drop.
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return desktop::DesktopIntegration::instance().pendingNotificationTap().has_value(); }, 2000));
    store.clearSession();
    // The frame goes away some time after clearSession returns. The request is checked after that,
    // when the sign-out has run its course.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.shell() == nullptr; }, 2000));
    EXPECT_FALSE(desktop::DesktopIntegration::instance().pendingNotificationTap().has_value());

    // A notice shown in the ended session and clicked after sign-out leads nowhere.
    store.applyLoginResult(enterpriseBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    ASSERT_TRUE(app.waitForShell());
    receive();
    // The host's call count runs across sessions, so the second session's notice makes it 2.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("showNotification") == 2; }, 2000));
    store.clearSession();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.shell() == nullptr; }, 2000));
    app.host->callApp("notificationClicked");
    // That nothing happens cannot be waited for as a condition, so the test lets time pass and
    // then looks. The pause must stay long enough for a wrongly accepted click to show itself.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_FALSE(desktop::DesktopIntegration::instance().pendingNotificationTap().has_value());

    // A third session, signed in under another name, must begin on the workbench, untouched by the
    // click made while signed out.
    store.applyLoginResult(enterpriseBootstrap(), QStringLiteral("lisi"), app.backend.baseUrl());
    ASSERT_TRUE(app.waitForShell());
    // The section is looked at twice with a pause between: a late jump to the message section
    // would pass the first look and fail the second.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (app.shell()->currentSection()) == (ui::AppShellTab::workbench); }));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(app.shell()->currentSection(), ui::AppShellTab::workbench);
    EXPECT_EQ(currentPageKey(), "desktop-section-page-workbench");
}

// Three presses arrive while the first capture is unanswered. The shell may ask the host once and
// must ignore the other two until the answer comes.
TEST_F(ShellFrameTest, OneCaptureForRapidHotkeyPresses)
{
    startEnterprise();
    kestrin::testing::SnackRecorder snacks{app.engine->view()->window()};
    AppShell *shell = app.shell();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("configureScreenCaptureHotkey") == 1; }, 2000));
    // Holding on to the result without answering keeps the capture open for as long as the test
    // wants. The handler refers to this local, so it is taken out again before the second capture
    // is started.
    std::unique_ptr<channel::MethodResult> pendingCapture;
    app.host->answers["beginScreenCapture"] = [&](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        pendingCapture = std::move(r);  // the overlay stays open
    };
    for (int i = 0; i < 3; ++i)
        app.host->callApp("screenCaptureHotkeyPressed");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pendingCapture != nullptr; }, 2000));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (app.host->count("beginScreenCapture")) == (1); }));
    // The count has already reached 1; the pause gives the second and third press the chance to
    // raise it wrongly.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(app.host->count("beginScreenCapture"), 1);
    EXPECT_TRUE(shell->captureBusy());

    // Answering the held call ends the capture. The image bytes then go to the clipboard and the
    // busy flag falls.
    pendingCapture->success(EncodableValue(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !shell->captureBusy(); }, 2000));
    // Read without waiting: the clipboard write has to be requested before the shell stops being
    // busy.
    EXPECT_EQ(app.host->count("writeClipboardPng"), 1);
    EXPECT_TRUE(snacks.takeShown("截图已复制到剪贴板，打开会话后可直接粘贴")) << snacks.shownList().toStdString();

    // The next press works again.
    app.host->answers.erase("beginScreenCapture");
    app.host->callApp("screenCaptureHotkeyPressed");
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("beginScreenCapture") == 2; }, 2000));
}

// The host refuses at once here. The user sees a general sentence and not the host's code or text,
// and the busy flag must be down again, or the hotkey would stay dead after one failure.
TEST_F(ShellFrameTest, HostErrorOnCaptureTellsTheUser)
{
    startEnterprise();
    kestrin::testing::SnackRecorder snacks{app.engine->view()->window()};
    app.host->answers["beginScreenCapture"] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        r->error("CAPTURE_BUSY", "capture already running");
    };
    app.host->callApp("screenCaptureHotkeyPressed");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown("无法启动截图，请稍后重试"); }, 2000)) << snacks.shownList().toStdString();
    EXPECT_FALSE(app.shell()->captureBusy());
}

// Goes through sign-out from the menu to the login page, then checks what must be undone on the
// host and in storage, and finally that nothing carries over into the next sign-in.
TEST_F(ShellFrameTest, SignOutReleasesTheFrameAndResetsTheHost)
{
    startEnterprise();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("configureScreenCaptureHotkey") == 1; }, 2000));
    // A nonzero count is reported first, so that the zero expected after sign-out is a real reset
    // and not the value from the start.
    app.shell()->unreadCount()->setValue(5);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.host->unreadCounts().back() == 5; }, 2000));
    app.backend.envelope("DELETE", QStringLiteral("/auth/logout"), nullptr);

    QMenu *menu = app.shell()->sidebar()->footer()->accountMenu();
    // The menu's order is fixed: switching the space is action 0 and signing out action 1. Other
    // tests trigger action 0 by its index too, so a new entry in front would break them.
    QAction *logout = menu->actions().at(1);
    ASSERT_EQ(logout->text(), "退出登录");
    EXPECT_EQ(menu->actions().at(0)->text(), "切换空间");
    // Escape on the confirmation keeps the user signed in; "退出" signs out.
    logout->trigger();
    QDialog *confirm = waitForTopLevel<QDialog>(QStringLiteral("desktop-logout-dialog"));
    ASSERT_NE(confirm, nullptr);
    // Cancelling must have no effect at all: the shell is still there and no request has gone to
    // the logout path.
    QTest::keyClick(confirm, Qt::Key_Escape);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_NE(app.shell(), nullptr);
    EXPECT_TRUE(app.backend.requestsTo(QStringLiteral("/auth/logout")).isEmpty());
    logout->trigger();
    // Looked up again, since the second trigger opens the confirmation anew and the earlier
    // pointer may no longer be valid.
    confirm = waitForTopLevel<QDialog>(QStringLiteral("desktop-logout-dialog"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("desktop-logout-confirm")), Qt::LeftButton);

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.find(QStringLiteral("desktop-login-page")) != nullptr; }, 5000));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.shell() == nullptr; }, 2000));
    // The host is reset from the application's side over the channel, so these calls may come
    // after the frame has gone and are waited for.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return app.host->count("disableScreenCaptureHotkey") == 1; }, 2000));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return app.host->unreadCounts().back() == 0; }, 2000));
    // The saved session must be gone from storage as well, or the next start could sign the user
    // in again.
    EXPECT_FALSE(app.storage->values.contains(QString::fromLatin1(backend::kSavedSessionKey)));

    // Hotkey presses while nobody is signed in are not replayed by the next frame.
    app.host->callApp("screenCaptureHotkeyPressed");
    kestrin::testing::waitToRuleOut(50);
    app.root()->sessionStore().applyLoginResult(enterpriseBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    ASSERT_TRUE(app.waitForShell());
    kestrin::testing::waitToRuleOut(50);
    // The count covers the whole test, so zero means that the press was neither acted on while
    // signed out nor kept for the new frame.
    EXPECT_EQ(app.host->count("beginScreenCapture"), 0);
}

// At 1000 pixels the frame is below the breakpoint. The footer then replaces the account menu with
// two icon buttons, and their tooltips carry the texts the menu entries have.
TEST_F(ShellFrameTest, CollapsedFooterOffersSwitchAndLogoutButtons)
{
    startEnterprise(QSize(1000, 800));
    SidebarAccountFooter *footer = app.shell()->sidebar()->footer();
    EXPECT_FALSE(footer->isExpanded());
    auto *logout = app.find<QToolButton>(QStringLiteral("desktop-sidebar-logout"));
    auto *switchSpace = app.find<QToolButton>(QStringLiteral("desktop-sidebar-switch-space"));
    ASSERT_NE(logout, nullptr);
    ASSERT_NE(switchSpace, nullptr);
    EXPECT_TRUE(logout->isVisible());
    EXPECT_EQ(logout->toolTip(), "退出登录");
    EXPECT_EQ(switchSpace->toolTip(), "切换空间");
    // The menu button still exists in the collapsed footer and is merely hidden, which is why it
    // can be found and asked.
    EXPECT_FALSE(app.find<QToolButton>(QStringLiteral("desktop-sidebar-account-menu"))->isVisible());
    app.backend.envelope("DELETE", QStringLiteral("/auth/logout"), nullptr);
    // The button leads to the same confirmation as the menu entry, so sign-out from the collapsed
    // sidebar is not immediate either.
    QTest::mouseClick(logout, Qt::LeftButton);
    QDialog *confirm = waitForTopLevel<QDialog>(QStringLiteral("desktop-logout-dialog"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("desktop-logout-confirm")), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return app.shell() == nullptr; }, 5000));
}

// "切换空间" in the sidebar and on the mine page runs the picker over the frame; choosing another
// space closes the open payroll page and the frame stays with the new space's sections.
TEST_F(ShellFrameTest, SwitchSpaceFromTheSidebarAndTheMinePage)
{
    startEnterprise();
    AppShell *shell = app.shell();
    // Prepared before the first picker opens, so the missing request below comes from the choice
    // of the current space and not from an unprepared answer.
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());

    // Choosing the current space from the sidebar menu changes nothing.
    shell->sidebar()->footer()->accountMenu()->actions().at(0)->trigger();
    QWidget *picker = waitForTopLevel(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("desktop-space-option-100")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !picker->isVisible(); }, 2000));
    kestrin::testing::waitToRuleOut(50);
    // Space 100 is the one the user is in. Picking it closes the picker without asking the backend
    // for a switch.
    EXPECT_TRUE(app.backend.requestsTo(QStringLiteral("/userCenter/organization/switch")).isEmpty());

    // Mine is offered in both kinds of space. After the switch the shell can therefore stay on it,
    // and closing payroll uncovers the mine page instead of falling back to the workbench.
    click("mine");
    shell->openMyPayroll();
    ASSERT_TRUE(shell->payrollOpen());
    shell->sidebar()->footer()->accountMenu()->actions().at(0)->trigger();
    picker = waitForTopLevel(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("desktop-space-option-200")), Qt::LeftButton);
    // The section count dropping from six to three marks the switch as done, so the checks below
    // can read the state directly.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return shell->shownSections().size() == 3; }, 5000));
    EXPECT_EQ(app.shell(), shell);
    EXPECT_FALSE(shell->payrollOpen());
    EXPECT_EQ(app.backend.requestsTo(QStringLiteral("/userCenter/organization/switch")).size(), 1);
    EXPECT_EQ(shell->sidebar()->footer()->spaceName(), "个人空间");
    EXPECT_EQ(currentPageKey(), "desktop-section-page-mine");

    // The mine page's own button opens the picker too; cancelling keeps the space.
    QTest::mouseClick(app.find<QPushButton>(QStringLiteral("desktop-me-switch-space")), Qt::LeftButton);
    picker = waitForTopLevel(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(picker, nullptr);
    // The child with the "-current" ending marks the space the user is in. After the switch it
    // must sit on space 200.
    EXPECT_NE(picker->findChild<QWidget *>(QStringLiteral("desktop-space-option-200-current")), nullptr);
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("desktop-space-picker-cancel")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !picker->isVisible(); }, 2000));
    // Still the one request from the real switch, so cancelling sent none.
    EXPECT_EQ(app.backend.requestsTo(QStringLiteral("/userCenter/organization/switch")).size(), 1);
}

// The slot is part of the frame from the start, so its height has to follow its content: 0 with a
// hidden banner, 44 with the label below, and 0 again once that label is hidden.
TEST_F(ShellFrameTest, UpdateBannerSlotTakesNoSpaceUntilFilled)
{
    startEnterprise();
    AppShell *shell = app.shell();
    QWidget *slot = app.find(QStringLiteral("desktop-update-banner-slot"));
    ASSERT_EQ(slot, shell->updateBannerSlot());
    // The frame's own banner sits in the slot and stays hidden while nothing is known of a release.
    QWidget *updateBanner = slot->findChild<QWidget *>(QStringLiteral("desktop-update-banner"));
    ASSERT_NE(updateBanner, nullptr);
    EXPECT_FALSE(updateBanner->isVisible());
    EXPECT_EQ(slot->height(), 0);
    auto *banner = new QLabel(QStringLiteral("发现新版本 v1.0.1"));
    banner->setFixedHeight(44);
    shell->setUpdateBanner(banner);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return slot->height() == 44; }, 2000));
    // Hiding the banner is enough to give the space back; it need not be taken out of the slot.
    banner->hide();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return slot->height() == 0; }, 2000));
}

}  // namespace
}  // namespace kestrin::frame::shell_testing

namespace kestrin::frame::shell_testing {
namespace {

// Runs the same dialog twice, once for each way of closing it, and checks that the awaiting
// coroutine resumes and that the panel is deleted in both.
TEST_F(ShellFrameTest, PanelDialogClosesByEscapeOrAClickOutside)
{
    startEnterprise();
    for (bool byEscape : {true, false}) {
        // The panel is created here without a parent and never deleted by the test. The QPointer
        // shows that the dialog takes it over and destroys it.
        QPointer<QLabel> panel = new QLabel(QStringLiteral("消息通知设置"));
        bool done = false;
        // The coroutine gets what it needs as parameters, which are copied into its own frame.
        // Captures would live in the lambda object instead and have to outlast the suspension.
        auto run = [](AppShell *shell, QWidget *content, bool *flag) -> QCoro::Task<> {
            co_await shell->showFramePanelDialog(content);
            *flag = true;
        };
        // A QCoro task starts running when it is called and returns at its first suspension, so
        // the test goes on while the dialog is open.
        auto task = run(app.shell(), panel, &done);
        QWidget *dialog = nullptr;
        ASSERT_TRUE(kestrin::testing::waitFor(
            [&] {
                // The visibility check matters in the second round, when a closed dialog of the
                // same name from the first could still be among the top-level widgets.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == "desktop-frame-panel-dialog" && w->isVisible())
                        dialog = w;
                return dialog != nullptr;
            },
            2000));
        EXPECT_LE(dialog->width(), 620);
        EXPECT_LE(dialog->height(), 620);
        // A widget's window() is its top-level ancestor, so this proves that the panel was placed
        // inside the dialog and is not a window of its own.
        EXPECT_EQ(panel->window(), dialog);
        // The outside click goes to the application's main window, three pixels from its corner,
        // and not to the dialog, as a user's click beside the panel would.
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(app.engine->view()->window()->windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return done; }, 2000)) << byEscape;
        // Waited for separately, since the panel may be deleted a little after the coroutine has
        // gone on.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return panel.isNull(); }, 2000));
    }
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
