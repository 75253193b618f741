// Friend calls with their exact requests, the request handlers' guards and optimistic status,
// direct chats and the delete confirmation, against a real loopback backend.
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/message_centre/message_centre_state.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/wait_for_task.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::fakes;
using namespace kestrin::message_centre;
using Json = nlohmann::ordered_json;

namespace {

// Runs the centre's friend and direct chat operations against a fake server whose answers come
// from the shared data object, which a test may change at any time. SetUp fills that data before
// it builds the state, because construction starts the first load; it then waits for the load and
// clears the request log, so that a test counts its own calls. The seed holds request 1 (incoming,
// pending), 2 (incoming, accepted), 3 (outgoing) and conversation 1:30 of organisation 100.
// Members are destroyed in reverse order, so the state goes before its page and the server.
struct FriendFixture : ::testing::Test {
    FakeHttpServer server;
    std::shared_ptr<FakeCentreData> data = std::make_shared<FakeCentreData>();
    std::unique_ptr<QWidget> page;
    std::unique_ptr<MessageCentreState> state;

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        routeMessageCentreSnapshot(server, data);
        routeFriendCalls(server, data);
        data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20, "requester": {"name": "甲"}},
                                                 {"relationId": 2, "requesterUserId": 21, "status": "ACCEPTED"}])");
        data->outgoingRequests = Json::parse(R"([{"relationId": 3, "targetUserId": 22}])");
        data->conversations = Json::array({fakeConversation(QStringLiteral("30"), 1, 4, 9, 1700000000, QStringLiteral("老朋友"))});
        data->conversations[0]["sourceOrgId"] = 100;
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
        server.clearRequests();
    }

    // Every call but the snapshot's reads.
    QList<FakeRequest> friendCalls() const
    {
        QList<FakeRequest> calls;
        // The conversation sync is ruled out by its path because the method test alone does not
        // cover it, although it belongs to the snapshot.
        for (const FakeRequest &r : server.requests())
            if (r.method != "GET" && r.path != kFakeConversationSyncPath)
                calls.append(r);
        return calls;
    }
    // An id that is not listed gives a null string, so a check for PENDING also fails when the
    // card has vanished.
    QString statusOf(qint64 id) const
    {
        for (const FriendRequestCard &r : state->data().friendRequests)
            if (r.id == id)
                return r.status;
        return {};
    }
    kestrin::testing::SnackRecorder snacks;
    // True once a sync request is in the log, so the log must have been cleared since the last
    // refresh. It shows that a refresh began, not that its answer was applied.
    bool refreshed(int ms = 3000)
    {
        return kestrin::testing::waitFor([&] { return !server.requestsTo(kFakeConversationSyncPath).isEmpty(); }, ms);
    }
};

}  // namespace

TEST_F(FriendFixture, RepositoryCallsAreExact)
{
    messaging::ImRepository &repository = *state->repository();
    // The remark is trimmed, so "  hi " is sent as hi, and one that is blank after trimming leaves
    // the remark key out of the body.
    waitForTask(repository.sendFriendRequest(QStringLiteral("  hi "), 5));
    waitForTask(repository.sendFriendRequest(QStringLiteral("   "), 6));
    waitForTask(repository.openDirectConversation(QStringLiteral("GLOBAL_FRIEND"), 5));
    waitForTask(repository.acceptFriendRequest(11));
    waitForTask(repository.rejectFriendRequest(12));
    waitForTask(repository.withdrawFriendRequest(13));
    waitForTask(repository.deleteFriend(14));
    const QList<FakeRequest> calls = friendCalls();
    ASSERT_EQ(calls.size(), 7);
    // Bodies are compared as bytes, so key order counts: toUserId comes before scopeType although
    // the call takes the scope first. Calls without a payload must send an empty body.
    const QList<std::tuple<QByteArray, QString, QByteArray>> expected{
        {"POST", "/im/friends/requests", R"({"toUserId":5,"remark":"hi"})"},
        {"POST", "/im/friends/requests", R"({"toUserId":6})"},
        {"POST", "/im/conversations/direct-scope", R"({"toUserId":5,"scopeType":"GLOBAL_FRIEND"})"},
        {"POST", "/im/friends/requests/11/accept", ""},
        {"POST", "/im/friends/requests/12/reject", ""},
        {"DELETE", "/im/friends/requests/13", ""},
        {"DELETE", "/im/friends/14", ""},
    };
    for (qsizetype i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].method, std::get<0>(expected[i])) << i;
        EXPECT_EQ(calls[i].path, std::get<1>(expected[i])) << i;
        EXPECT_EQ(calls[i].body, std::get<2>(expected[i])) << i;
    }

    server.clearRequests();
    // A blank phone number gives no result and is not sent at all.
    EXPECT_EQ(waitForTask(repository.searchUserByPhone(QStringLiteral("   "))), std::nullopt);
    EXPECT_EQ(server.requestCount(), 0);
    // A user without an id is dropped while the result itself stays, its relation defaulting to
    // NONE; the empty object further down gives no result at all. The number is trimmed, so " 139
    // " is sent as 139.
    data->replaced.insert(QStringLiteral("/im/friends/search"), FakeResponse::envelope(Json::parse(R"({"user": {"name": "x"}})")));
    const auto noUser = waitForTask(repository.searchUserByPhone(QStringLiteral(" 139 ")));
    ASSERT_TRUE(noUser);
    EXPECT_EQ(noUser->relationStatus, QStringLiteral("NONE"));
    EXPECT_FALSE(noUser->user);
    EXPECT_EQ(server.requests().last().rawTarget, QByteArray("/im/friends/search?phone=139"));
    data->replaced.insert(QStringLiteral("/im/friends/search"), FakeResponse::envelope(Json::object()));
    EXPECT_EQ(waitForTask(repository.searchUserByPhone(QStringLiteral("139"))), std::nullopt);

    // Each field here needs a fallback: the missing name is built from the id as 用户9, the blank
    // gender value gives way to its label, and orgName fills the current organisation. Of the
    // three post names the blank one is dropped and the number 3 becomes text.
    data->replaced.insert(QStringLiteral("/im/users/9/profile"),
                          FakeResponse::envelope(Json::parse(R"({"gender": {"value": " ", "label": "女"}, "orgName": "甲",
                                                                "postNames": ["经理", " ", 3]})")));
    const auto profile = waitForTask(repository.fetchImUserProfile(9));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, QStringLiteral("用户9"));
    EXPECT_EQ(profile->gender, QStringLiteral("女"));
    EXPECT_EQ(profile->currentOrgName, QStringLiteral("甲"));
    EXPECT_EQ(profile->postNames, (QStringList{"经理", "3"}));
}

TEST_F(FriendFixture, GuardsSendNothing)
{
    waitForTask(state->handleAcceptRequest(2));    // already accepted
    waitForTask(state->handleAcceptRequest(3));    // outgoing
    waitForTask(state->handleRejectRequest(3));    // outgoing
    waitForTask(state->handleWithdrawRequest(1));  // incoming
    waitForTask(state->handleAcceptRequest(99));   // not listed
    // The count includes reads, so a guard that held back the change but still refreshed would
    // fail here too. The short wait gives a late request time to arrive.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(statusOf(1), QStringLiteral("PENDING"));
    EXPECT_EQ(statusOf(3), QStringLiteral("PENDING"));
}

TEST_F(FriendFixture, AcceptShowsTheStatusAtOnceAndRefreshesQuietly)
{
    // The task is kept without waiting, so the next two checks run before any answer can be
    // handled: the card has to change inside the call itself. The pending count falls from 1 to 0,
    // since request 2 was accepted already and request 3 is outgoing.
    auto accepting = state->handleAcceptRequest(1);
    EXPECT_EQ(statusOf(1), QStringLiteral("ACCEPTED"));
    EXPECT_EQ(state->countPendingFriendRequests(), 0);
    waitForTask(std::move(accepting));
    ASSERT_EQ(friendCalls().size(), 1);
    EXPECT_EQ(friendCalls()[0].path, QStringLiteral("/im/friends/requests/1/accept"));
    EXPECT_TRUE(refreshed());
    // The refresh that follows an accept is a silent one, which leaves the loading flag alone.
    EXPECT_FALSE(state->data().loading);
}

TEST_F(FriendFixture, FailedAcceptShowsTheServerMessageAndTheRefreshRestoresTheStatus)
{
    // Code 4001 in the envelope marks the failure, and its message is what the user is shown. The
    // fake data still lists request 1 without a status, so the next refresh reads it as PENDING
    // and replaces the optimistic ACCEPTED.
    data->replaced.insert(QStringLiteral("/im/friends/requests/1/accept"),
                          FakeResponse::envelope(nullptr, 4001, QStringLiteral("申请已过期")));
    waitForTask(state->handleAcceptRequest(1));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("申请已过期")), 3000) << snacks.shownList().toStdString();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return statusOf(1) == QLatin1String("PENDING"); }, 3000));
}

TEST_F(FriendFixture, WithdrawTellsTheUser)
{
    waitForTask(state->handleWithdrawRequest(3));
    // value(0) yields a default request when nothing was sent, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(friendCalls().value(0).method, QByteArray("DELETE"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已撤销好友申请")), 3000) << snacks.shownList().toStdString();
    EXPECT_TRUE(refreshed());
}

TEST_F(FriendFixture, DirectChatKeepsAnExistingEntryAndOnlyChangesItsScope)
{
    // In the wide layout the chat stays selected beside the list, so the key is still set when the
    // task ends. The narrow test below ends with no selection.
    state->setWideLayoutQuery([] { return true; });
    waitForTask(state->startDirectChat(30, QStringLiteral("新名字"), QStringLiteral("GLOBAL_FRIEND")));
    const ConversationEntry &entry = state->data().conversations.first();
    EXPECT_EQ(state->data().conversations.size(), 1);
    // User 30 maps to key 1:30, which SetUp already listed, so the row keeps its title 老朋友 over
    // the name passed in. The scope is replaced, and with it the source organisation 100 is
    // cleared.
    EXPECT_EQ(entry.title, QStringLiteral("老朋友"));
    EXPECT_EQ(entry.scopeType, QStringLiteral("GLOBAL_FRIEND"));
    EXPECT_EQ(entry.sourceOrgId, std::nullopt);
    EXPECT_EQ(state->data().selectedKey, QStringLiteral("1:30"));

    waitForTask(state->startDirectChat(44, QStringLiteral("新朋友"), QStringLiteral("ORGANIZATION")));
    const ConversationEntry &created = state->data().conversations.last();
    // No row has the key 1:44, so one is added at the end of the list and marked localOnly, with a
    // fixed preview in place of a last message.
    EXPECT_TRUE(created.localOnly);
    EXPECT_EQ(created.preview, QStringLiteral("开始聊天"));
    EXPECT_EQ(created.peerUserId, 44);
    // It survives a refresh until the server lists it.
    waitForTask(state->refreshAll(false));
    EXPECT_EQ(state->data().conversations.size(), 2);
}

TEST_F(FriendFixture, NarrowDirectChatPushesThePageAfterTheTapEnds)
{
    QList<QString> pushed;
    // This pusher finishes at once, as if the user had closed the page straight away, which is why
    // the selection is empty again afterwards.
    state->setConversationPusher([&](ConversationEntry entry) -> QCoro::Task<> {
        pushed.append(entry.key());
        co_return;
    });
    // Starting on tab 2 gives the later check of tab 0 its meaning: opening a chat has to bring
    // back the conversations tab.
    state->selectMessageCentreTab(2, false);
    waitForTask(state->startDirectChat(44, QStringLiteral("新朋友"), QStringLiteral("ORGANIZATION")));
    EXPECT_EQ(pushed, QList<QString>{QStringLiteral("1:44")});
    EXPECT_EQ(state->data().tabIndex, 0);
    EXPECT_EQ(state->data().selectedKey, std::nullopt);  // the page was closed
    EXPECT_TRUE(refreshed());
}

TEST_F(FriendFixture, FailedDirectChatOpensNothing)
{
    data->replaced.insert(QStringLiteral("/im/conversations/direct-scope"), FakeResponse::text("down", 500));
    // Comparing with a copy of the whole list shows both that no local row for 44 was added and
    // that the existing row did not change.
    const ConversationList before = state->data().conversations;
    waitForTask(state->startDirectChat(44, QStringLiteral("新朋友"), QStringLiteral("ORGANIZATION")));
    EXPECT_EQ(state->data().conversations, before);
    EXPECT_FALSE(snacks.shown().isEmpty());
}

TEST_F(FriendFixture, DeleteAsksFirst)
{
    for (const char *button : {"delete-friend-dialog-cancel", "outside"}) {
        // The task cannot end while the dialog is open, so it is kept here, the dialog is found
        // and answered, and the wait comes last. Waiting first would leave nobody to answer.
        auto deleting = state->confirmAndDeleteFriend(QStringLiteral("乙"), 21);
        QDialog *dialog = nullptr;
        ASSERT_TRUE(kestrin::testing::waitFor([&] {
            dialog = page->window()->findChild<QDialog *>(QStringLiteral("delete-friend-dialog"));
            // Each round uses the same object name, so a dialog that is closed but not yet
            // destroyed could be found as well; the visibility check keeps the test from clicking
            // that one.
            return dialog && dialog->isVisible();
        }, 2000));
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("delete-friend-dialog-content"))->text(),
                  QStringLiteral("删除后将解除双向好友关系：乙"));
        // The word outside is no button's name. It stands for leaving the dialog without pressing
        // a button, for which reject() is called, as the Escape key would do.
        if (QByteArray(button) == "outside")
            dialog->reject();
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        waitForTask(std::move(deleting));
    }
    // Covers both rounds above: neither way of declining may send the delete.
    EXPECT_TRUE(friendCalls().isEmpty());

    auto deleting = state->confirmAndDeleteFriend(QStringLiteral("乙"), 21);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        dialog = page->window()->findChild<QDialog *>(QStringLiteral("delete-friend-dialog"));
        return dialog && dialog->isVisible();
    }, 2000));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("delete-friend-dialog-confirm")), Qt::LeftButton);
    waitForTask(std::move(deleting));
    ASSERT_EQ(friendCalls().size(), 1);
    EXPECT_EQ(friendCalls()[0].path, QStringLiteral("/im/friends/21"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已删除好友")), 3000) << snacks.shownList().toStdString();
    EXPECT_FALSE(server.requestsTo(kFakeConversationSyncPath).isEmpty());  // waited for its refresh
}

TEST_F(FriendFixture, TheDeleteDialogShowsMarkupInANameAsItStands)
{
    const QString name = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");
    auto deleting = state->confirmAndDeleteFriend(name, 21);
    QDialog *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = page->window()->findChild<QDialog *>(QStringLiteral("delete-friend-dialog"))) && dialog->isVisible(),
                    2000);
    auto *content = dialog->findChild<QLabel *>(QStringLiteral("delete-friend-dialog-content"));
    ASSERT_NE(content, nullptr);
    // A label left on automatic format would render this name as rich text and hide its tags.
    // text() returns the source string in either case, so this check is the one that proves the
    // name is shown literally.
    EXPECT_EQ(content->textFormat(), Qt::PlainText);
    EXPECT_EQ(content->text(), QStringLiteral("删除后将解除双向好友关系：") + name);
    dialog->reject();
    waitForTask(std::move(deleting));
    EXPECT_TRUE(friendCalls().isEmpty());
}

// A friend or conversation change whose answer was lost is told as unknown (never as a failure) and
// stays held, the same change refused unsent, until the centre's refresh begun after it settles it.
TEST_F(FriendFixture, AChangeWhoseAnswerWasLostIsToldAsUnknownAndHeldUntilTheRefreshShowsIt)
{
    FakeResponse dropped;
    // Closing the connection after the request arrived leaves the client unable to tell whether
    // the change was made, which differs from an error answer.
    dropped.closeWithoutResponse = true;
    server.route("POST", QStringLiteral("/im/conversations/30/pin"), [dropped](const FakeRequest &) { return dropped; });
    messaging::ImRepository &repository = *state->repository();
    // One change seen from two sides. press goes through the state, as a tap does; again calls the
    // repository directly, past the state's own guards, so a refusal has to come from the ledger.
    // key is the ledger's name for the target, written 1/30 for a conversation where the list uses
    // 1:30.
    struct Case {
        const char *path;
        const char *key;
        std::function<QCoro::Task<>()> press;
        std::function<QCoro::Task<>()> again;
    };
    const Case cases[] = {
        {"/im/friends/requests/1/accept", "friend-request:1", [&] { return state->handleAcceptRequest(1); },
         [&] { return repository.acceptFriendRequest(1); }},
        {"/im/friends/requests/3", "friend-request:3", [&] { return state->handleWithdrawRequest(3); },
         [&] { return repository.withdrawFriendRequest(3); }},
        {"/im/conversations/30/pin", "conversation:1/30",
         [&] { return state->setConversationPinned(state->data().conversations.value(0), true); },
         [&] { return repository.postConversationPinned(QStringLiteral("30"), 1, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        server.clearRequests();
        auto refresh = std::make_shared<HeldResponse>();
        FakeResponse held;
        // Holding the sync answer keeps the refresh unfinished while the ledger is checked;
        // otherwise it could release the key before the test looks.
        held.held = refresh;
        data->replaced.insert(QString::fromUtf8(c.path), dropped);
        data->replaced.insert(kFakeConversationSyncPath, held);
        waitForTask(c.press());
        EVENTUALLY_TRUE(snacks.takeShown(backend::kAnswerLostNotice), 3000) << snacks.shownList().toStdString();
        EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("失败"))) << snacks.shownList().toStdString();
        // The centre reads again; until that read shows the outcome the change is held.
        EVENTUALLY_TRUE(refresh->isAttached(), 3000);
        // Removed once the refresh is attached to the held answer, so that one stays open while
        // later syncs are answered normally.
        data->replaced.remove(kFakeConversationSyncPath);
        const std::shared_ptr<backend::ChangeLedger> ledger = repository.apiClient().changes();
        EXPECT_EQ(ledger->heldText(QString::fromUtf8(c.key)), backend::kChangeOutcomeUnknownText);
        // Becomes true for ChangeHeldError alone. Another exception is swallowed and leaves it
        // false, so the check below fails and the remaining cases still run.
        bool refused = false;
        try {
            waitForTask(c.again());
        } catch (const backend::ChangeHeldError &) {
            refused = true;
        } catch (...) {
        }
        EXPECT_TRUE(refused);
        // The single request is the one from press; the repeat was refused before it reached the
        // network.
        EXPECT_EQ(server.requestsTo(QString::fromUtf8(c.path)).size(), 1);
        // The conversations go back as they were, so it is the completed refresh that releases the
        // key and not a changed row.
        refresh->writeWhole(200, QByteArray::fromStdString(Json{{"code", 0}, {"msg", "ok"}, {"data", {{"conversations", data->conversations}}}}.dump()),
                            "application/json");
        EVENTUALLY_TRUE(!ledger->isHeld(QString::fromUtf8(c.key)), 3000);
        EVENTUALLY_TRUE(!state->data().loading, 3000);
    }
}
