// Creating a group from the message centre: the dialog over the address book and friends, the
// request, and the new group listed and opened on the conversations tab.

#include "centre_page_fixture.h"

#include "app/messaging/groups/group_candidate_list.h"
#include "support/eventually.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin::centre_testing {
namespace {

using fakes::FakeRequest;
using fakes::FakeResponse;

// Creates groups through the real dialog and checks the request sent and the conversation row that
// results. SetUp adds organisation members 8 and 9, friend 12 and a fixed answer naming group g-1,
// all before a test opens the page, so the candidates are there when the dialog asks for them.
// Widgets are looked up by object name in every top-level window, and rows are read from the
// state. The second test skips the dialog and hands created groups straight to the state.
struct GroupCreationFlowTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        data->orgMembers = Json::parse(R"([
            {"user": {"id": 8, "name": "李四"}, "dept": {"name": "研发部"}},
            {"user": {"id": 9, "name": "王五"}, "dept": {"name": "研发部"}}])");
        data->friends = Json::parse(R"([{"friendUserId": 12, "user": {"name": "Lily"}}])");
        server.route("POST", QStringLiteral("/im/groups"), FakeResponse::envelope({{"groupId", "g-1"}, {"name", "Team"}}));
    }

    // Returns null when no window holds a visible match, so callers wait for the dialog before
    // they use its parts. findChild looks at descendants only, which means a dialog is found
    // through its parent window and not as a top-level widget itself.
    template <typename T = QWidget>
    static T *findAnywhere(const QString &key)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = top->findChild<T *>(key); found && found->isVisible())
                return found;
        return nullptr;
    }

    // Clicks the middle of the row in the viewport, the widget that receives an item view's mouse
    // events. Nothing scrolls, so the row must be in view; a name that is not listed clicks
    // nothing and shows up later as a missing id.
    static void tick(const QString &name)
    {
        auto *list = findAnywhere<messaging::GroupCandidateList>(QStringLiteral("create-group-candidates"));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == name)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
    }

    std::optional<message_centre::ConversationEntry> listed(const QString &groupId) const
    {
        for (const auto &entry : state()->data().conversations)
            if (entry.channelType == 2 && entry.channelId == groupId)
                return entry;
        return std::nullopt;
    }
};

TEST_F(GroupCreationFlowTest, ACreatedGroupIsListedAndOpenedOnTheConversationsTab)
{
    openPage(1000, 760);
    // Another tab and a search text are set first so that the creation has something to undo: it
    // must return to tab 0 and clear a search that could hide the new row.
    state()->selectMessageCentreTab(2, true);
    state()->setSearchText(QStringLiteral("李"));
    state()->createGroupFlow();
    EVENTUALLY_TRUE(findAnywhere(QStringLiteral("create-group-dialog")) != nullptr, 2000);
    QStringList offered;
    auto *list = findAnywhere<messaging::GroupCandidateList>(QStringLiteral("create-group-candidates"));
    for (int row = 0; row < list->model()->rowCount(); ++row)
        offered.append(list->model()->index(row, 0).data().toString());
    // Members first, then friends; the user is not offered.
    EXPECT_EQ(offered, (QStringList{"李四", "王五", "Lily"}));

    QTest::keyClicks(findAnywhere<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral("Team"));
    tick(QStringLiteral("Lily"));
    tick(QStringLiteral("李四"));
    QTest::mouseClick(findAnywhere<QPushButton>(QStringLiteral("create-group-submit")), Qt::LeftButton);

    EVENTUALLY_TRUE(state()->data().tabIndex == 0 && state()->data().searchText.isEmpty(), 5000);
    const QList<FakeRequest> sent = server.requestsTo(QStringLiteral("/im/groups"));
    ASSERT_EQ(sent.size(), 1);
    // The ids follow the order of ticking, Lily (12) before 李四 (8), whereas the avatars below
    // follow the candidate list and put 李四 first.
    EXPECT_EQ(sent[0].json(), Json::parse(R"({"name":"Team","memberUserIds":[12,8]})"));
    const auto entry = listed(QStringLiteral("g-1"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->title, QStringLiteral("Team"));
    EXPECT_EQ(entry->preview, QStringLiteral("群聊已创建"));
    EXPECT_EQ(entry->scopeType, QStringLiteral("ORGANIZATION"));
    ASSERT_TRUE(entry->avatarItems.has_value());
    ASSERT_EQ(entry->avatarItems->size(), 3);
    // The user, then the chosen people in the candidates' order.
    EXPECT_EQ(entry->avatarItems->at(0).initial, QStringLiteral("张"));
    EXPECT_EQ(entry->avatarItems->at(1).initial, QStringLiteral("李"));
    EXPECT_EQ(state()->data().selectedKey, entry->key());
}

TEST_F(GroupCreationFlowTest, AGroupAlreadyListedKeepsItsRowStateAndAPersonalSpaceDefaultsToFriends)
{
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("g-1"), 2, 3, 30, 1700000000, QStringLiteral("旧群"))});
    openPage(1000, 760, true);
    const auto before = listed(QStringLiteral("g-1"));
    ASSERT_TRUE(before.has_value());
    QPointer<message_centre::MessageCentreState> centre = state();
    // The id g-1 is listed already with 3 unread messages, so this call may change its title and
    // nothing else compared below.
    centre->insertCreatedGroupConversation({QStringLiteral("g-1"), QStringLiteral("新群"), std::nullopt, {}, std::nullopt, std::nullopt});
    centre->insertCreatedGroupConversation({QStringLiteral("g-2"), QStringLiteral("另一个"), std::nullopt, {}, std::nullopt, std::nullopt});
    // g-2 was handed over after g-1, so once it is listed the earlier insert can be checked too.
    EVENTUALLY_TRUE(listed(QStringLiteral("g-2")).has_value(), 2000);
    const auto kept = listed(QStringLiteral("g-1"));
    EXPECT_EQ(kept->title, QStringLiteral("新群"));
    EXPECT_EQ(kept->unreadText, before->unreadText);
    EXPECT_EQ(kept->lastMsgSeq, before->lastMsgSeq);
    EXPECT_EQ(kept->preview, before->preview);
    // The created group names no scope, so the space decides: GLOBAL_FRIEND here, ORGANIZATION in
    // the test above.
    EXPECT_EQ(listed(QStringLiteral("g-2"))->scopeType, QStringLiteral("GLOBAL_FRIEND"));
}

}  // namespace
}  // namespace kestrin::centre_testing
