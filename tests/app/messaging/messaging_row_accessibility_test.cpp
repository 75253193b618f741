// The painted people and search lists of messaging read, to an assistive tool, what their rows
// show in reading order, and a member row's painted management button by name.
#include "app/messaging/groups/panel/group_member_list.h"
#include "app/messaging/groups/panel/group_roles.h"
#include "app/messaging/history_search/chat_search_hit_model.h"
#include "tests/support/accessibility.h"

#include <QListView>

#include <gtest/gtest.h>

using namespace kestrin::messaging;
using kestrin::test_support::accessibleRowTexts;

TEST(MessagingRowAccessibilityTest, MemberRowsReadTheirBadgeAndManagementButton)
{
    ChatGroup group;
    group.groupId = QStringLiteral("g1");
    group.myRole = QStringLiteral("OWNER");
    ChatGroupMember owner;
    owner.userId = 1;
    owner.name = QStringLiteral("王五");
    owner.role = QStringLiteral("OWNER");
    ChatGroupMember member;
    member.userId = 2;
    member.name = QStringLiteral("李四");
    member.account = QStringLiteral("lisi");
    GroupMemberListView view;
    view.memberModel()->setMembers({owner, member}, GroupRoles(group, 1));
    EXPECT_EQ(accessibleRowTexts(&view), (std::vector<std::string>{"王五，群主，群成员", "李四，账号：lisi"}));
    EXPECT_EQ(accessibleRowTexts(&view, 0, QAccessible::Description), (std::vector<std::string>{"", "可操作：成员管理"}));
}

TEST(MessagingRowAccessibilityTest, SearchHitsReadSenderSnippetThenTime)
{
    ChatSearchHitModel model(QStringLiteral("王五"));
    ChatMessage mine;
    mine.mine = true;
    mine.timestamp = QDateTime(QDate(2026, 3, 5), QTime(9, 30)).toMSecsSinceEpoch();
    ChatMessage theirs = mine;
    theirs.mine = false;
    model.setHits({{mine, QStringLiteral("明天开会")}, {theirs, QStringLiteral("收到")}}, false);
    QListView view;
    view.setModel(&model);
    const std::string time = model.index(0).data(ChatSearchHitModel::TimeRole).toString().toStdString();
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(accessibleRowTexts(&view), (std::vector<std::string>{"我，明天开会，" + time, "王五，收到，" + time}));
}
