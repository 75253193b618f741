// The add-friend dialog: its relation chip and button tables, the search failures, one request for
// two quick presses, and what its results make the centre do.
#include "centre_page_fixture.h"

#include "app/message_centre/views/add_friend_dialog.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

// Both the prepared answers and the request checks use this one path.
const QString kSearchPath = QStringLiteral("/im/friends/search");

// Membership comes before the relation: a member gets the same chip and button for FRIEND as for
// NONE. An unknown relation such as OTHER is labelled like NONE.
TEST(AddFriendTablesTest, ChipAndButtonFollowTheRelationAndMembership)
{
    struct Case {
        const char *relation;
        bool member;
        bool submitting;
        const char *chip;
        const char *button;
    };
    const Case cases[] = {{"FRIEND", true, false, "企业内部", "无需添加"},     {"NONE", true, false, "企业内部", "无需添加"},
                          {"FRIEND", false, false, "已是好友", "已是好友"},     {"PENDING_SENT", false, false, "已发送申请", "已发送申请"},
                          {"PENDING_RECEIVED", false, false, "对方已申请你", "等待处理"},
                          {"SELF", false, false, "这是你自己", "不可添加"},     {"NONE", false, true, "可添加", "提交中"},
                          {"NONE", false, false, "可添加", "发送申请"},         {"OTHER", false, false, "可添加", "发送申请"}};
    for (const Case &c : cases) {
        EXPECT_EQ(addFriendRelationLabel(QString::fromUtf8(c.relation), c.member), QString::fromUtf8(c.chip)) << c.relation;
        EXPECT_EQ(addFriendButtonLabel(QString::fromUtf8(c.relation), c.member, c.submitting), QString::fromUtf8(c.button))
            << c.relation << c.member << c.submitting;
    }
    // The relation is left at its default here, and that permits a request as long as none is
    // being submitted.
    messaging::FriendSearchResult found;
    found.user = messaging::FriendSearchUser{5, QStringLiteral("甲"), {}, {}, {}};
    EXPECT_TRUE(canSendFriendRequest(found, false));
    EXPECT_FALSE(canSendFriendRequest(found, true));
    // OTHER blocks sending although its button reads the same as for NONE, so the label alone does
    // not tell whether a request can be sent.
    found.relationStatus = QStringLiteral("OTHER");
    EXPECT_FALSE(canSendFriendRequest(found, false));
    // A result without a user can never be sent a request.
    EXPECT_FALSE(canSendFriendRequest(messaging::FriendSearchResult{}, false));
}

// body() searches anew on each call and gives null once the dialog has closed. The tests use that
// to wait for the opening and for the closing.
struct AddFriendDialogTest : CentrePageFixture {
    AddFriendDialogBody *body() const { return find<AddFriendDialogBody>(QStringLiteral("add-friend-dialog")); }
    void openDialog()
    {
        // Set before the page opens, so that it is there for the first load. User 8 is thereby a
        // member of the organisation, and any other id is not.
        data->orgMembers = Json::parse(R"([{"user": {"id": 8, "name": "李四"}, "dept": {"name": "研发"}}])");
        openPage(1000);
        waitForRefresh();
        state()->openAddFriendDialog();
        // ASSERT leaves only this helper and not the test that called it, so a dialog that fails
        // to open leaves body() null for the lines that follow.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return body() != nullptr; }, 2000));
    }
    // Returns right after the press, before any answer has come, so callers wait for the result
    // themselves.
    void search(const QString &phone)
    {
        body()->phoneField()->setText(phone);
        QTest::mouseClick(body()->searchButton(), Qt::LeftButton);
    }
    // Has to be called before the search it is meant for. A later call replaces the earlier
    // answer.
    void answerSearch(const Json &found)
    {
        data->replaced.insert(kSearchPath, fakes::FakeResponse::envelope(found));
    }
};

TEST_F(AddFriendDialogTest, BlankAndUnknownPhonesShowTheirErrorsAndAFailureAlsoAsASnackBar)
{
    openDialog();
    search(QStringLiteral("   "));
    // A phone of blanks is refused in the dialog itself, so the message can be read at once
    // without a wait.
    EXPECT_TRUE(server.requestsTo(kSearchPath).isEmpty());
    EXPECT_EQ(body()->messageLabel()->text(), QStringLiteral("请输入手机号后再搜索"));

    // A successful answer without a user means that the number is unknown, which is a different
    // message from a failed search.
    answerSearch(Json::object());
    search(QStringLiteral("13900000000"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return body()->messageLabel()->text() == QStringLiteral("未找到该手机号，请检查手机号是否正确"); }, 3000));
    EXPECT_TRUE(body()->hintLabel()->isVisible());
    // Typing removes the error box and keeps the hint.
    typeText(body()->phoneField(), QStringLiteral("1"));
    EXPECT_FALSE(body()->messageLabel()->isVisible());
    EXPECT_TRUE(body()->hintLabel()->isVisible());

    // For a failure the server's own text is shown, in the dialog and in a snack bar.
    data->replaced.insert(kSearchPath, fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("搜索服务繁忙")));
    search(QStringLiteral("13900000000"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return body()->messageLabel()->text() == QStringLiteral("搜索服务繁忙"); }, 3000));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("搜索服务繁忙")), 3000) << snacks.shownList().toStdString();
}

TEST_F(AddFriendDialogTest, AMemberIsOfferedADirectChatInTheOrganisation)
{
    openDialog();
    // The relation says FRIEND, yet user 8 is also a member, so the texts are those of the table's
    // first row and the button and the remark field are disabled.
    answerSearch(Json{{"relationStatus", "FRIEND"}, {"user", Json{{"userId", 8}, {"name", "李四"}, {"account", "lisi"}, {"orgName", "总部"}}}});
    search(QStringLiteral("13900000008"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return body()->resultCard()->isVisible(); }, 3000));
    EXPECT_EQ(body()->relationChip()->text(), QStringLiteral("企业内部"));
    EXPECT_EQ(body()->sendButton()->text(), QStringLiteral("无需添加"));
    EXPECT_FALSE(body()->sendButton()->isEnabled());
    EXPECT_FALSE(body()->remarkField()->isEnabled());
    EXPECT_EQ(find<QLabel>(QStringLiteral("add-friend-info"))->text(), QStringLiteral("账号：lisi · 总部"));
    EXPECT_TRUE(find(QStringLiteral("add-friend-member-note"))->isVisible());
    ASSERT_TRUE(body()->chatButton()->isVisible());
    // The answer holds no conversation, and the chat must open all the same.
    server.route("POST", QStringLiteral("/im/conversations/direct-scope"), fakes::FakeResponse::envelope(nullptr));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return body()->chatButton()->height() > 0; }, 1000));  // laid out once shown
    QTest::mouseClick(body()->chatButton(), Qt::LeftButton);
    // The chat opens beside the conversation list.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state()->data().lastSelectedKey == QStringLiteral("1:8"); }, 3000));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/im/conversations/direct-scope"))[0].json(),
              Json({{"toUserId", 8}, {"scopeType", "ORGANIZATION"}}));
}

TEST_F(AddFriendDialogTest, TwoQuickPressesSendOneRequestAndTheDialogClosesApplied)
{
    openDialog();
    // User 30 is not among the members, so NONE allows a request. Neither an account nor an
    // organisation is given, which brings up the fallback text in the information line.
    answerSearch(Json{{"relationStatus", "NONE"}, {"user", Json{{"userId", 30}, {"name", "新朋友"}}}});
    search(QStringLiteral("13900000030"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return body()->resultCard()->isVisible(); }, 3000));
    EXPECT_TRUE(body()->sendButton()->isEnabled());
    EXPECT_EQ(find<QLabel>(QStringLiteral("add-friend-info"))->text(), QStringLiteral("暂无用户附加信息"));
    EXPECT_FALSE(body()->chatButton()->isVisible());
    fakes::FakeResponse slow = fakes::FakeResponse::envelope(nullptr);
    // The delay keeps the first request open while the second press is made.
    slow.delayMs = 200;
    data->replaced.insert(QStringLiteral("/im/friends/requests"), slow);
    body()->remarkField()->setText(QStringLiteral("  你好 "));
    AddFriendDialogBody *dialog = body();
    // Called directly and not by clicks, because a disabled button would swallow the second click
    // and the dialog's own guard would go untested. The kept pointer is valid only until the
    // dialog closes below.
    dialog->submitFriendRequest();
    dialog->submitFriendRequest();
    EXPECT_EQ(dialog->sendButton()->text(), QStringLiteral("提交中"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return body() == nullptr; }, 3000));
    const QList<fakes::FakeRequest> sent = server.requestsTo(QStringLiteral("/im/friends/requests"));
    // Stops the test if nothing was sent, because the first entry is read next. The remark arrives
    // without its surrounding blanks.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json(), Json({{"toUserId", 30}, {"remark", "你好"}}));
    // "applied" refreshes quietly.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !server.requestsTo(fakes::kFakeConversationSyncPath).isEmpty(); }, 3000));
}

}  // namespace
