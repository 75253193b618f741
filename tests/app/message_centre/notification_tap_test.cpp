// Clicked desktop notifications: opened once per serial, after the refresh that lists the
// conversation, and a click during an open followed afterwards.
#include "app/message_centre/message_centre_state.h"
#include "fakes/fake_message_centre_backend.h"

#include <QTest>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::fakes;
using namespace kestrin::message_centre;
using Json = nlohmann::ordered_json;

namespace {

// Feeds notification clicks into a MessageCentreState and records each conversation it opens. The
// click is kept in tap, which the state reads through its open-request callback, and pushMs sets
// how long the recorded page stays open.
struct TapFixture : ::testing::Test {
    FakeHttpServer server;
    std::shared_ptr<FakeCentreData> data = std::make_shared<FakeCentreData>();
    std::unique_ptr<MessageCentreState> state;
    std::optional<desktop::NotificationTapRequest> tap;
    QStringList pushed;
    int pushMs = 0;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        routeMessageCentreSnapshot(server, data);
        data->conversations = Json::array({fakeConversation(QStringLiteral("1"), 1, 2, 5, 1700000000)});
        CentreSession session;
        session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}};
        session.user.id = QStringLiteral("7");
        session.sessionKey = backend::sessionScopeKey(session.connection);
        state = std::make_unique<MessageCentreState>(session);
        state->setConversationPusher([this](ConversationEntry entry) -> QCoro::Task<> {
            pushed.append(entry.key());
            // Suspending on the timer keeps the open unfinished, as a page the user has not left
            // yet would. At zero the coroutine ends at once.
            if (pushMs > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(pushMs);
                co_await timer;
            }
        });
        state->setOpenRequests([this] { return tap; });
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->data().loading; }, 5000));
    }

    void click(qint64 serial, const QString &channelId)
    {
        // The request is stored before the state is told, since the state fetches it through the
        // callback. Reusing a serial stands for the same click reported twice.
        tap = desktop::NotificationTapRequest{serial, channelId, 1};
        state->handleOpenConversationRequest();
    }
};

}  // namespace

TEST_F(TapFixture, ListedConversationOpensOncePerClick)
{
    // Starts on another tab, so that ending on tab 0 shows the click switched to the
    // conversations.
    state->applyCentreState([](MessageCentreData &d) { d.tabIndex = 2; });
    click(1, QStringLiteral("1"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !pushed.isEmpty(); }, 3000));
    EXPECT_EQ(pushed, QStringList{"1:1"});
    EXPECT_EQ(state->data().tabIndex, 0);
    EXPECT_EQ(state->handledRequestId(), 1);
    click(1, QStringLiteral("1"));  // the same click reported again
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (pushed) == (QStringList{"1:1"}); }));
    // The condition above already holds when it is first checked; this pause is what gives a
    // wrongly repeated open the time to show itself.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(pushed, QStringList{"1:1"});
}

TEST_F(TapFixture, ConversationNotYetListedOpensAfterTheRefreshThatListsIt)
{
    click(2, QStringLiteral("9"));
    // Waits until a conversation sync has reached the server, then a little longer, so the click
    // is known to remain pending because channel 9 is not listed and not because nothing has been
    // asked yet.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !server.requestsTo(kFakeConversationSyncPath).isEmpty(); }, 3000));
    kestrin::testing::waitToRuleOut(200);
    EXPECT_TRUE(pushed.isEmpty());
    ASSERT_TRUE(state->pendingOpenRequest());

    // Only the server knows the new conversation until the refresh brings it in; then the pending
    // click opens it without another click.
    data->conversations.push_back(fakeConversation(QStringLiteral("9"), 1, 1, 3, 1700000100));
    state->refreshAll(false);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !pushed.isEmpty(); }, 3000));
    EXPECT_EQ(pushed, QStringList{"1:9"});
    EXPECT_FALSE(state->pendingOpenRequest());
}

TEST_F(TapFixture, ClickDuringAnOpenIsFollowedAfterwards)
{
    data->conversations.push_back(fakeConversation(QStringLiteral("3"), 1, 0, 3, 1700000100));
    // Both conversations have to be listed before the clicks, or the second would wait for a
    // refresh instead of for the first page to close.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        state->refreshAll(false);
        return state->data().conversations.size() == 2;
    }, 3000));
    // Keeps the first page open for 300 ms, which leaves room for the second click to arrive
    // during that open.
    pushMs = 300;
    click(3, QStringLiteral("1"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pushed.size() == 1; }, 3000));
    click(4, QStringLiteral("3"));
    EXPECT_EQ(pushed.size(), 1);  // the first page is still open
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pushed.size() == 2; }, 3000));
    EXPECT_EQ(pushed, (QStringList{"1:1", "1:3"}));
    // The later serial is recorded as handled, so the second click was taken up and not dropped.
    EXPECT_EQ(state->handledRequestId(), 4);
}
