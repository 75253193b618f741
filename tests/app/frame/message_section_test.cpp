// The message section in the frame: its state's badge total reaches the sidebar and the tray, a
// space switch empties it at once and loads the new space, and narrow opens cover the whole window.
#include "frame_test_support.h"

#include "app/frame/shell/int_notifier.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/conversation_split_pane.h"
#include "app/message_centre/views/message_category_rail.h"
#include "app/message_centre/views/message_centre_page.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_http_server.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"
#include "support/accessibility.h"
#include "support/screenshots.h"

#include <QListView>
#include <QPushButton>
#include <QToolButton>

using namespace kestrin;
using namespace kestrin::frame;
using namespace kestrin::frame::shell_testing;

// The served data is changed between two sign-ins on the same running app, so the counts are seen
// first for one space and then for the next, without rebuilding the shell.
TEST(MessageSectionTest, BadgeTotalReachesTheSidebarAndTheTray)
{
    RunningApp app;
    auto data = std::make_shared<fakes::FakeCentreData>();
    fakes::routeMessageCentreSnapshot(app.backend, data, QString::fromLatin1(fakes::FakeBackend::kContextPath));
    // The unread counts are 3 and 10000. The second is large on purpose, so that the full total
    // and the shortened badge text can be told apart.
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 3, 10, 1700000000),
                                       fakes::fakeConversation(QStringLiteral("2"), 1, 10000, 20000, 1700000000)});
    data->noticeUnreadCount = 2;
    data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20}])");
    data->outgoingRequests = Json::parse(R"([{"relationId": 2, "targetUserId": 21}])");
    app.startSignedIn(enterpriseBootstrap());
    ASSERT_TRUE(app.waitForShell());

    // 3 + 10000 from the conversations plus 2 notices make 10005. The incoming and the outgoing
    // request add nothing to this total.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.shell()->unreadCount()->value() == 10005; }, 5000));
    // The host keeps a list of the counts it was given, so only the last one is compared. The
    // empty check must come first, because back() on an empty list is undefined.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !app.host->unreadCounts().empty() && app.host->unreadCounts().back() == 10005; }, 2000));
    auto *entry = app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-message"));
    ASSERT_NE(entry, nullptr);
    // Only the text is capped: the value behind it is still 10005, as checked above.
    EXPECT_EQ(entry->badgeWidget()->text(), QStringLiteral("99+"));
    // The section shows the message centre, whose rail carries the same counts.
    entry->click();
    auto *conversations = app.find<message_centre::RailDestination>(QStringLiteral("desktop-message-destination-0"));
    ASSERT_NE(conversations, nullptr);
    EXPECT_TRUE(conversations->isVisible());
    EXPECT_EQ(conversations->badgeText(), QStringLiteral("99+"));
    // A count below the cap is shown as it is: the 2 notices.
    EXPECT_EQ(app.find<message_centre::RailDestination>(QStringLiteral("desktop-message-destination-1"))->badgeText(), QStringLiteral("2"));


    auto *state = app.find<message_centre::MessageCentreState>(QStringLiteral("message-centre-state"));
    ASSERT_NE(state, nullptr);
    // The token and the repository are copied out before the switch, because the same state object
    // is compared with them afterwards.
    const QString firstToken = state->session().connection.token;
    const auto firstRepository = state->repository();

    // The next space answers slowly: its data shows only after the badge was emptied.
    data->delayMs = 300;
    // The routes serve from this shared data, so it has to be changed before the second sign-in
    // starts its requests.
    data->conversations = Json::array();
    data->noticeUnreadCount = 1;
    data->incomingRequests = Json::array();
    // Applying a login result for the other space is the switch itself. No events are processed
    // between this call and the checks on the zero count and the empty list, so the old data has
    // to be gone by the time the call returns.
    app.shell()->store().applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    EXPECT_NE(state->repository(), firstRepository);
    EXPECT_NE(state->session().connection.token, firstToken);
    EXPECT_EQ(app.shell()->unreadCount()->value(), 0);
    EXPECT_TRUE(state->data().conversations.isEmpty());
    // No conversations and 1 notice make 1, which can only come from the new space's data.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.shell()->unreadCount()->value() == 1; }, 5000));
}

// The counterpart of the switch above: the same space signs in again with another token, so the
// repository, the loaded conversations and the count must all survive.
TEST(MessageSectionTest, ARenewedTokenKeepsTheCentreAndItsLaterRequestsCarryIt)
{
    RunningApp app;
    auto data = std::make_shared<fakes::FakeCentreData>();
    fakes::routeMessageCentreSnapshot(app.backend, data, QString::fromLatin1(fakes::FakeBackend::kContextPath));
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 3, 10, 1700000000)});
    app.startSignedIn(enterpriseBootstrap());
    ASSERT_TRUE(app.waitForShell());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.shell()->unreadCount()->value() == 3; }, 5000));
    auto *state = app.find<message_centre::MessageCentreState>(QStringLiteral("message-centre-state"));
    ASSERT_NE(state, nullptr);
    const auto repository = state->repository();

    // Everything but the token equals the first login, so the token is the only difference the
    // centre can react to.
    Json renewed = enterpriseBootstrap();
    renewed["token"] = "token-enterprise-2";
    app.shell()->store().applyLoginResult(renewed, QStringLiteral("zhangsan"), app.backend.baseUrl());
    // Lets queued reactions to the new login run first, so that a late reset would be caught by
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(state->repository(), repository);
    EXPECT_EQ(state->data().conversations.size(), 1);
    EXPECT_EQ(app.shell()->unreadCount()->value(), 3);

    // Remembered so that the last request looked at below is known to come from this refresh and
    // not from the first load.
    const int before = int(app.backend.requests().size());
    fakes::waitForTask(state->refreshAll(false));
    ASSERT_GT(int(app.backend.requests().size()), before);
    // The repository is the one made under the old token, yet its request carries the new one. The
    // header holds the bare token, with no scheme in front.
    EXPECT_EQ(app.backend.requests().last().header("Authorization"), "token-enterprise-2");
}

namespace {

// The widget's rectangle in its window.
QRect rectInWindow(const QWidget *widget)
{
    // A page covers its window only if this equals the window's rect(), so both an offset and a
    // smaller size make the comparison fail.
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Starts each test signed in at 900 pixels wide, in the message section, with one conversation and
// one notice loaded. Tests that open a page keep the returned task, act on the page, and wait for
// the task only after the page has been closed.
class NarrowOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routes and their data are in place before the sign-in, since the centre starts
        // loading once the shell is up.
        fakes::routeMessageCentreSnapshot(app.backend, data, QString::fromLatin1(fakes::FakeBackend::kContextPath));
        fakes::routeFriendCalls(app.backend, data, QString::fromLatin1(fakes::FakeBackend::kContextPath));
        data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("7"), 1, 3, 12, 1700000000, QStringLiteral("王五"))});
        data->notices = Json::parse(R"([{"id": 5, "title": "审批提醒", "content": "摘要"}])");
        app.startSignedIn(enterpriseBootstrap(), QSize(900, 700));
        ASSERT_TRUE(app.waitForShell());
        app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-message"))->click();
        state = app.find<message_centre::MessageCentreState>(QStringLiteral("message-centre-state"));
        ASSERT_NE(state, nullptr);
        // Both lists are waited for, because the tests call first() on one or the other and that
        // needs a non-empty list.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->data().conversations.isEmpty() && !state->data().notices.isEmpty(); }, 5000));
        stack = app.shell()->windowStack();
    }

    // Counts the sync requests received so far. Loading the centre may already have made some, so
    // a test compares two readings instead of expecting a fixed number.
    int syncCalls() const
    {
        const QString path = QString::fromLatin1(fakes::FakeBackend::kContextPath) + fakes::kFakeConversationSyncPath;
        int count = 0;
        for (const fakes::FakeRequest &request : app.backend.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    RunningApp app;
    std::shared_ptr<fakes::FakeCentreData> data = std::make_shared<fakes::FakeCentreData>();
    // This and the stack are looked up in SetUp and belong to the running app, so tests must not
    // delete them.
    message_centre::MessageCentreState *state = nullptr;
    ui::PageStack *stack = nullptr;
};

}  // namespace

TEST_F(NarrowOpenTest, ConversationCoversTheWholeWindowAndBackReturnsToTheCentre)
{
    ASSERT_FALSE(state->isWideCentreLayout());
    auto *list = app.find<QListView>(QStringLiteral("desktop-compact-conversation-list"));
    ASSERT_NE(list, nullptr);
    // The row must exist before the click: without it visualRect() gives no usable position.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->isVisible() && list->model()->rowCount() == 1; }, 2000));
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());

    QWidget *pushed = nullptr;
    // The page is looked up again on each try, because it may not exist yet just after the click.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        pushed = app.find<QWidget>(QStringLiteral("message-pushed-conversation"));
        return pushed && pushed->isVisible();
    }, 2000));
    EXPECT_EQ(stack->topPage(), pushed);
    EXPECT_EQ(rectInWindow(pushed), pushed->window()->rect());
    EXPECT_FALSE(app.shell()->sidebar()->isVisible());
    EXPECT_EQ(pushed->findChild<ui::CompactPageHeader *>()->titleLabel()->text(), QStringLiteral("王五"));
    // The real conversation page, pushed (not embedded), for the conversation opened.
    auto *conversation = pushed->findChild<messaging::ConversationPage *>();
    ASSERT_NE(conversation, nullptr);
    // The key joins the 1 and the "7" the conversation was made with in SetUp.
    EXPECT_EQ(conversation->state().conversation().key(), QStringLiteral("1:7"));
    EXPECT_FALSE(conversation->state().inputs().embedded);
    // Without a live connection phase to tell, the banner takes no room (the theme's buttons have a
    // minimum height, so it must be hidden rather than squeezed).
    EXPECT_FALSE(conversation->findChild<QWidget *>(QStringLiteral("conversation-im-connection-banner"))->isVisible());
    // Open and read while it is shown.
    EXPECT_EQ(state->data().selectedKey, QStringLiteral("1:7"));
    // It was loaded with 3 unread, so an empty value here shows that opening it cleared the count.
    EXPECT_FALSE(state->data().conversations.first().unreadText.has_value());
    kestrin::testing::saveScreenshot(pushed->window(), QStringLiteral("frame-narrow-conversation"));

    // Read before the back press, so that only a sync made after it satisfies the last check.
    const int syncsBeforeBack = syncCalls();
    QTest::mouseClick(pushed->findChild<QToolButton *>(QStringLiteral("message-pushed-conversation-back")), Qt::LeftButton);
    // Looked up by name and not through the pointer, which may dangle once the page is closed.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return app.find<QWidget>(QStringLiteral("message-pushed-conversation")) == nullptr; }, 2000));
    // The frame is the stack's bottom page, so it is on top again when nothing is pushed.
    EXPECT_EQ(stack->topPage(), app.find<QWidget>(QStringLiteral("desktop-app-frame")));
    EXPECT_TRUE(app.shell()->sidebar()->isVisible());
    EXPECT_TRUE(app.find<QWidget>(QStringLiteral("message-centre-page"))->isVisible());
    EXPECT_FALSE(state->data().selectedKey.has_value());
    // Closing it refreshes the centre quietly.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return syncCalls() > syncsBeforeBack; }, 2000));
}

TEST_F(NarrowOpenTest, DirectChatFromContactsCoversTheWindowAndReturnsToConversations)
{
    // Starts on another tab than the conversations, so that the tab index of 0 at the end proves
    // the return moved it.
    state->selectMessageCentreTab(2, true);
    auto starting = state->startDirectChat(44, QStringLiteral("新朋友"), QStringLiteral("ORGANIZATION"));
    QWidget *pushed = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        pushed = app.find<QWidget>(QStringLiteral("message-pushed-conversation"));
        return pushed && pushed->isVisible();
    }, 2000));
    EXPECT_EQ(rectInWindow(pushed), pushed->window()->rect());
    EXPECT_EQ(pushed->findChild<ui::CompactPageHeader *>()->titleLabel()->text(), QStringLiteral("新朋友"));
    ASSERT_NE(pushed->findChild<messaging::ConversationPage *>(), nullptr);
    // 44 is the id passed to startDirectChat, and no conversation with it was loaded: the chat
    // opens from the id and name alone.
    EXPECT_EQ(pushed->findChild<messaging::ConversationPage *>()->state().conversation().key(), QStringLiteral("1:44"));
    QTest::mouseClick(pushed->findChild<QToolButton *>(QStringLiteral("message-pushed-conversation-back")), Qt::LeftButton);
    fakes::waitForTask(std::move(starting));
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_EQ(state->data().tabIndex, 0);
    EXPECT_TRUE(app.shell()->sidebar()->isVisible());
}

TEST_F(NarrowOpenTest, WideCentreShowsTheConversationInTheSplitPane)
{
    // The layout follows the resize through events, so it is waited for before anything is opened.
    // Opening too early would still take the narrow path.
    app.engine->view()->resize(1400, 800);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->isWideCentreLayout(); }, 2000));
    // Nothing is pushed here that would have to be closed, so the task can be waited for at once.
    fakes::waitForTask(state->openConversation(state->data().conversations.first()));

    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_TRUE(app.shell()->sidebar()->isVisible());
    QWidget *open = app.find<message_centre::MessageCentrePage>(QStringLiteral("message-centre-page"))->splitPane()->openPage();
    ASSERT_NE(open, nullptr);
    // The embedded page is named "desktop:" plus the conversation key, here 1:7.
    EXPECT_EQ(open->objectName(), QStringLiteral("desktop:1:7"));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return open->isVisible(); }, 2000));
    EXPECT_EQ(state->data().selectedKey, QStringLiteral("1:7"));
}

TEST_F(NarrowOpenTest, CompactNoticeDetailCoversTheWindow)
{
    // The task is held and not waited for yet, as the detail page has to be checked and closed
    // first.
    auto opening = state->openNotice(state->data().notices.first(), false);
    QWidget *pushed = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        pushed = app.find<QWidget>(QStringLiteral("mobile-notice-detail-page"));
        return pushed && pushed->isVisible();
    }, 3000));
    EXPECT_EQ(rectInWindow(pushed), pushed->window()->rect());
    EXPECT_FALSE(app.shell()->sidebar()->isVisible());
    EXPECT_EQ(pushed->findChild<ui::CompactPageHeader *>()->titleLabel()->text(), QStringLiteral("通知详情"));
    EXPECT_EQ(pushed->findChild<QLabel *>(QStringLiteral("notice-detail-title"))->text(), QStringLiteral("审批提醒"));
    auto *back = pushed->findChild<QToolButton *>(QStringLiteral("mobile-notice-detail-page-back"));
    EXPECT_EQ(test_support::accessibleName(back), QStringLiteral("返回"));
    QTest::mouseClick(back, Qt::LeftButton);
    fakes::waitForTask(std::move(opening));
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_TRUE(app.shell()->sidebar()->isVisible());
}

TEST_F(NarrowOpenTest, ACompactNoticeLinkIntoTheCentreClosesItsPageFirst)
{
    // A copy, so the link is added without touching the notice held by the state.
    message_centre::NoticeItem notice = state->data().notices.first();
    notice.linkType = QStringLiteral("ROUTE");
    // The spaces are deliberate: the link must still lead into the centre with them around the
    // path.
    notice.linkValue = QStringLiteral(" /im ");
    // Leaves tab 0, so that finding it selected at the end can only be the link's doing.
    state->selectMessageCentreTab(1, false);
    auto opening = state->openNotice(notice, false);
    QWidget *pushed = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        pushed = app.find<QWidget>(QStringLiteral("mobile-notice-detail-page"));
        return pushed && pushed->isVisible();
    }, 3000));
    QPushButton *open = nullptr;
    // The button is found by its text. If none matches, the pointer stays null and the check below
    // stops the test before the click.
    for (QPushButton *button : pushed->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("打开通知入口"))
            open = button;
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    fakes::waitForTask(std::move(opening));
    // The page is gone without a back press: following the link closed it.
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_EQ(state->data().tabIndex, 0);
}

// Opens a second message centre page in AI-only form on the window stack, and checks that it has
// no category rail but shows the AI tab.
TEST_F(NarrowOpenTest, TheAiOnlyCentreIsAPushedPageTitledAiSession)
{
    auto opening = state->openMessagesPage({});
    QWidget *pushed = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        pushed = app.find<QWidget>(QStringLiteral("message-ai-page"));
        return pushed && pushed->isVisible();
    }, 3000));
    EXPECT_EQ(pushed->findChild<ui::CompactPageHeader *>()->titleLabel()->text(), QStringLiteral("AI 会话"));
    auto *centre = pushed->findChild<message_centre::MessageCentrePage *>();
    ASSERT_NE(centre, nullptr);
    // Asked of the pushed page's state and not of the fixture's, which serves the full centre.
    EXPECT_TRUE(centre->state()->isAiOnly());
    EXPECT_EQ(centre->rail(), nullptr);
    EXPECT_TRUE(pushed->findChild<QWidget *>(QStringLiteral("desktop-ai-tab"))->isVisible());
    QTest::mouseClick(pushed->findChild<QToolButton *>(QStringLiteral("message-ai-page-back")), Qt::LeftButton);
    fakes::waitForTask(std::move(opening));
    EXPECT_EQ(stack->pushedCount(), 0);
}

TEST_F(NarrowOpenTest, AnotherSpaceClosesAnOpenConversation)
{
    auto opening = state->openConversation(state->data().conversations.first());
    // The page must be up before the switch, otherwise there would be nothing for it to close.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return stack->pushedCount() == 1; }, 2000));
    app.shell()->store().applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    // Checked straight after the login result with no wait, so the page has to leave the stack
    // within that call.
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_EQ(app.find<QWidget>(QStringLiteral("message-pushed-conversation")), nullptr);
    // The opening task must also end when the switch closes the page, and not only after a back
    // press. The selection is read once it has finished.
    fakes::waitForTask(std::move(opening));
    EXPECT_FALSE(state->data().selectedKey.has_value());
    EXPECT_TRUE(app.shell()->sidebar()->isVisible());
}
