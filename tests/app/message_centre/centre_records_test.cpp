// Reading the snapshot's records and assembling the snapshot: fallbacks, dropped elements, the
// address book's groups and the code-unit order.
#include "app/messaging/centre_records.h"
#include "app/ui/format/clock.h"

#include <gtest/gtest.h>

using namespace kestrin::messaging;
using kestrin::backend::Json;

TEST(CentreRecordsTest, ConversationSummariesTakeTheirFallbacks)
{
    EXPECT_FALSE(parseConversationSummary(Json::parse(R"({"channelId": "  "})")));
    EXPECT_FALSE(parseConversationSummary(Json::parse(R"([1])")));

    const auto group = parseConversationSummary(Json::parse(R"({"channelId": "g1", "channelType": 2})"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title, QStringLiteral("群聊g1"));
    EXPECT_EQ(group->preview, QStringLiteral("暂无消息"));
    EXPECT_EQ(group->peerUserId, std::nullopt);
    EXPECT_EQ(group->scopeType, QStringLiteral("ORGANIZATION"));

    const auto direct = parseConversationSummary(Json::parse(
        R"({"channelId": "1001", "unread": "4", "readedToMsgSeq": 9, "lastMsgSeq": 12, "timestamp": 1700000000,
            "pinned": "TRUE", "sourceOrgId": "33", "scopeType": "GLOBAL_FRIEND", "lastMessageSummary": " 旧摘要 ",
            "latestMessage": {"type": 8, "contentObject": {"fileName": "a.pdf", "byteSize": 10}}})"));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->title, QStringLiteral("用户1001"));
    EXPECT_EQ(direct->peerUserId, 1001);
    EXPECT_EQ(direct->unreadCount, 4);
    EXPECT_EQ(direct->readToMsgSeq, 9);
    EXPECT_EQ(direct->lastMsgSeq, 12);
    EXPECT_EQ(direct->lastMessageAt, 1700000000000);
    EXPECT_TRUE(direct->pinned);
    EXPECT_EQ(direct->sourceOrgId, 33);
    EXPECT_EQ(direct->scopeType, QStringLiteral("GLOBAL_FRIEND"));
    EXPECT_EQ(direct->preview, QStringLiteral("[文件] a.pdf"));

    const auto named = parseConversationSummary(Json::parse(
        R"({"channelId": "u9", "peer": {"name": "李四", "avatar": "/a.png"}, "pinned": "yes",
            "lastMessageSummary": " 旧摘要 ", "latestMessage": {"contentObject": {"text": "  "}}})"));
    EXPECT_EQ(named->title, QStringLiteral("李四"));
    EXPECT_EQ(named->avatarUrl, QStringLiteral("/a.png"));
    EXPECT_EQ(named->peerUserId, std::nullopt);  // not a number: never a recent contact
    EXPECT_FALSE(named->pinned);
    EXPECT_EQ(named->preview, QStringLiteral("旧摘要"));
}

TEST(CentreRecordsTest, MessagePreviewsOfTheLatestMessage)
{
    struct Case {
        const char *latest;
        const char *preview;
    };
    const Case cases[] = {
        {R"({"type": 2, "contentObject": {"url": "/x.png"}})", "[图片]"},
        {R"({"type": 8, "contentObject": {}})", "[文件]"},
        {R"({"contentObject": "hello"})", "hello"},
        {R"({"contentObject": "{not json}"})", "{not json}"},
        {R"({"contentObject": "{\"text\": \"decoded\"}"})", "decoded"},
        {R"({"text": " own ", "contentObject": {"text": "inner"}})", "own"},
        {R"({"contentObject": {"name": "n"}})", "n"},
        {R"({"summary": "s"})", "s"},
        {R"({})", "fallback"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(conversationPreviewText(Json::parse(c.latest), QStringLiteral("fallback")), QString::fromUtf8(c.preview))
            << c.latest;
}

TEST(CentreRecordsTest, NoticesMembersFriendsAndRequests)
{
    EXPECT_FALSE(parseSystemNotice(Json::parse(R"({"title": "x"})")));
    const auto notice = parseSystemNotice(Json::parse(R"({"id": "5", "read": 1, "bizKey": "friend:9"})"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, QStringLiteral("系统通知"));
    EXPECT_EQ(notice->linkType, QStringLiteral("NONE"));
    EXPECT_TRUE(notice->read);
    EXPECT_EQ(notice->bizKey, QStringLiteral("friend:9"));

    EXPECT_FALSE(parseOrgMember(Json::parse(R"({"user": {"id": 7}})"), QStringLiteral("7")));
    EXPECT_FALSE(parseOrgMember(Json::parse(R"({"user": {"name": "x"}})"), QStringLiteral("7")));
    const auto member = parseOrgMember(
        Json::parse(R"({"user": {"userId": 8, "account": "acc", "mobile": "139"}, "dept": {"name": "研发"},
                       "org": {"name": "公司"}, "posts": [{"name": "经理"}, {"name": " "}, {"name": "组长"}]})"),
        QStringLiteral("7"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name, QStringLiteral("acc"));
    EXPECT_EQ(member->subtitle, QStringLiteral("经理、组长 · 139"));
    EXPECT_EQ(member->deptName, QStringLiteral("研发"));
    EXPECT_EQ(member->orgName, QStringLiteral("公司"));

    const auto friendContact = parseFriendContact(Json::parse(R"({"user": {"userId": 12, "account": " bob "}})"));
    ASSERT_TRUE(friendContact);
    EXPECT_EQ(friendContact->name, QStringLiteral("bob"));
    EXPECT_EQ(friendContact->subtitle, QStringLiteral("账号：bob"));
    EXPECT_EQ(parseFriendContact(Json::parse(R"({"friendUserId": 3})"))->name, QStringLiteral("用户3"));

    const kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime));
    EXPECT_FALSE(parseFriendRequest(Json::parse(R"({"relationId": 1, "requesterUserId": 2})"), true));
    const auto outgoing = parseFriendRequest(
        Json::parse(R"({"relationId": 1, "targetUserId": 2, "status": " accepted", "remark": " hi ",
                       "target": {"account": "t", "orgName": "甲公司"}, "requestedAt": "2026-03-10 08:00:00"})"),
        true);
    ASSERT_TRUE(outgoing);
    EXPECT_EQ(outgoing->status, QStringLiteral("ACCEPTED"));
    EXPECT_EQ(outgoing->name, QStringLiteral("t"));
    EXPECT_EQ(outgoing->summary, QStringLiteral("你发起的好友申请 · 对方企业：甲公司 · 附言：hi · 08:00"));
    EXPECT_GT(outgoing->requestedAtMillis, 0);
    const auto incoming = parseFriendRequest(
        Json::parse(R"({"relationId": 4, "requesterUserId": 5, "requester": {"orgName": "乙"}})"), false);
    EXPECT_EQ(incoming->status, QStringLiteral("PENDING"));
    EXPECT_EQ(incoming->summary, QStringLiteral("对方发起的好友申请 · 来自：乙"));
    EXPECT_EQ(incoming->name, QStringLiteral("用户5"));
    EXPECT_EQ(incoming->requestedAtMillis, 0);
}

namespace {

SnapshotReplies snapshotReplies()
{
    SnapshotReplies r;
    r.conversations = Json::parse(R"({"data": {"conversations": [
        {"channelId": "1001", "peer": {"name": "陌生人"}, "timestamp": 100},
        {"channelId": "1001", "peer": {"name": "陌生人"}, "timestamp": 90},
        {"channelId": "8", "timestamp": 300},
        {"channelId": "12", "timestamp": 200, "pinned": true},
        {"channelId": "g1", "channelType": 2, "timestamp": 400}]}})");
    r.notices = Json::parse(R"({"data": [{"id": 1}, {"title": "无编号"}, {"id": 2}]})");
    r.noticeUnreadCount = Json::parse(R"({"data": "3"})");
    r.orgMembers = Json::parse(R"({"data": [
        {"user": {"id": 7, "name": "我"}},
        {"user": {"id": 8, "name": "b"}, "dept": {"name": "研发"}},
        {"user": {"id": 9, "name": "A"}, "dept": {"name": "研发"}},
        {"user": {"id": 10, "name": "c"}, "dept": {"name": " "}}]})");
    r.friends = Json::parse(R"({"data": [{"friendUserId": 12, "user": {"name": "z"}}, {"friendUserId": 8, "user": {"name": "b"}},
                                         {"user": {}}]})");
    r.incomingRequests = Json::parse(R"({"data": [{"relationId": 1, "requesterUserId": 20, "requestedAt": "2026-01-01 00:00:00"}]})");
    r.outgoingRequests = Json::parse(R"({"data": [{"relationId": 2, "targetUserId": 21, "requestedAt": "2026-02-01 00:00:00"},
                                                  {"relationId": 3, "targetUserId": 22}]})");
    return r;
}

QStringList labelsOf(const QList<ContactGroup> &groups)
{
    QStringList labels;
    for (const ContactGroup &g : groups)
        labels.append(g.label);
    return labels;
}

}  // namespace

TEST(CentreRecordsTest, SnapshotAssemblyInPersonalAndOrganisationSpaces)
{
    const MessageCentreSnapshot personal = assembleMessageCentreSnapshot(snapshotReplies(), QStringLiteral("7"), std::nullopt);
    QStringList order;
    for (const ConversationSummary &c : personal.conversations)
        order.append(c.channelId + QLatin1Char('@') + QString::number(c.lastMessageAt));
    EXPECT_EQ(order, (QStringList{"12@200000", "g1@400000", "8@300000", "1001@100000", "1001@90000"}));
    ASSERT_EQ(personal.notices.size(), 2);
    EXPECT_EQ(personal.noticeUnreadCount, 3);
    // 研发 (U+7814) sorts after 未分配部门 (U+672A) and 最近联系 (U+6700) by code units.
    EXPECT_EQ(labelsOf(personal.contactGroups), (QStringList{"最近联系", "未分配部门", "研发"}));
    ASSERT_EQ(personal.contactGroups[0].members.size(), 1);  // peer 1001 once; 8 and 12 are known
    EXPECT_EQ(personal.contactGroups[0].members[0].userId, 1001);
    EXPECT_EQ(personal.contactGroups[0].members[0].subtitle, QStringLiteral("最近会话联系人"));
    EXPECT_EQ(personal.contactGroups[2].members[0].name, QStringLiteral("A"));
    ASSERT_EQ(personal.friends.size(), 2);
    EXPECT_EQ(personal.friends[0].name, QStringLiteral("b"));  // also listed in 研发
    QList<qint64> requestIds;
    for (const FriendRequest &r : personal.friendRequests)
        requestIds.append(r.id);
    EXPECT_EQ(requestIds, (QList<qint64>{2, 1, 3}));

    const MessageCentreSnapshot organisation =
        assembleMessageCentreSnapshot(snapshotReplies(), QStringLiteral("7"), QStringLiteral("甲公司"));
    EXPECT_EQ(labelsOf(organisation.contactGroups), (QStringList{"未分配部门", "研发"}));
}

TEST(CentreRecordsTest, PageObjectsInPlaceOfListsGiveNothing)
{
    SnapshotReplies r;
    r.notices = Json::parse(R"({"data": {"records": [{"id": 1}]}})");
    r.orgMembers = Json::parse(R"({"data": {"content": [{"user": {"id": 1}}]}})");
    const MessageCentreSnapshot s = assembleMessageCentreSnapshot(r, QStringLiteral("7"), std::nullopt);
    EXPECT_TRUE(s.notices.isEmpty());
    EXPECT_TRUE(s.contactGroups.isEmpty());
    EXPECT_EQ(s.noticeUnreadCount, 0);
}
