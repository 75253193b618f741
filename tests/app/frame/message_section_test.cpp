// The message section in the frame: its state's badge total reaches the sidebar and the tray, and
// a space switch empties it at once and loads the new space.
#include "frame_test_support.h"

#include "app/frame/shell/int_notifier.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/message_category_rail.h"
#include "fakes/fake_message_centre_backend.h"

#include <QToolButton>

using namespace kestrin;
using namespace kestrin::frame;
using namespace kestrin::frame::shell_testing;

TEST(MessageSectionTest, BadgeTotalReachesTheSidebarAndTheTray)
{
    RunningApp app;
    auto data = std::make_shared<fakes::FakeCentreData>();
    fakes::routeMessageCentreSnapshot(app.backend, data, QString::fromLatin1(fakes::FakeBackend::kContextPath));
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 3, 10, 1700000000),
                                       fakes::fakeConversation(QStringLiteral("2"), 1, 10000, 20000, 1700000000)});
    data->noticeUnreadCount = 2;
    data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20}])");
    data->outgoingRequests = Json::parse(R"([{"relationId": 2, "targetUserId": 21}])");
    app.startSignedIn(enterpriseBootstrap());
    ASSERT_TRUE(app.waitForShell());

    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shell()->unreadCount()->value() == 10005; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.host->unreadCounts().empty() && app.host->unreadCounts().back() == 10005; }, 2000));
    auto *entry = app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-message"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->badgeWidget()->text(), QStringLiteral("99+"));
    // The section shows the message centre, whose rail carries the same counts.
    entry->click();
    auto *conversations = app.find<message_centre::RailDestination>(QStringLiteral("desktop-message-destination-0"));
    ASSERT_NE(conversations, nullptr);
    EXPECT_TRUE(conversations->isVisible());
    EXPECT_EQ(conversations->badgeText(), QStringLiteral("99+"));
    EXPECT_EQ(app.find<message_centre::RailDestination>(QStringLiteral("desktop-message-destination-1"))->badgeText(), QStringLiteral("2"));


    auto *state = app.find<message_centre::MessageCentreState>(QStringLiteral("message-centre-state"));
    ASSERT_NE(state, nullptr);
    // Narrower than 820 px a conversation opens as its own page over the centre, and back returns.
    entry->window()->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->isWideCentreLayout(); }, 2000));
    state->openConversation(state->data().conversations.first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find<QWidget>(QStringLiteral("message-pushed-conversation")) != nullptr; }, 2000));
    QTest::mouseClick(app.find<QToolButton>(QStringLiteral("message-pushed-conversation-back")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find<QWidget>(QStringLiteral("message-pushed-conversation")) == nullptr; }, 2000));
    EXPECT_FALSE(state->data().selectedKey.has_value());

    const QString firstToken = state->session().connection.token;
    const auto firstRepository = state->repository();

    // The next space answers slowly: its data shows only after the badge was emptied.
    data->delayMs = 300;
    data->conversations = Json::array();
    data->noticeUnreadCount = 1;
    data->incomingRequests = Json::array();
    app.shell()->store().applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    EXPECT_NE(state->repository(), firstRepository);
    EXPECT_NE(state->session().connection.token, firstToken);
    EXPECT_EQ(app.shell()->unreadCount()->value(), 0);
    EXPECT_TRUE(state->data().conversations.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shell()->unreadCount()->value() == 1; }, 5000));
}
