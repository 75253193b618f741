// The snapshot load against a real loopback backend: the seven request shapes, and a load that
// fails as a whole when any one call fails.
#include "app/backend/api_exception.h"
#include "app/backend/session_store.h"
#include "app/messaging/im_repository.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"


#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::fakes;
using kestrin::backend::Json;

namespace {

// Loads the message centre snapshot through a real repository from a fake HTTP server on the
// loopback interface. The fixture starts the server, routes the snapshot paths to a shared data
// object and builds the repository from the server's address; a test then changes the data, calls
// load() and inspects the snapshot, the recorded requests or the exception. The data is shared
// with the routes, so what a test sets after SetUp still shapes the answers.
struct SnapshotFixture : ::testing::Test {
    FakeHttpServer server;
    std::shared_ptr<FakeCentreData> data = std::make_shared<FakeCentreData>();
    std::shared_ptr<messaging::ImRepository> repository;

    void SetUp() override
    {
        // The server listens before its address is read, because the repository is built from that
        // address.
        ASSERT_TRUE(server.listen());
        routeMessageCentreSnapshot(server, data);
        backend::SignedInUser user;
        user.id = QStringLiteral("7");
        repository = messaging::createImRepository(
            backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), QStringLiteral(" ")}, user);
        // Creation gives a null pointer when the address or the token is blank, so this stops the
        // test before the pointer is used.
        ASSERT_TRUE(repository);
        repository->apiClient().setTimeouts(kestrin::testing::loopbackTimeouts());
    }

    messaging::MessageCentreSnapshot load()
    {
        // Blocks until the task is done; an ApiException from the load comes out of this call,
        // which the failure test relies on.
        return waitForTask(repository->loadMessageCentreSnapshot(std::nullopt));
    }
};

}  // namespace

// Text made only of spaces counts as missing. A missing address or token means no repository,
// while a blank tenant is accepted and becomes nullopt instead of being kept as a space.
TEST(CentreRepositoryTest, NoRepositoryWithoutAddressOrToken)
{
    const backend::SignedInUser user;
    EXPECT_FALSE(messaging::createImRepository({QStringLiteral(" "), QStringLiteral("t"), {}}, user));
    EXPECT_FALSE(messaging::createImRepository({QStringLiteral("http://h"), QStringLiteral("  "), {}}, user));
    const auto repository = messaging::createImRepository({QStringLiteral("http://h"), QStringLiteral("t"), QStringLiteral(" ")}, user);
    ASSERT_TRUE(repository);
    EXPECT_EQ(repository->apiClient().tenantId(), std::nullopt);
}

TEST_F(SnapshotFixture, SevenRequestsOfTheExactShape)
{
    data->conversations = Json::array({fakeConversation(QStringLiteral("1001"), 1, 2, 9, 1700000000, QStringLiteral("张三"))});
    data->notices = Json::parse(R"([{"id": 1, "title": "审批通过"}])");
    data->noticeUnreadCount = 4;
    data->orgMembers = Json::parse(R"([{"user": {"id": 8, "name": "李四"}, "dept": {"name": "研发"}}])");
    data->friends = Json::parse(R"([{"friendUserId": 12, "user": {"name": "王五"}}])");
    data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20}])");
    data->outgoingRequests = Json::parse(R"([{"relationId": 2, "targetUserId": 21}])");

    const messaging::MessageCentreSnapshot snapshot = load();
    // The size is asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(snapshot.conversations.size(), 1);
    EXPECT_EQ(snapshot.conversations[0].title, QStringLiteral("张三"));
    EXPECT_EQ(snapshot.notices.size(), 1);
    EXPECT_EQ(snapshot.noticeUnreadCount, 4);
    ASSERT_EQ(snapshot.contactGroups.size(), 2);  // 研发 and the recent peer 1001
    EXPECT_EQ(snapshot.friends.size(), 1);
    // One incoming and one outgoing request are merged into a single list, which makes two.
    EXPECT_EQ(snapshot.friendRequests.size(), 2);

    // Seven requests in total, together with exactly one on each of the seven paths checked below,
    // leaves no room for an extra or repeated call.
    ASSERT_EQ(server.requestCount(), 7);
    // value(0) gives a default request when the list is empty, so a missing call is reported as a
    // failure and does not crash the checks that follow.
    const auto only = [&](const QString &path) {
        const QList<FakeRequest> requests = server.requestsTo(path);
        EXPECT_EQ(requests.size(), 1) << path.toStdString();
        return requests.value(0);
    };
    const FakeRequest sync = only(kFakeConversationSyncPath);
    EXPECT_EQ(sync.method, QByteArray("POST"));
    EXPECT_TRUE(sync.body.isEmpty());
    EXPECT_EQ(sync.rawTarget, QByteArray("/im/conversations/sync"));
    EXPECT_EQ(only(kFakeNoticePagePath).rawTarget, QByteArray("/im/systemNotice/page?pageNumber=0&pageSize=20"));
    EXPECT_EQ(only(kFakeNoticeUnreadPath).rawTarget, QByteArray("/im/systemNotice/unread-count"));
    EXPECT_EQ(only(kFakeOrgMembersPath).rawTarget,
              QByteArray("/userOrg/page?pageNumber=0&pageSize=200&enable=true&imEnabled=true"));
    for (const QString &path : {kFakeFriendsPath, kFakeIncomingRequestsPath, kFakeOutgoingRequestsPath}) {
        const FakeRequest request = only(path);
        EXPECT_EQ(request.method, QByteArray("GET"));
        // The raw target equals the bare path, so these three calls carry no query string.
        EXPECT_EQ(request.rawTarget, path.toUtf8());
    }
    // The header holds the token as it is, with no scheme word such as Bearer before it.
    for (const FakeRequest &request : server.requests())
        EXPECT_EQ(request.header("authorization"), QByteArray("tok"));
}

TEST_F(SnapshotFixture, CallsRunAtTheSameTime)
{
    // Holding every answer back for 250 ms gives the other calls time to arrive while the first is
    // still open.
    data->delayMs = 250;
    load();
    // Calls made one after another would each wait for the answer before them.
    EXPECT_GT(server.mostUnansweredAtOnce(), 1);
}

TEST_F(SnapshotFixture, OneFailingCallFailsTheWholeLoad)
{
    struct Case {
        const char *name;
        QString path;
        FakeResponse response;
        const char *message;  // empty: any message
    };
    FakeResponse silent;
    silent.neverAnswer = true;
    const Case cases[] = {
        {"server error", kFakeNoticePagePath, FakeResponse::text("boom", 500), ""},
        {"malformed json", kFakeFriendsPath, FakeResponse::text("{not json", 200, "application/json"), "接口返回格式不正确"},
        {"envelope code", kFakeIncomingRequestsPath, FakeResponse::envelope(nullptr, 5001, QStringLiteral("好友服务维护中")), "好友服务维护中"},
        {"never answers", kFakeConversationSyncPath, silent, "服务器响应超时，请稍后重试"},
    };
    for (const Case &c : cases) {
        // Only one path may fail per case, so the replacement of the case before is removed first.
        data->replaced.clear();
        data->replaced.insert(c.path, c.response);
        // The silent call ends at its head's limit.
        repository->apiClient().setTimeouts(c.response.neverAnswer ? kestrin::testing::shortHeadTimeouts(1000)
                                                                   : kestrin::testing::loopbackTimeouts());
        // Without this, requests recorded in an earlier case would satisfy the counts at the end
        // of this one.
        server.clearRequests();
        try {
            load();
            // Reached only when load() returns normally, which means the failed call was
            // swallowed.
            ADD_FAILURE() << c.name << ": the load succeeded";
        } catch (const backend::ApiException &error) {
            // Tests the first character: an empty expectation accepts any message as long as there
            // is one, as for the plain 500 answer.
            if (*c.message)
                EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.name;
            else
                EXPECT_FALSE(error.message().isEmpty()) << c.name;
        }
        // The other calls were all made (and waited for) before the load failed.
        for (const QString &path : {kFakeConversationSyncPath, kFakeNoticeUnreadPath, kFakeOrgMembersPath, kFakeOutgoingRequestsPath})
            EXPECT_GE(server.requestsTo(path).size(), 1) << c.name << " " << path.toStdString();
    }
}
