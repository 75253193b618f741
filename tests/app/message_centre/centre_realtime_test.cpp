// Realtime messages in the message centre: the row moves to the top with its preview and unread
// count at once, and a burst of events causes one refresh 400 ms after the last.
#include "app/message_centre/centre_realtime_updates.h"
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/im_connection_service.h"
#include "fakes/fake_message_centre_backend.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::fakes;
using namespace kestrin::message_centre;
using Json = nlohmann::ordered_json;

namespace {

// The state is declared after the service it subscribes to, so it is destroyed first. The service
// in turn goes before the temporary folder that holds its database.
struct CentreRealtimeFixture : ::testing::Test {
    FakeHttpServer server;
    std::shared_ptr<FakeCentreData> data = std::make_shared<FakeCentreData>();
    QTemporaryDir folder;
    std::unique_ptr<messaging::ImConnectionService> service;
    std::unique_ptr<MessageCentreState> centre;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        routeMessageCentreSnapshot(server, data);
        // The unread counts are 0, 2 and 0 and the last sequence numbers 10, 20 and 30. The
        // messages published later build on these values.
        data->conversations = Json::array({fakeConversation(QStringLiteral("a"), 1, 0, 10, 1700000000, QStringLiteral("甲")),
                                           fakeConversation(QStringLiteral("b"), 1, 2, 20, 1700000100, QStringLiteral("乙")),
                                           fakeConversation(QStringLiteral("g"), 2, 0, 30, 1700000200, QStringLiteral("群"))});
        messaging::ImServiceSettings settings;
        settings.databaseFolder = folder.path();
        service = std::make_unique<messaging::ImConnectionService>(settings);
        CentreSession session;
        session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), QStringLiteral("t1")};
        session.user.id = QStringLiteral("7");
        session.sessionKey = backend::sessionScopeKey(session.connection);
        centre = std::make_unique<MessageCentreState>(session);
        // The first load has to be complete before anything is published, as a snapshot arriving
        // later would replace the rows that the events had changed.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !centre->data().loading && centre->data().conversations.size() == 3; }, 5000));
        // With this timer off, the sync requests counted later come from the published events and
        // not from a refresh that was already planned.
        centre->cancelCentreRefreshTimer();
        centre->subscribeCentreImEvents(*service);
        // Clearing comes last, so that the requests of the first load do not count and refreshes()
        // starts at zero.
        server.clearRequests();
    }

    void publish(const QString &channel, int type, int contentType, const QString &text, bool mine = false,
                 messaging::WuKongImEventKind kind = messaging::WuKongImEventKind::received)
    {
        messaging::WuKongImMessage message;
        message.channelId = channel;
        message.channelType = type;
        message.contentType = contentType;
        message.text = text;
        // Each published message has the number 99, above those of all seeded rows. Publishing
        // twice to one channel therefore looks like the same message arriving again.
        message.messageSeq = 99;
        message.mine = mine;
        // The time is in milliseconds, while the seeded rows use seconds. It equals 1700000300
        // seconds, 100 after the newest row.
        message.timestamp = 1700000300000;
        messaging::WuKongImEvent event;
        event.kind = kind;
        event.message = message;
        service->publishEvent(event);
    }

    // The row is looked up anew on each call, so the tests do not hold on to an entry of a list
    // that an event has since reordered.
    const ConversationEntry &row(int i) const { return centre->data().conversations.at(i); }
    int refreshes() const { return int(server.requestsTo(kFakeConversationSyncPath).size()); }
};

}  // namespace

TEST_F(CentreRealtimeFixture, MessagesMoveTheirRowToTheTopAndCountOnlyOnce)
{
    // The line break and the runs of spaces shrink to single spaces and the ends are trimmed. The
    // unread count goes from the seeded 2 to 3, and all this is checked without waiting for a
    // server.
    publish(QStringLiteral("b"), 1, 1, QStringLiteral(" 你好\n  世界 "));
    EXPECT_EQ(row(0).channelId, QStringLiteral("b"));
    EXPECT_EQ(row(0).preview, QStringLiteral("你好 世界"));
    EXPECT_EQ(row(0).lastMsgSeq, 99);
    EXPECT_EQ(row(0).unreadText, QStringLiteral("3"));

    publish(QStringLiteral("b"), 1, 1, QStringLiteral("你好"), false, messaging::WuKongImEventKind::refreshed);
    EXPECT_EQ(row(0).unreadText, QStringLiteral("3"));  // the same message again does not count

    publish(QStringLiteral("g"), 2, 8, QStringLiteral("合同.pdf"), true);  // own, from another device
    EXPECT_EQ(row(0).channelId, QStringLiteral("g"));
    // A file message is previewed by its kind, so the file name in the text does not appear.
    EXPECT_EQ(row(0).preview, QStringLiteral("[文件]"));
    EXPECT_FALSE(row(0).unreadText.has_value());

    // The key is the channel type and channel id joined by a colon, which marks the first seeded
    // row as the open conversation.
    centre->applyCentreState([](MessageCentreData &d) { d.selectedKey = QStringLiteral("1:a"); });
    publish(QStringLiteral("a"), 1, 2, QString());
    EXPECT_EQ(row(0).channelId, QStringLiteral("a"));
    EXPECT_EQ(row(0).preview, QStringLiteral("[图片]"));
    EXPECT_FALSE(row(0).unreadText.has_value());  // open in the split pane

    // A copy of the whole list is compared, so a change in the order, a preview or a count would
    // all be noticed.
    const ConversationList before = centre->data().conversations;
    publish(QStringLiteral("b"), 1, 99, QStringLiteral("{}"));  // a recall command changes no row
    publish(QStringLiteral("x"), 1, 1, QStringLiteral("别处"));  // not listed in this space
    EXPECT_EQ(centre->data().conversations, before);
    EXPECT_TRUE(centre->realtimeUpdates()->refreshPending());
}

TEST_F(CentreRealtimeFixture, ABurstOfEventsRefreshesOnce)
{
    QElapsedTimer sinceLastEvent;
    qint64 refreshedAfterMs = -1;
    QObject::connect(&server, &kestrin::fakes::FakeHttpServer::requestReceived, &server,
                     [&](const kestrin::fakes::FakeRequest &) { refreshedAfterMs = sinceLastEvent.elapsed(); });
    for (int i = 0; i < 10; ++i) {
        publish(QStringLiteral("a"), 1, 1, QStringLiteral("第 %1 条").arg(i));
        // Running the event loop between the events gives a timer the chance to fire, so a refresh
        // per event would show in the count.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(centre->realtimeUpdates()->refreshPending());
    EXPECT_EQ(refreshes(), 0);
    EVENTUALLY_EQ(refreshes(), 1, 1000);
    // The pause is longer than the wait of 400 ms, so a second refresh left over from the burst
    // would have arrived by its end.
    kestrin::testing::waitToRuleOut(500);
    EXPECT_EQ(refreshes(), 1);

    // An event while the refresh waits starts its wait again: the refresh comes a whole wait after the
    // last event (half, for a timer's leeway), not what was left of the first.
    publish(QStringLiteral("a"), 1, 1, QStringLiteral("第一条"));
    kestrin::testing::waitToRuleOut(CentreRealtimeUpdates::kRefreshDebounceMs / 2);
    // A machine too slow to publish the next event within one wait has refreshed already.
    const bool firstRefreshed = !centre->realtimeUpdates()->refreshPending();
    publish(QStringLiteral("a"), 1, 1, QStringLiteral("第二条"));
    sinceLastEvent.start();
    // The burst accounts for one refresh and the last event for another, which makes 2. If the
    // first of the two single events had already caused its own, the total is 3.
    EVENTUALLY_EQ(refreshes(), firstRefreshed ? 3 : 2, 1000);
    if (!firstRefreshed)
        EXPECT_GE(refreshedAfterMs, CentreRealtimeUpdates::kRefreshDebounceMs / 2);

    messaging::WuKongImEvent connection;
    connection.kind = messaging::WuKongImEventKind::connection;
    connection.status = 2;
    // The refresh before this has already run, so nothing is pending, and a refresh caused by the
    // connection event would be seen at once.
    service->publishEvent(connection);  // not connected: no refresh
    EXPECT_FALSE(centre->realtimeUpdates()->refreshPending());

    // When no readable text is left the preview falls back to a fixed one. The blank text with
    // type -100 gives the system message wording, and an empty text message gives the general one
    // for a new message.
    EXPECT_EQ(realtimePreviewText({.contentType = -100, .text = QStringLiteral(" ")}), QStringLiteral("系统消息"));
    EXPECT_EQ(realtimePreviewText({.contentType = 1, .text = QString()}), QStringLiteral("新消息"));
}
