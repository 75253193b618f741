// The conversation list's row calls of the repository: the channel id travels as one path segment
// whatever it contains, and an id a URL would read as a folder step sends nothing.
#include "app/backend/api_exception.h"
#include "app/backend/session_store.h"
#include "app/messaging/im_repository.h"
#include "fakes/fake_http_server.h"
#include "fakes/wait_for_task.h"

#include <gtest/gtest.h>

using namespace kestrin;

namespace {

// Sends the repository's pin and delete calls to a fake HTTP server and compares the raw requests
// it records. SetUp must listen first, because the repository is built with the running server's
// base URL. One wildcard route then answers both calls with an empty success envelope whatever id
// is in the path, so a test judges the requests and not the answers.
struct ConversationRowCallsTest : ::testing::Test {
    fakes::FakeHttpServer server;
    std::shared_ptr<messaging::ImRepository> repository;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.route("*", QStringLiteral("/im/conversations/*"), fakes::FakeResponse::envelope(nullptr));
        backend::SignedInUser user;
        user.id = QStringLiteral("7");
        repository = messaging::createImRepository(backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}}, user);
        ASSERT_TRUE(repository);
    }
};

}  // namespace

TEST_F(ConversationRowCallsTest, ChannelIdsArePercentEncodedAsOneSegment)
{
    const QList<std::pair<QString, QByteArray>> cases{
        {QStringLiteral("12"), "/im/conversations/12"},
        {QStringLiteral("a/b c?d#e"), "/im/conversations/a%2Fb%20c%3Fd%23e"},
        {QStringLiteral("群..1"), "/im/conversations/%E7%BE%A4..1"},
    };
    for (const auto &[id, path] : cases) {
        server.clearRequests();
        fakes::waitForTask(repository->postConversationPinned(id, 2, true));
        fakes::waitForTask(repository->deleteImConversation(id, 1));
        ASSERT_EQ(server.requests().size(), 2) << id.toStdString();
        const fakes::FakeRequest pin = server.requests()[0];
        EXPECT_EQ(pin.method, "POST");
        // The raw target is compared because a decoded path would hide the difference between
        // a%2Fb, which is one segment, and a/b, which is two.
        EXPECT_EQ(pin.rawTarget, path + "/pin?channelType=2");
        EXPECT_EQ(pin.json(), nlohmann::ordered_json({{"pinned", true}}));
        const fakes::FakeRequest removal = server.requests()[1];
        EXPECT_EQ(removal.method, "DELETE");
        EXPECT_EQ(removal.rawTarget, path + "?channelType=1");
        EXPECT_TRUE(removal.body.isEmpty());
    }
}

TEST_F(ConversationRowCallsTest, BlankOrDotOnlyIdsFailWithoutARequest)
{
    // URL resolution drops dot segments, so an id of .. would turn /im/conversations/.. into /im.
    // The id 群..1 above is accepted because dots inside a longer segment mean nothing special.
    for (const QString &id : {QString(), QStringLiteral("  "), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_THROW(fakes::waitForTask(repository->postConversationPinned(id, 1, false)), backend::ApiException) << id.toStdString();
        EXPECT_THROW(fakes::waitForTask(repository->deleteImConversation(id, 1)), backend::ApiException) << id.toStdString();
    }
    // Checked once after all eight calls, so a single one that reached the server fails the test.
    EXPECT_EQ(server.requestCount(), 0);
}
