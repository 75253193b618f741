// Where a conversation's messages come from: the client's store through the library sync (answered
// once, 20 s at most), the backend otherwise; the read, recall and recall-command rules.
#include "messaging_test_support.h"

#include "app/backend/api_exception.h"
#include "app/messaging/conversation_history.h"

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWuKongServer;
using kestrin::fakes::waitForTask;

namespace {

class HistoryTest : public ::testing::Test {
protected:
    explicit HistoryTest(int syncLimitMs = kestrin::testing::kWaitCeilingMs)
        : service{loopbackServiceSettings(folder.path(), syncLimitMs)}
    {
    }

    void SetUp() override
    {
        backend.envelope("GET", QStringLiteral("/im/bootstrap"), bootstrapData(imServer.listenTcp()));
        backend.envelope("POST", QStringLiteral("/im/conversations/sync"), Json{{"conversations", Json::array()}});
        store = signedInStore(backend.baseUrl());
        repo = createImRepository(store->connection(), *store->user());
    }

    void setUpSession()
    {
        waitForTask(service.syncSession(*store));
        ASSERT_TRUE(service.isSessionReady());
    }

    void answerSync(const char *data)
    {
        FakeResponse response = FakeResponse::envelope(Json::parse(data));
        backend.respond("POST", QStringLiteral("/im/messages/sync"), response);
    }

    IsolatedPreferences preferences;
    QTemporaryDir folder;
    FakeBackend backend;
    FakeWuKongServer imServer;
    ImConnectionService service;
    std::unique_ptr<kestrin::backend::SessionStore> store;
    std::shared_ptr<ImRepository> repo;
};

// The library sync's limit is the subject: short, against a backend that holds its answer.
class HistorySyncLimitTest : public HistoryTest {
protected:
    HistorySyncLimitTest() : HistoryTest(400) {}
};

const char *kDescendingPage = R"({"pageInfo": {"more": "1", "minSeq": 3, "maxSeq": 5}, "messages": [
    {"channelId": "u2", "messageSeq": 5, "timestamp": 50, "contentObject": {"text": "five"}},
    {"channelId": "u2", "messageSeq": 3, "timestamp": 20, "contentObject": {"text": "three-b"}},
    {"channelId": "u2", "messageSeq": 3, "timestamp": 10, "contentObject": {"text": "three-a"}},
    {"messageSeq": 4}]})";

}  // namespace

TEST_F(HistoryTest, BackendPagesAreSortedAndMoreReadsOnlyOne)
{
    answerSync(kDescendingPage);
    const MessagePage page = waitForTask(repo->syncChannelMessages(QStringLiteral("u2"), 1, 0, 20, 0));
    ASSERT_EQ(page.messages.size(), 3);
    EXPECT_EQ(page.messages[0].text, QStringLiteral("three-a"));
    EXPECT_EQ(page.messages[1].text, QStringLiteral("three-b"));
    EXPECT_EQ(page.messages[2].text, QStringLiteral("five"));
    EXPECT_TRUE(page.more);
    EXPECT_EQ(page.minSeq, 3);
    EXPECT_EQ(page.maxSeq, 5);
    answerSync(R"({"pageInfo": {"more": 2}, "messages": []})");
    EXPECT_FALSE(waitForTask(repo->syncChannelMessages(QStringLiteral("u2"), 1, 0, 20, 0)).more);
}

// A message whose content nests past the limit loses that content; the page and its other messages stand.
TEST_F(HistoryTest, AMessageNestedTooDeepDoesNotTakeItsPageWithIt)
{
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    const std::string body = R"({"code":0,"data":{"pageInfo":{"more":0},"messages":[)"
                             R"({"channelId":"u2","messageSeq":1,"timestamp":10,"contentObject":{"text":)" + deep + "}},"
                             R"({"channelId":"u2","messageSeq":2,"timestamp":20,"contentObject":{"text":"after"}}]}})";
    backend.respond("POST", QStringLiteral("/im/messages/sync"),
                    FakeResponse::text(QByteArray::fromStdString(body), 200, "application/json"));
    const MessagePage page = waitForTask(repo->syncChannelMessages(QStringLiteral("u2"), 1, 0, 20, 0));
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages[1].text, QStringLiteral("after"));
    EXPECT_NE(page.messages[0].text, QStringLiteral("after"));
}

TEST_F(HistoryTest, DesktopPagesComeThroughTheLibraryAndAreStored)
{
    setUpSession();
    answerSync(R"({"pageInfo": {"more": 1}, "messages": [
        {"channelId": "u2", "messageSeq": 8, "fromUid": "u2", "timestamp": 1700000000, "type": 1, "contentObject": "eight"},
        {"channelId": "u2", "messageSeq": 6, "fromUid": "u2", "timestamp": 1700000000, "type": 1, "contentObject": "six"}]})");
    const MessagePage page = waitForTask(loadMessagePage(service, *repo, true, QStringLiteral("u2"), 1, 0, 20, 0));
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages[0].text, QStringLiteral("eight"));  // in the order the library gave
    EXPECT_EQ(page.minSeq, 6);
    EXPECT_EQ(page.maxSeq, 8);
    EXPECT_TRUE(page.more);

    const auto recent = waitForTask(readRecentLocalMessages(service, QStringLiteral("u2"), 1));
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].messageSeq, 6);
    const auto older = waitForTask(readOlderLocalMessages(service, 8, QStringLiteral(" u2 "), 1));
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older[0].messageSeq, 6);

    const auto pageRequests = [&] { return backend.requestsTo(QStringLiteral("/im/messages/sync")).size(); };
    const auto before = pageRequests();
    EXPECT_TRUE(waitForTask(readOlderLocalMessages(service, 1, QStringLiteral("u2"), 1)).isEmpty());
    EXPECT_EQ(pageRequests(), before);
    // The compact layout always asks the backend.
    kestrin::fakes::finishTask(loadMessagePage(service, *repo, false, QStringLiteral("u2"), 1, 0, 20, 0));
    EXPECT_EQ(pageRequests(), before + 1);
}

TEST_F(HistorySyncLimitTest, ALibrarySyncWithoutAnswerGivesUpOnceTurnsTheCacheOffAndFallsBack)
{
    setUpSession();
    FakeResponse held;
    held.held = std::make_shared<kestrin::fakes::HeldResponse>();
    backend.respond("POST", QStringLiteral("/im/messages/sync"), held);
    DiagnosticCapture diagnostics;
    const WuKongImSyncResult result =
        waitForTask(syncChannelThroughLibrary(service, QStringLiteral("u2"), 1, 20, 0, 0));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.messages.isEmpty());
    EXPECT_FALSE(service.isPersistentCacheActive());
    EXPECT_TRUE(diagnostics.contains(
        QStringLiteral("persistent cache disabled for current session; remote fallback enabled: channel sync timed out for u2/1")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("local message sync timed out: channel=u2 type=1 start=0 mode=0")));
    // The late answer is dropped; the next load goes straight to the backend. On a busy machine the
    // sync may have given up before this server read the request that is already on its way.
    EVENTUALLY_TRUE(held.held->isAttached(), 3000);
    held.held->writeWhole(200, FakeResponse::envelope(Json::parse(kDescendingPage)).body, "application/json");
    kestrin::testing::waitToRuleOut(300);
    answerSync(kDescendingPage);
    const MessagePage page = waitForTask(loadMessagePage(service, *repo, true, QStringLiteral("u2"), 1, 0, 20, 0));
    EXPECT_EQ(page.messages.size(), 3);
    EXPECT_EQ(page.minSeq, 3);
}

TEST_F(HistoryTest, RecallChecksRunInOrderBeforeAnyRequest)
{
    struct Case {
        QString channelId;
        int channelType;
        qint64 seq;
        QString message;
    };
    const std::vector<Case> cases = {
        {"  ", 0, 0, "频道ID不能为空"},
        {"u2", 0, 0, "频道类型不正确"},
        {"u2", 1, 0, "消息序列号不正确"},
    };
    for (const Case &c : cases) {
        try {
            waitForTask(repo->recallChatMessage(c.channelId, c.channelType, c.seq));
            ADD_FAILURE() << "no error";
        } catch (const kestrin::backend::ApiException &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    waitForTask(repo->markConversationRead(QStringLiteral("u2"), 1, 0));
    EXPECT_EQ(backend.requestCount(), 0);

    backend.envelope("POST", QStringLiteral("/im/messages/recall"), Json::object());
    backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    waitForTask(repo->recallChatMessage(QStringLiteral(" u2"), 1, 7));
    waitForTask(repo->markConversationRead(QStringLiteral("u2"), 1, 7));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/recall")).first().json(),
              Json::parse(R"({"channelId": " u2", "channelType": 1, "messageSeq": 7})"));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/conversations/read")).first().json(),
              Json::parse(R"({"channelId": "u2", "channelType": 1, "messageSeq": 7})"));
}

TEST(RecallCommandTest, OnlyARecallCommandGivesItsSequence)
{
    const std::vector<std::pair<QString, qint64>> cases = {
        {R"({"cmd": "message_recall", "messageSeq": "12"})", 12},
        {R"({"cmd": " message_recall ", "messageSeq": 9})", 9},
        {R"({"cmd": "message_recall", "messageSeq": "x"})", 0},
        {R"({"cmd": "other", "messageSeq": 9})", 0},
        {R"([1, 2])", 0},
        {"not json", 0},
        {"   ", 0},
    };
    for (const auto &[text, seq] : cases)
        EXPECT_EQ(parseRecallCommand(text), seq) << text.toStdString();
}

TEST(ImEventTest, TimestampsBecomeMillisecondsAndOwnZeroIsNow)
{
    kestrin::messaging::im::WkMessage row;
    row.fromUid = QStringLiteral("me");
    row.contentType = 1;
    row.content = QStringLiteral(R"({"type":1,"content":"  "})");
    row.timestamp = 1700000000;
    EXPECT_EQ(toWuKongImMessage(row, QStringLiteral("me"), 42).timestamp, 1700000000000);
    EXPECT_EQ(toWuKongImMessage(row, QStringLiteral("me"), 42).text, row.content);  // blank display text
    row.timestamp = 1700000000123;
    EXPECT_EQ(toWuKongImMessage(row, QStringLiteral("me"), 42).timestamp, 1700000000123);
    row.timestamp = 0;
    EXPECT_EQ(toWuKongImMessage(row, QStringLiteral("me"), 42).timestamp, 42);
    EXPECT_EQ(toWuKongImMessage(row, QStringLiteral("other"), 42).timestamp, 0);
    EXPECT_FALSE(toWuKongImMessage(row, QString(), 42).mine);

    const std::vector<std::pair<int, QString>> labels = {{2, "[图片]"}, {4, "[语音]"}, {5, "[视频]"},
                                                         {7, "[名片]"}, {8, "[未知消息]"}, {99, "[未知消息]"}};
    for (const auto &[type, label] : labels)
        EXPECT_EQ(kestrin::messaging::im::wkDisplayText(type, QStringLiteral("{}")), label);
}
