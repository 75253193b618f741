// Avatar prefetch: which avatars a snapshot warms, and the shared image cache fetching only web
// addresses.
#include "app/backend/views/network_image_cache.h"
#include "app/message_centre/message_centre_state.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace kestrin;

namespace {

// Encodes the image in memory. The side of 8 pixels is what the cache test later reads back as
// proof that the served bytes were decoded.
QByteArray redSquarePng()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A centre whose one conversation shows an avatar the server does not have, on a clock the test moves.
struct AvatarRetryFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the state declared last goes first, while the
    // clock, the data and the server it was built on still exist.
    fakes::FakeHttpServer server;
    std::shared_ptr<fakes::FakeCentreData> data = std::make_shared<fakes::FakeCentreData>();
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    // The lambda reads the member on each call, so assigning a new time to it is enough to move
    // the clock; the override need not be installed again.
    ui::ClockOverride clock{[this] { return now; }};
    std::unique_ptr<message_centre::MessageCentreState> state;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        fakes::routeMessageCentreSnapshot(server, data);
        nlohmann::ordered_json conversation = fakes::fakeConversation(QStringLiteral("1"), 1, 0, 1, 1700000000, QStringLiteral("甲"));
        // No route is registered for this path, so the request is counted by the server but brings
        // no image.
        conversation["peer"]["avatar"] = (server.baseUrl().toString() + QStringLiteral("/gone.png")).toStdString();
        data->conversations = nlohmann::ordered_json::array({conversation});
        message_centre::CentreSession session;
        session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}};
        session.user.id = QStringLiteral("7");
        session.sessionKey = backend::sessionScopeKey(session.connection);
        // Building the state starts the first load by itself, and with it the first prefetch. The
        // retry test counts on this: it expects one avatar request before it has refreshed
        // anything.
        state = std::make_unique<message_centre::MessageCentreState>(session);
    }

    qsizetype avatarRequests() const { return server.requestsTo(QStringLiteral("/gone.png")).size(); }

    // A quiet refresh and the prefetch it starts, both to their end.
    void refreshAndSettle()
    {
        // The refresh and the prefetch are waited for one after the other. If the clock moved
        // while the prefetch was still running, its failure could be noted at the wrong time.
        fakes::waitForTask(state->refreshAll(false));
        EVENTUALLY_TRUE(!state->avatarPrefetchRunning(), 3000);
    }
};

}  // namespace

TEST_F(AvatarRetryFixture, AFailedAvatarIsAskedForAgainOnlyAfterTenMinutes)
{
    EVENTUALLY_EQ(avatarRequests(), 1, 3000);
    EVENTUALLY_TRUE(!state->avatarPrefetchRunning(), 3000);  // the failure is noted at 10:00
    // This is 599 seconds after the failure, one short of the ten minutes, so the refresh leaves
    // the avatar alone.
    now = now.addSecs(9 * 60 + 59);
    refreshAndSettle();
    EXPECT_EQ(avatarRequests(), 1);
    // Two more seconds make 601 since the first failure, just past the limit. The retry fails as
    // well, and its own ten minutes start from this time.
    now = now.addSecs(2);
    refreshAndSettle();
    EXPECT_EQ(avatarRequests(), 2);
    refreshAndSettle();  // failed again: another ten minutes
    EXPECT_EQ(avatarRequests(), 2);
}

TEST(AvatarPrefetchTest, OneChainRunsAtATime)
{
    fakes::FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    fakes::FakeResponse slow = fakes::FakeResponse::text(redSquarePng(), 200, "image/png");
    // The delay keeps the first chain waiting for its answer while the second is started. With a
    // quick answer the image might already be cached, and the single request would say nothing
    // about chains running together.
    slow.delayMs = 300;
    server.route("GET", QStringLiteral("/slow.png"), slow);
    message_centre::CentreSession session;  // no session: the chains need none
    message_centre::MessageCentreState state(session);
    messaging::MessageCentreSnapshot snapshot;
    messaging::ConversationSummary conversation;
    conversation.avatarUrl = server.baseUrl().toString() + QStringLiteral("/slow.png");
    snapshot.conversations.append(conversation);

    auto first = state.prefetchCentreAvatars(snapshot);
    auto second = state.prefetchCentreAvatars(snapshot);
    // Both tasks are run to their end, so a second request cannot be missed merely because one of
    // the chains was abandoned.
    fakes::waitForTask(std::move(first));
    fakes::waitForTask(std::move(second));
    // The pause is longer than the 300 ms delay of the answer, so a chain that only begins after
    // the first one still has time to send its request.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/slow.png")).size(), 1);
}

TEST(AvatarPrefetchTest, LimitsPerSourceAndDistinctTexts)
{
    messaging::MessageCentreSnapshot snapshot;
    for (int i = 0; i < 25; ++i) {
        messaging::ConversationSummary c;
        // The remainder makes the last five texts repeat the first five: i = 20 gives /c0.png
        // again. The spaces around each text must not reach the result.
        c.avatarUrl = QStringLiteral(" /c%1.png ").arg(i % 20);  // 20 distinct, trimmed
        snapshot.conversations.append(c);
    }
    messaging::ContactGroup group;
    // Twenty members are more than are taken from this source, so the cut shows in the result; the
    // friends and requests below are oversupplied in the same way.
    for (int i = 0; i < 20; ++i)
        group.members.append(messaging::ContactEntry{i, {}, {}, {}, {}, QStringLiteral("/m%1.png").arg(i)});
    group.members.append(messaging::ContactEntry{99, {}, {}, {}, {}, QStringLiteral("/c0.png")});
    snapshot.contactGroups.append(group);
    for (int i = 0; i < 10; ++i)
        snapshot.friends.append(messaging::ContactEntry{i, {}, {}, {}, {}, QStringLiteral("/f%1.png").arg(i)});
    for (int i = 0; i < 10; ++i) {
        messaging::FriendRequest r;
        r.avatarUrl = QStringLiteral("/r%1.png").arg(i);
        snapshot.friendRequests.append(r);
    }
    const QStringList avatars = message_centre::MessageCentreState::centreAvatarsToPrefetch(snapshot);
    // The sources follow each other in a fixed order, each with its own limit: 18 conversations,
    // 12 contacts, 6 friends and 4 friend requests, which makes 40. The indexes checked below are
    // the first and last place of each source, such as 18 to 29 for the contacts.
    ASSERT_EQ(avatars.size(), 40);
    EXPECT_EQ(avatars[0], QStringLiteral("/c0.png"));
    EXPECT_EQ(avatars[17], QStringLiteral("/c17.png"));
    EXPECT_EQ(avatars[18], QStringLiteral("/m0.png"));
    EXPECT_EQ(avatars[29], QStringLiteral("/m11.png"));
    EXPECT_EQ(avatars[30], QStringLiteral("/f0.png"));
    EXPECT_EQ(avatars[35], QStringLiteral("/f5.png"));
    EXPECT_EQ(avatars[36], QStringLiteral("/r0.png"));
    EXPECT_EQ(avatars[39], QStringLiteral("/r3.png"));
}

TEST(AvatarPrefetchTest, SharedCacheFetchesOnlyWebAddresses)
{
    fakes::FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/a.png"), fakes::FakeResponse::text(redSquarePng(), 200, "image/png"));
    const QString url = server.baseUrl().toString() + QStringLiteral("/a.png");

    // The lookup has to miss first; otherwise the hit after the prefetch would not show that the
    // prefetch filled the cache.
    EXPECT_FALSE(backend::findCachedNetworkImage(url));
    EXPECT_TRUE(fakes::waitForTask(backend::prefetchNetworkImage(url)));
    ASSERT_TRUE(backend::findCachedNetworkImage(url));
    // The size matches the image drawn for the route, so the cache holds the decoded picture and
    // not just an entry for the address.
    EXPECT_EQ(backend::findCachedNetworkImage(url)->size(), QSize(8, 8));
    EXPECT_TRUE(fakes::waitForTask(backend::prefetchNetworkImage(url)));
    EXPECT_EQ(server.requestCount(), 1);  // the second time from the cache

    // A web address is really asked for, so this failure costs a request, while the file and data
    // addresses after it are turned down.
    EXPECT_FALSE(fakes::waitForTask(backend::prefetchNetworkImage(server.baseUrl().toString() + QStringLiteral("/missing.png"))));
    EXPECT_FALSE(fakes::waitForTask(backend::prefetchNetworkImage(QStringLiteral("file:///etc/hosts"))));
    EXPECT_FALSE(fakes::waitForTask(backend::prefetchNetworkImage(QStringLiteral("data:image/png;base64,AA"))));
    // The two requests are the first fetch of a.png and the failed one of missing.png.
    EXPECT_EQ(server.requestCount(), 2);
}
