// The desktop layout with the messaging client's local store: stored rows show at once, older
// pages come from the store first and the rest from the backend, and the 4 s poll stays quiet
// while the connection is up.
#include "conversation_test_support.h"

#include "app/messaging/conversation_history.h"

#include <algorithm>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWuKongServer;
using kestrin::fakes::waitForTask;

namespace {

class LocalStoreConversationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.envelope("GET", QStringLiteral("/im/bootstrap"), bootstrapData(imServer.listenTcp()));
        backend.envelope("POST", QStringLiteral("/im/conversations/sync"), Json{{"conversations", Json::array()}});
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
        store = signedInStore(backend.baseUrl(), QStringLiteral("42"));
        repo = createImRepository(store->connection(), *store->user());
        waitForTask(service.syncSession(*store));
        ASSERT_TRUE(service.isSessionReady());
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return service.connectionStatus() == 6; }, 5000));
        scope = QStringLiteral("42|") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { ConversationSnapshotCache::instance().evictSnapshotScope(scope); }

    // Stores the rows in the client's local store the way a desktop page load does.
    void storeRows(qint64 from, qint64 to)
    {
        backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson(numberedRows(from, to), true));
        const MessagePage page = waitForTask(loadMessagePage(service, *repo, true, QStringLiteral("u7"), 1, 0, 20, 0));
        ASSERT_EQ(page.messages.size(), to - from + 1);
    }

    static QList<std::pair<qint64, QString>> numberedRows(qint64 from, qint64 to)
    {
        QList<std::pair<qint64, QString>> rows;
        for (qint64 seq = from; seq <= to; ++seq)
            rows.append({seq, QStringLiteral("存储 %1").arg(seq)});
        return rows;
    }

    int syncRequests() const { return int(backend.requestsTo(QStringLiteral("/im/messages/sync")).size()); }

    ConversationPageInputs desktopInputs()
    {
        ConversationPageInputs in;
        in.repository = repo;
        in.conversation = directEntry();
        in.conversation.lastMsgSeq = 49;
        in.currentUserId = 42;
        in.mediaScopeKey = scope;
        in.desktop = true;
        in.service = &service;
        return in;
    }

    IsolatedPreferences preferences;
    QTemporaryDir folder;
    kestrin::fakes::FakeBackend backend;
    FakeWuKongServer imServer;
    ImConnectionService service{loopbackServiceSettings(folder.path())};
    std::unique_ptr<kestrin::backend::SessionStore> store;
    std::shared_ptr<ImRepository> repo;
    QString scope;
};

}  // namespace

TEST_F(LocalStoreConversationTest, StoredRowsShowAtOnceAndOlderPagesTakeTheStoreFirst)
{
    storeRows(40, 49);
    const int seeded = syncRequests();
    ConversationPageState state(desktopInputs());
    state.start();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state.model().count() == 10; }, 3000));
    EXPECT_TRUE(state.restoredOnDesktop() || state.ready());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.oldestSequence(), 40);
    EXPECT_TRUE(state.hasMore());
    kestrin::testing::waitToRuleOut(200);
    // Connected and the stored rows reach the known last sequence: nothing asked of the backend.
    EXPECT_EQ(syncRequests(), seeded);

    // A message pushed by the messaging server joins the list once, also when delivered twice.
    imServer.push({pushFrom(QStringLiteral("u7"), 50, textPayload(QStringLiteral("推送")))});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state.model().count() == 11; }, 3000));
    EXPECT_EQ(state.model().messages().last().text, QStringLiteral("推送"));
    imServer.push({pushFrom(QStringLiteral("u7"), 50, textPayload(QStringLiteral("推送")))});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (state.model().count()) == (11); }));
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(state.model().count(), 11);

    // The 4 s poll stays quiet while the store is used and the connection is up.
    state.pollNewerMessages();
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(syncRequests(), seeded);

    // Seven older rows in the store below 40, then 13 more from the backend below 33.
    storeRows(33, 39);
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const FakeRequest &) {
        return FakeResponse::envelope(pageJson(numberedRows(20, 32), true));
    });
    const int before = syncRequests();
    EXPECT_TRUE(waitForTask(state.loadOlderMessages()));
    const auto requests = backend.requestsTo(QStringLiteral("/im/messages/sync"));
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.last().json()["limit"], 13);
    EXPECT_EQ(requests.last().json()["startSeq"], 32);
    EXPECT_EQ(state.model().count(), 31);
    EXPECT_EQ(state.model().at(0).messageSeq, 20);
    EXPECT_EQ(state.oldestSequence(), 20);
    EXPECT_FALSE(state.loadingOlder());
}

TEST_F(LocalStoreConversationTest, ADeeplyNestedPushIsDroppedAndTheNextMessageShows)
{
    storeRows(40, 49);
    auto state = std::make_unique<ConversationPageState>(desktopInputs());
    state->start();
    EVENTUALLY_EQ(state->model().count(), 10, 3000);

    const QByteArray deep = R"({"type":1,"content":)" + QByteArray(20000, '[') + QByteArray(20000, ']') + "}";
    imServer.push({pushFrom(QStringLiteral("u7"), 50, deep)});
    imServer.push({pushFrom(QStringLiteral("u7"), 51, textPayload(QStringLiteral("之后")))});
    EVENTUALLY_EQ(state->model().count(), 11, 3000);
    EXPECT_EQ(state->model().messages().last().text, QStringLiteral("之后"));
    // Both are acknowledged: the server does not push the refused one again.
    const auto acknowledged = [&](quint64 seq) {
        const auto acks = imServer.recvacks();
        return std::any_of(acks.begin(), acks.end(), [&](const auto &ack) { return ack.messageSeq == seq; });
    };
    EVENTUALLY_TRUE(acknowledged(50) && acknowledged(51), 3000);

    // Reopening reads the stored rows (and the snapshot) again.
    state.reset();
    ConversationPageState reopened(desktopInputs());
    reopened.start();
    EVENTUALLY_TRUE(!reopened.model().isEmpty() && reopened.model().messages().last().text == QStringLiteral("之后"),
                    3000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (reopened.model().count()) == (11); }));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(reopened.model().count(), 11);
}
