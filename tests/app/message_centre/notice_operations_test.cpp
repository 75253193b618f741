// Opening notices (detail, read mark, friend request), the detail generation, and answering a
// friend request from its notice, against a real loopback backend.
#include "app/backend/answer_lost.h"
#include "app/message_centre/message_centre_state.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"
#include "support/snack_recorder.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::fakes;
using namespace kestrin::message_centre;
using Json = nlohmann::ordered_json;

namespace {

// Loads a MessageCentreState with three notices and one friend request from a loopback server,
// then opens or answers notices as the user would. Tests change the server's replies through data
// before acting, and afterwards compare the state, the messages shown and the requests the server
// received.
struct NoticeFixture : ::testing::Test {
    FakeHttpServer server;
    std::shared_ptr<FakeCentreData> data = std::make_shared<FakeCentreData>();
    std::unique_ptr<QWidget> page;
    std::unique_ptr<MessageCentreState> state;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        routeFriendCalls(server, data);
        // Notices 5 and 7 are unread and 6 is read, which agrees with the unread count of 2 below.
        // The bizKey of notice 7 joins the relationId and requestedAt of the request that follows,
        // and that is how the two belong together.
        data->notices = Json::parse(R"([
            {"id": 5, "title": "审批提醒", "content": "摘要"},
            {"id": 6, "title": "已读通知", "read": true},
            {"id": 7, "title": "好友申请", "bizType": "IM_FRIEND_REQUEST_INVITE", "bizKey": "40:2026-03-01 10:00:00"}])");
        data->noticeUnreadCount = 2;
        data->incomingRequests = Json::parse(R"([{"relationId": 40, "requesterUserId": 20, "requestedAt": "2026-03-01 10:00:00"}])");
        // The detail carries a different text from the list entry, so a test can tell whether the
        // summary or the loaded detail is being shown.
        data->replaced.insert(QStringLiteral("/im/systemNotice/5"),
                              FakeResponse::envelope(Json::parse(R"({"id": 5, "title": "审批提醒", "content": "完整内容"})")));
        data->replaced.insert(QStringLiteral("/im/systemNotice/7"),
                              FakeResponse::envelope(Json::parse(R"({"id": 7, "title": "好友申请", "bizType": "IM_FRIEND_REQUEST_INVITE",
                                                                     "bizKey": "40:2026-03-01 10:00:00"})")));
        page = std::make_unique<QWidget>();
        page->resize(600, 500);
        page->show();
        CentreSession session;
        session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}};
        session.user.id = QStringLiteral("7");
        session.sessionKey = backend::sessionScopeKey(session.connection);
        state = std::make_unique<MessageCentreState>(session);
        state->setHostPage(page.get());
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->data().loading; }, 5000));
        // The order matters: the load finishes first, then the notices tab is selected, and only
        // then is the request log emptied, so the tests count nothing but their own calls.
        state->selectMessageCentreTab(1, true);
        server.clearRequests();
    }

    // Searches the state's current list on each call, so calling it again after an operation shows
    // the updated read mark. An unknown id gives a default notice rather than a failure.
    NoticeItem notice(qint64 id) const
    {
        for (const NoticeItem &n : state->data().notices)
            if (n.id == id)
                return n;
        return {};
    }
    // Counts read calls for whichever notice, since the log was last cleared; comparing totals
    // shows that no additional one was sent.
    int readCalls() const
    {
        int n = 0;
        for (const FakeRequest &r : server.requests())
            n += r.method == "POST" && r.path.endsWith(QLatin1String("/read")) ? 1 : 0;
        return n;
    }
    kestrin::testing::SnackRecorder snacks;
};

}  // namespace

TEST_F(NoticeFixture, OpeningAnUnreadNoticeShowsItsDetailAndMarksItReadAfterTheServer)
{
    // Keeping the task unawaited lets the next lines see the state while the detail is still on
    // its way: the list's summary is shown and the loading flag is set.
    auto opening = state->openNotice(notice(5), true);
    EXPECT_TRUE(state->data().noticeDetailLoading);
    EXPECT_EQ(state->data().selectedNotice->body, QStringLiteral("摘要"));
    EXPECT_FALSE(notice(5).read);  // not optimistic
    waitForTask(std::move(opening));
    EXPECT_FALSE(state->data().noticeDetailLoading);
    EXPECT_EQ(state->data().selectedNotice->body, QStringLiteral("完整内容"));
    EXPECT_TRUE(state->data().selectedNotice->read);
    EXPECT_TRUE(notice(5).read);
    EXPECT_EQ(state->data().noticeUnreadCount, 1);
    ASSERT_EQ(readCalls(), 1);
    // The read call names its notice in the path alone and sends an empty body.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/im/systemNotice/5/read")).value(0).body, QByteArray());

    // A notice that is already read causes no further read call, so both counts stay at 1.
    waitForTask(state->openNotice(notice(6), true));  // already read
    EXPECT_EQ(readCalls(), 1);
    EXPECT_EQ(state->data().noticeUnreadCount, 1);
}

TEST_F(NoticeFixture, UnreadCountNeverGoesBelowZero)
{
    // Makes the count disagree with the list, where notice 5 is still unread. Marking it read
    // would take the count from 0 to −1 if it were not held at zero.
    state->applyCentreState([](MessageCentreData &d) { d.noticeUnreadCount = 0; });
    waitForTask(state->openNotice(notice(5), true));
    EXPECT_TRUE(notice(5).read);
    EXPECT_EQ(state->data().noticeUnreadCount, 0);
}

TEST_F(NoticeFixture, FailedDetailKeepsTheSummaryAndAFailedReadChangesNothing)
{
    // Inserting under the same path replaces the detail set up by the fixture. The two calls fail
    // in different ways: the detail with HTTP status 502, the read call with an envelope carrying
    // code 9.
    data->replaced.insert(QStringLiteral("/im/systemNotice/5"), FakeResponse::text("down", 502));
    data->replaced.insert(QStringLiteral("/im/systemNotice/5/read"), FakeResponse::envelope(nullptr, 9, QStringLiteral("忙")));
    waitForTask(state->openNotice(notice(5), true));
    EXPECT_FALSE(snacks.shown().isEmpty());
    EXPECT_EQ(state->data().selectedNotice->body, QStringLiteral("摘要"));
    EXPECT_FALSE(state->data().selectedNotice->read);
    EXPECT_FALSE(notice(5).read);
    EXPECT_EQ(state->data().noticeUnreadCount, 2);
    // The read call was attempted although the detail had failed; the two do not depend on each
    // other.
    EXPECT_EQ(readCalls(), 1);
}

TEST_F(NoticeFixture, TwoNoticesOpenedQuicklyEndOnTheSecond)
{
    // Takes a copy of the fixture's reply and delays it, so that notice 5 is still loading when
    // notice 6 is opened and answers last.
    FakeResponse slow = data->replaced.value(QStringLiteral("/im/systemNotice/5"));
    slow.delayMs = 400;
    data->replaced.insert(QStringLiteral("/im/systemNotice/5"), slow);
    auto first = state->openNotice(notice(5), true);
    auto second = state->openNotice(notice(6), true);
    waitForTask(std::move(second));
    EXPECT_EQ(state->data().selectedNotice->id, 6);
    // Only now does the late detail for notice 5 arrive, and it must neither replace the selection
    // nor leave the loading flag set.
    waitForTask(std::move(first));
    EXPECT_EQ(state->data().selectedNotice->id, 6);
    EXPECT_FALSE(state->data().noticeDetailLoading);
    EXPECT_TRUE(notice(5).read);  // the read mark still lands
}

// Switching tabs gives up the open notice. Its reply arrives while another tab is shown, and
// coming back must not find it selected.
TEST_F(NoticeFixture, LeavingTheTabDropsTheLoadingDetail)
{
    FakeResponse slow = data->replaced.value(QStringLiteral("/im/systemNotice/5"));
    slow.delayMs = 200;
    data->replaced.insert(QStringLiteral("/im/systemNotice/5"), slow);
    auto opening = state->openNotice(notice(5), true);
    state->selectMessageCentreTab(2, true);
    waitForTask(std::move(opening));
    state->selectMessageCentreTab(1, true);
    EXPECT_EQ(state->data().selectedNotice, std::nullopt);
}

TEST_F(NoticeFixture, InvitationFindsItsRequestAndAnswersIt)
{
    waitForTask(state->openNotice(notice(7), true));
    ASSERT_TRUE(state->data().selectedNoticeRequest);
    // A copy, because answering may replace the card held in the state while the test still needs
    // the original.
    const FriendRequestCard card = *state->data().selectedNoticeRequest;
    EXPECT_EQ(card.id, 40);

    const FriendRequestCard accepted = waitForTask(state->respondToFriendRequestNotice(notice(7), card, true));
    EXPECT_EQ(accepted.status, QStringLiteral("ACCEPTED"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已同意好友申请")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/im/friends/requests/40/accept")).size(), 1);

    // Two cards that cannot be answered come back unchanged and send nothing: one that is already
    // accepted, and one marked as outgoing, which the other side has to answer.
    server.clearRequests();
    EXPECT_EQ(waitForTask(state->respondToFriendRequestNotice(notice(7), accepted, false)), accepted);
    FriendRequestCard outgoing = card;
    outgoing.outgoing = true;
    EXPECT_EQ(waitForTask(state->respondToFriendRequestNotice(notice(7), outgoing, true)), outgoing);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(NoticeFixture, FailedAnswerReloadsTheRequest)
{
    data->replaced.insert(QStringLiteral("/im/friends/requests/40/reject"),
                          FakeResponse::envelope(nullptr, 4002, QStringLiteral("该申请已被处理")));
    // Changes only the server's list. The state still holds the request it loaded in SetUp, so the
    // card taken below is the old one and ACCEPTED can only come from reading the request again.
    data->incomingRequests = Json::parse(R"([{"relationId": 40, "requesterUserId": 20, "status": "ACCEPTED"}])");
    const FriendRequestCard card = *state->findLocalFriendRequestForNotice(notice(7));
    const FriendRequestCard shown = waitForTask(state->respondToFriendRequestNotice(notice(7), card, false));
    EXPECT_EQ(shown.status, QStringLiteral("ACCEPTED"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("该申请已被处理")), 3000) << snacks.shownList().toStdString();
    // The reloaded request is also kept in the state, not just returned to the caller.
    EXPECT_EQ(state->findLocalFriendRequestForNotice(notice(7))->status, QStringLiteral("ACCEPTED"));
}

// An answer lost on its way back is no failure: the notice says the outcome is unknown, and the
// request read again shows what became of it.
TEST_F(NoticeFixture, ALostAnswerIsToldAsUnknownAndTheRequestIsReadAgain)
{
    // The connection is closed without a reply, so the client cannot know whether the accept took
    // effect.
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    data->replaced.insert(QStringLiteral("/im/friends/requests/40/accept"), dropped);
    // Stands for an accept that did reach the server: reading the request again finds it accepted,
    // although the answer itself was lost.
    data->incomingRequests = Json::parse(R"([{"relationId": 40, "requesterUserId": 20, "status": "ACCEPTED"}])");
    const FriendRequestCard card = *state->findLocalFriendRequestForNotice(notice(7));
    const FriendRequestCard shown = waitForTask(state->respondToFriendRequestNotice(notice(7), card, true));
    EXPECT_EQ(shown.status, QStringLiteral("ACCEPTED"));
    EVENTUALLY_TRUE(snacks.takeShown(backend::kAnswerLostNotice), 3000) << snacks.shownList().toStdString();
    // The general failure message must not appear beside the one about the unknown outcome.
    EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("操作失败"))) << snacks.shownList().toStdString();
}
