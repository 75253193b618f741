// Group records read from the backend's JSON and the member avatar items of a new group.
#include "app/message_centre/group_records.h"

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::message_centre;
using Json = nlohmann::ordered_json;

namespace {

// Covers how group JSON becomes records, then how avatar items and the matching predicates are
// built from such data. A blank group id or a value that is no object gives no group; otherwise
// missing fields take defaults, a count sent as text is read as a number, and roles and statuses
// are put in upper case. Of the four members, the one with id 0 and the plain string are dropped,
// and a missing name falls back to the account, then to the id. A given count of 12 wins over the
// two members parsed.
TEST(GroupRecordsTest, GroupsAndMembersTakeTheirDefaults)
{
    const std::optional<ChatGroup> bare = parseChatGroup(Json{{"groupId", 88}});
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->name, QStringLiteral("群聊88"));
    EXPECT_EQ(bare->scopeType, QStringLiteral("ORGANIZATION"));
    EXPECT_EQ(bare->myRole, QStringLiteral("MEMBER"));
    EXPECT_EQ(bare->memberCount, 0);
    EXPECT_TRUE(bare->members.isEmpty());
    EXPECT_FALSE(parseChatGroup(Json{{"groupId", "  "}, {"name", "x"}}).has_value());
    EXPECT_FALSE(parseChatGroup(Json("not a map")).has_value());

    const std::optional<ChatGroup> full = parseChatGroup(Json::parse(
        R"({"groupId": "g1", "myRole": "owner", "memberCount": "12",
            "members": [{"userId": 5, "account": "lee"}, {"userId": 0, "name": "dropped"}, "junk", {"userId": "6", "role": "admin", "status": "left"}]})"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->myRole, QStringLiteral("OWNER"));
    EXPECT_EQ(full->memberCount, 12);
    ASSERT_EQ(full->members.size(), 2);
    EXPECT_EQ(full->members[0].name, QStringLiteral("lee"));
    EXPECT_EQ(full->members[0].role, QStringLiteral("MEMBER"));
    EXPECT_EQ(full->members[0].status, QStringLiteral("ACTIVE"));
    EXPECT_EQ(full->members[1].name, QStringLiteral("用户6"));
    EXPECT_EQ(full->members[1].role, QStringLiteral("ADMIN"));
    EXPECT_EQ(full->members[1].status, QStringLiteral("LEFT"));
    // Without a member count the parsed members count.
    EXPECT_EQ(parseChatGroup(Json::parse(R"({"groupId": "g2", "members": [{"userId": 1}]})"))->memberCount, 1);
}

TEST(GroupRecordsTest, AvatarItemsPutTheUserFirstAndKeepNine)
{
    backend::SignedInUser user;
    // A name of spaces counts as missing, so the user's own item shows 我. The name is also trimmed
    // before its first character is taken, as " 张三" shows below.
    user.name = QStringLiteral("   ");
    user.avatar = QStringLiteral("https://a/me.png");
    QList<GroupMemberCandidate> selected;
    for (int i = 0; i < 12; ++i)
        selected.append(GroupMemberCandidate{i + 1, QStringLiteral("成员%1").arg(i), {}, QString::number(i), QColor(Qt::red), {}, {}});
    const QList<messaging::AvatarMemberItem> items = groupAvatarItems(user, selected);
    // The limit includes the user, which leaves room for eight of the twelve candidates: initials
    // 0 to 7 stay and 8 to 11 are cut.
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[0].initial, QStringLiteral("我"));
    EXPECT_EQ(items[0].imageUrl, QStringLiteral("https://a/me.png"));
    EXPECT_EQ(items[1].initial, QStringLiteral("0"));
    EXPECT_EQ(items[8].initial, QStringLiteral("7"));
    user.name = QStringLiteral(" 张三");
    EXPECT_EQ(selfAvatarItem(user).initial, QStringLiteral("张"));

    // The predicate matches user ids, not positions: selected[2] has id 3, while selected[0] has
    // id 1.
    EXPECT_TRUE(isSelectedCandidate({3, 5})(selected[2]));
    EXPECT_FALSE(isSelectedCandidate({3, 5})(selected[0]));
    ConversationEntry group;
    group.channelId = QStringLiteral("g1");
    group.channelType = 2;
    EXPECT_TRUE(isGroupConversationOf(QStringLiteral("g1"))(group));
    group.channelType = 1;
    EXPECT_FALSE(isGroupConversationOf(QStringLiteral("g1"))(group));
}

}  // namespace
