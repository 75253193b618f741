// The message centre's state against a real loopback backend: loads, failures that keep the lists,
// session switches during a load, overlapping refreshes and the badge counts.
#include "app/message_centre/message_centre_state.h"
#include "app/messaging/conversation_snapshot_cache.h"
#include "app/messaging/message_display.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::fakes;
using namespace kestrin::message_centre;
using Json = nlohmann::ordered_json;

namespace {

// Follows the centre's state through loads, failures, session switches and tab changes, with a
// fake server giving the answers. Each test builds its own state, because construction starts the
// first load and some tests must change the data or hold an answer before that. One complete load
// is seven requests, which the expected counts of 7 and 14 rest on. The seed gives conversations
// with 3 and 10000 unread messages, two unread notices and one pending incoming request.
struct CentreStateFixture : ::testing::Test {
    FakeHttpServer server;
    std::shared_ptr<FakeCentreData> data = std::make_shared<FakeCentreData>();

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        routeMessageCentreSnapshot(server, data);
        data->conversations = Json::array({fakeConversation(QStringLiteral("1"), 1, 3, 10, 1700000000, QStringLiteral("甲")),
                                           fakeConversation(QStringLiteral("g"), 2, 10000, 20000, 1700000100)});
        data->noticeUnreadCount = 2;
        data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20},
                                                 {"relationId": 2, "requesterUserId": 21, "status": "ACCEPTED"}])");
        data->outgoingRequests = Json::parse(R"([{"relationId": 3, "targetUserId": 22}])");
    }

    // Equal arguments give equal sessions, so a test can set the same one twice. The session key
    // is derived from the connection and is therefore filled in after it.
    CentreSession session(const QString &token = QStringLiteral("tok"), const QString &userId = QStringLiteral("7"),
                          const QString &tenant = QStringLiteral("t1"))
    {
        CentreSession s;
        s.connection = backend::ServerConnection{server.baseUrl().toString(), token, tenant};
        s.user.id = userId;
        s.user.currentOrgName = QStringLiteral("公司");
        s.sessionKey = backend::sessionScopeKey(s.connection);
        return s;
    }

    // Looks at the loading flag alone, so it returns at once while a silent refresh runs and says
    // nothing about that refresh being finished.
    static bool settled(const MessageCentreState &state, int ms = 5000)
    {
        return kestrin::testing::waitFor([&] { return !state.data().loading; }, ms);
    }
    // Counts from the last clearing of the log and accepts more than asked for; tests that need an
    // exact number compare it separately.
    bool requestsReach(int count, int ms = 5000)
    {
        return kestrin::testing::waitFor([&] { return server.requestCount() >= count; }, ms);
    }
};

// Keeps the order of the state's list, so comparing titles checks the sorting as well.
QStringList titlesOf(const MessageCentreData &d)
{
    QStringList titles;
    for (const ConversationEntry &e : d.conversations)
        titles.append(e.title);
    return titles;
}

}  // namespace

TEST_F(CentreStateFixture, FirstLoadFillsTheListsAndTheBadge)
{
    MessageCentreState state(session());
    // Attaching the spies after construction loses nothing of the load's result, since answers are
    // handled once the event loop runs again.
    QSignalSpy badge(&state, &MessageCentreState::badgeTotalChanged);
    QSignalSpy unread(&state, &MessageCentreState::conversationUnreadChanged);
    EXPECT_TRUE(state.data().loading);
    EXPECT_TRUE(state.refreshTimerActive());
    ASSERT_TRUE(settled(state));
    // The group comes first because its time is 100 seconds later. It was given no title, so it is
    // named after its id.
    EXPECT_EQ(titlesOf(state.data()), (QStringList{"群聊g", "甲"}));
    EXPECT_EQ(state.data().errorText, std::nullopt);
    // A conversation's count is capped at 9999, so the group adds 9999 and not its 10000.
    EXPECT_EQ(state.sumUnreadCounts(), 10002);            // 9999 + 3
    EXPECT_EQ(state.countPendingFriendRequests(), 1);     // the outgoing one does not count
    // The badge adds up three sources: 10002 unread messages, 2 notices and 1 pending request.
    EXPECT_EQ(state.centreBadgeTotal(), 10005);
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_EQ(badge.last().at(0).toLongLong(), 10005);
    EXPECT_EQ(unread.last().at(0).toLongLong(), 10002);
    EXPECT_EQ(state.data().friendRequests.size(), 3);
}

TEST_F(CentreStateFixture, TimerRefreshesSilentlyAndKeepsRunningAfterAFailure)
{
    MessageCentreState state(session());
    ASSERT_TRUE(settled(state));
    // One failing read is enough to fail the whole refresh; the lists already loaded stay in
    // place.
    data->replaced.insert(kFakeFriendsPath, FakeResponse::text("down", 500));
    state.setRefreshIntervalMs(100);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state.data().errorText.has_value(); }, 3000));
    EXPECT_FALSE(state.data().loading);
    EXPECT_EQ(state.data().conversations.size(), 2);
    data->replaced.clear();
    // Nothing in the test asks for a refresh, so the error can go away only if the timer outlived
    // the failed run.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state.data().errorText.has_value(); }, 3000));
    EXPECT_TRUE(state.refreshTimerActive());
}

TEST_F(CentreStateFixture, WithoutSessionDataThereIsNoRepositoryAndNoTimer)
{
    // A token of spaces counts as no token: no repository is made, so there is nothing to load and
    // no timer to run.
    MessageCentreState state(session(QStringLiteral("  ")));
    EXPECT_FALSE(state.repository());
    EXPECT_FALSE(state.refreshTimerActive());
    EXPECT_FALSE(state.data().loading);
    EXPECT_EQ(state.data().errorText, kNoSessionText);
    EXPECT_TRUE(state.data().conversations.isEmpty());
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CentreStateFixture, FailedRefreshKeepsEverythingAndTheNextSuccessClearsTheError)
{
    MessageCentreState state(session());
    ASSERT_TRUE(settled(state));
    // Taken as a copy, because the refreshes below work on the state's own data.
    const MessageCentreData loaded = state.data();

    // Only the notice read fails, and the message of its envelope becomes the error text of the
    // whole refresh.
    data->replaced.insert(kFakeNoticePagePath, FakeResponse::envelope(nullptr, 5001, QStringLiteral("通知服务维护中")));
    state.refreshAll(true);
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(state.data().errorText, QStringLiteral("通知服务维护中"));
    EXPECT_EQ(state.data().conversations, loaded.conversations);
    EXPECT_EQ(state.data().friendRequests, loaded.friendRequests);
    EXPECT_EQ(state.centreBadgeTotal(), 10005);

    data->replaced.clear();
    state.refreshAll(true);
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(state.data().errorText, std::nullopt);
}

TEST_F(CentreStateFixture, RefreshesAskedForDuringOneWaitForItAndShareOneMoreRun)
{
    // The first run lasts until the test answers its conversation list.
    const auto conversations = std::make_shared<fakes::HeldResponse>();
    FakeResponse held;
    held.held = conversations;
    data->replaced.insert(fakes::kFakeConversationSyncPath, held);
    // Built before the data changes, so the first run is answered with the old list and the title
    // 新 can come only from the second run.
    const QByteArray firstList = FakeResponse::envelope(Json{{"conversations", data->conversations}}).body;
    MessageCentreState state(session());
    ASSERT_TRUE(requestsReach(7));
    data->conversations = Json::array({fakeConversation(QStringLiteral("1"), 1, 0, 11, 1700000000, QStringLiteral("新"))});
    state.refreshAll(true);  // dropped: one showing loading runs
    auto waiting = state.refreshAll(false);
    // Joins the run already waiting, so the total is 7 + 7 = 14 requests and not 21.
    state.refreshAll(false);
    kestrin::testing::waitToRuleOut(150);
    EXPECT_EQ(server.requestCount(), 7);  // one request set while the first runs
    // The hold has to be lifted before the first run is answered, or the run that follows would
    // meet it as well.
    data->replaced.remove(fakes::kFakeConversationSyncPath);
    conversations->writeWhole(200, firstList, "application/json");
    fakes::waitForTask(std::move(waiting));  // ends with the run made for it, which shows the newest list
    EXPECT_EQ(server.requestCount(), 14);
    EXPECT_EQ(titlesOf(state.data()), QStringList{"新"});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (server.requestCount()) == (14); }));
    // Waits past the second run, so that a third one left in the queue would show in the count.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(server.requestCount(), 14);
}

TEST_F(CentreStateFixture, SessionSwitchDuringALoadDropsTheOldResult)
{
    MessageCentreState state(session());
    ASSERT_TRUE(settled(state));
    ASSERT_EQ(state.centreBadgeTotal(), 10005);
    // The delay keeps the old session's answers under way while the session is switched.
    data->delayMs = 300;
    state.refreshAll(true);
    state.refreshAll(false);  // a second, silent one of the old session waits for the first
    // 7 requests of the first load and 7 of the refresh. Waiting for all of them ensures the old
    // ones reached the server before the delay is taken away again.
    ASSERT_TRUE(requestsReach(14));
    // The new space answers at once with its own list.
    data->delayMs = 0;
    data->conversations = Json::array({fakeConversation(QStringLiteral("9"), 1, 0, 1, 1700000000, QStringLiteral("新空间"))});
    data->noticeUnreadCount = 0;
    data->incomingRequests = Json::array();

    QSignalSpy badge(&state, &MessageCentreState::badgeTotalChanged);
    const auto oldRepository = state.repository();
    state.setSession(session(QStringLiteral("tok2"), QStringLiteral("7"), QStringLiteral("t2")));
    EXPECT_NE(state.repository(), oldRepository);
    // The one switch brings the generation to 1, and setting the same session again further down
    // must leave it there.
    EXPECT_EQ(state.loadGeneration(), 1);
    EXPECT_TRUE(state.data().loading);
    EXPECT_TRUE(state.data().conversations.isEmpty());
    ASSERT_FALSE(badge.isEmpty());
    EXPECT_EQ(badge.first().at(0).toLongLong(), 0);  // cleared at once

    ASSERT_TRUE(settled(state));
    kestrin::testing::waitToRuleOut(500);  // the old session's answers arrive now and are ignored
    EXPECT_EQ(titlesOf(state.data()), QStringList{"新空间"});
    EXPECT_EQ(state.centreBadgeTotal(), 0);

    // The same session again changes nothing.
    server.clearRequests();
    state.setSession(session(QStringLiteral("tok2"), QStringLiteral("7"), QStringLiteral("t2")));
    EXPECT_EQ(state.loadGeneration(), 1);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CentreStateFixture, ChangeSignalsNameTheChangedLists)
{
    MessageCentreState state(session());
    ASSERT_TRUE(settled(state));
    // Created after the first load, so the signals seen here belong to the refresh asked for next.
    QSignalSpy changes(&state, &MessageCentreState::centreChanged);
    state.refreshAll(false);
    // centreChanged is sent even when the answer is the same as before. Its flags name the lists
    // that differ, so a listener that goes by them keeps its rows.
    ASSERT_TRUE(changes.wait(kestrin::testing::kWaitCeilingMs));
    const auto applied = changes.last().at(0).value<CentreChanges>();
    EXPECT_FALSE(applied.testFlag(CentreChange::conversations));  // same answer: nothing to redraw
    EXPECT_FALSE(applied.testFlag(CentreChange::friendRequests));

    changes.clear();
    state.updateConversationPreview(QStringLiteral("1"), 1, QStringLiteral("刚发的"));
    // The signal is counted without waiting, since a preview change is applied inside the call.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_TRUE(changes.last().at(0).value<CentreChanges>().testFlag(CentreChange::conversations));
    // Channel 1 was second after the load and is first here, so a new preview also moves its row
    // to the top.
    EXPECT_EQ(state.data().conversations.first().preview, QStringLiteral("刚发的"));
}

TEST_F(CentreStateFixture, TabsClearTheirSelections)
{
    MessageCentreState state(session());
    ASSERT_TRUE(settled(state));
    // The periodic refresh is not what this counts: on a slow run it comes due within the test.
    state.cancelCentreRefreshTimer();
    // The last row is 甲 with 3 unread messages, so opening it takes the sum from 10002 down to
    // 9999.
    state.selectConversation(state.data().conversations.last());
    EXPECT_EQ(state.data().selectedKey, QStringLiteral("1:1"));
    EXPECT_EQ(state.sumUnreadCounts(), 9999);  // the opened one is read locally

    // Puts the notice and contact selections straight into the state, which avoids loading a
    // detail just to show that changing tabs clears it.
    state.applyCentreState([](MessageCentreData &d) {
        d.selectedNotice = NoticeItem{};
        d.noticeDetailLoading = true;
        d.selectedContact = ContactCard{};
    });
    state.selectMessageCentreTab(2, true);
    EXPECT_EQ(state.data().selectedNotice, std::nullopt);
    EXPECT_FALSE(state.data().noticeDetailLoading);
    EXPECT_EQ(state.data().selectedKey, std::nullopt);
    state.selectMessageCentreTab(0, true);
    // The conversation's key was set aside, not lost: it is empty on tab 2 and returns with tab 0,
    // where the contact is cleared in turn.
    EXPECT_EQ(state.data().selectedKey, QStringLiteral("1:1"));
    EXPECT_EQ(state.data().selectedContact, std::nullopt);

    // Contacts categories: the friend requests (1 in this personal space) refresh quietly.
    server.clearRequests();
    state.applyCentreState([](MessageCentreData &d) { d.selectedContact = ContactCard{}; });
    state.selectContactCategory(0);
    EXPECT_EQ(state.data().selectedContact, std::nullopt);
    // With the periodic timer cancelled above, a request seen here could only come from choosing
    // category 0, which should clear the contact and ask the server nothing.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 0);
    state.selectContactCategory(1);
    EXPECT_EQ(state.data().contactsSubTab, 1);
    EXPECT_TRUE(requestsReach(7));
}

TEST_F(CentreStateFixture, TheCentreKeepsItsSnapshotScopeOpenWhileItLivesInThatSpace)
{
    auto &snapshots = messaging::ConversationSnapshotCache::instance();
    const CentreSession first = session();
    const QString firstScope = messaging::messageCacheScopeKey(first.user.id, first.sessionKey);
    const QList<messaging::ChatMessage> one{messaging::ChatMessage{}};
    // The cache is shared by the whole process and may already hold entries, so the counts below
    // are compared with this one.
    const int before = snapshots.snapshotCacheEntryCount();
    {
        snapshots.evictSnapshotScope(firstScope);  // closed until a centre opens it
        MessageCentreState state(first);
        // The put is accepted because building the state opened the scope closed two lines
        // earlier.
        snapshots.put(QStringLiteral("c1"), 1, firstScope, one, false, 0, 0, true);
        EXPECT_EQ(snapshots.snapshotCacheEntryCount(), before + 1);

        const CentreSession second = session(QStringLiteral("tok2"), QStringLiteral("7"), QStringLiteral("t2"));
        const QString secondScope = messaging::messageCacheScopeKey(second.user.id, second.sessionKey);
        state.setSession(second);  // the previous space's snapshots go, its scope closes
        EXPECT_EQ(snapshots.snapshotCacheEntryCount(), before);
        // A late write for the space just left is ignored, so the count stays where the switch put
        // it.
        snapshots.put(QStringLiteral("c1"), 1, firstScope, one, false, 0, 0, true);
        EXPECT_EQ(snapshots.snapshotCacheEntryCount(), before);
        snapshots.put(QStringLiteral("c2"), 1, secondScope, one, false, 0, 0, true);
        EXPECT_EQ(snapshots.snapshotCacheEntryCount(), before + 1);
        // Gives the new space's load time to finish before the block destroys the state; whether
        // it succeeded does not matter here.
        settled(state);
    }
    EXPECT_EQ(snapshots.snapshotCacheEntryCount(), before);  // the centre went: its space closed
}

