// View records of notices, contacts and friends: tints and icons, friend-request invitations told
// by their current request, contact subtitles and the local read mark.
#include "app/message_centre/centre_view_records.h"

#include <gtest/gtest.h>

using namespace kestrin::message_centre;

namespace {

NoticeItem invitation(const QString &bizKey)
{
    kestrin::messaging::SystemNotice notice;
    notice.id = 1;
    notice.title = QStringLiteral("新的好友申请");
    notice.content = QStringLiteral("张三申请添加你为好友");
    notice.bizType = QStringLiteral(" im_friend_request_invite ");
    notice.bizKey = bizKey;
    return noticeItemFrom(notice);
}

FriendRequestCard request(qint64 id, const QString &status, bool outgoing = false,
                          const QString &at = QStringLiteral("2026-03-01 10:00:00"))
{
    kestrin::messaging::FriendRequest r;
    r.id = id;
    r.userId = 5;
    r.name = QStringLiteral("张三");
    r.status = status;
    r.outgoing = outgoing;
    r.requestedAt = at;
    return friendRequestCardFrom(r);
}

}  // namespace

TEST(CentreViewRecordsTest, TintsAndIconsByWords)
{
    struct Case {
        const char *title;
        const char *content;
        const char *tint;
        const char *icon;
    };
    const Case cases[] = {
        {"付款审批提醒", "", "#E3F2FD", "📋"},
        {"周报", "请查看合同", "#E8F5E9", "📄"},
        {"回款到账", "", "#FFF3E0", "📄"},
        {"财务通知", "", "#FCE4EC", "💰"},
        {"系统维护", "今晚升级", "#E8F5E9", "📢"},
    };
    for (const Case &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(noticeTintFor(title, false), QColor(QString::fromLatin1(c.tint))) << c.title;
        EXPECT_EQ(noticeIconFor(title, QString::fromUtf8(c.content)), QString::fromUtf8(c.icon)) << c.title;
    }
    QColor read(QStringLiteral("#E3F2FD"));
    read.setAlphaF(0.72f);
    EXPECT_EQ(noticeTintFor(QStringLiteral("审批"), true), read);
}

TEST(CentreViewRecordsTest, InvitationsAreToldByTheirRequest)
{
    struct Case {
        const char *name;
        QString bizKey;
        QList<FriendRequestCard> requests;
        const char *title;
        const char *body;
    };
    const Case cases[] = {
        {"accepted", QStringLiteral("9"), {request(9, QStringLiteral("ACCEPTED"))}, "好友申请已同意", "你已同意 张三 的好友申请。"},
        {"rejected", QStringLiteral("9:"), {request(9, QStringLiteral("REJECTED"))}, "好友申请已拒绝", "你已拒绝 张三 的好友申请。"},
        {"withdrawn", QStringLiteral("9:2026-03-01 10:00:00"), {request(9, QStringLiteral("CANCELED"))}, "好友申请已撤销", "张三 已撤销好友申请。"},
        {"deleted", QStringLiteral("9"), {request(9, QStringLiteral("DELETED"))}, "好友申请已失效", "该好友关系已解除。"},
        {"one second away", QStringLiteral("9:2026-03-01T10:00:01"), {request(9, QStringLiteral("ACCEPTED"))}, "好友申请已同意", nullptr},
        {"three seconds away", QStringLiteral("9:2026-03-01 10:00:03"), {request(9, QStringLiteral("ACCEPTED"))}, "好友申请已失效",
         "该好友申请已撤销或已被新的申请替代。"},
        {"gone", QStringLiteral("9"), {}, "好友申请已失效", nullptr},
        {"outgoing never matches", QStringLiteral("9"), {request(9, QStringLiteral("ACCEPTED"), true)}, "好友申请已失效", nullptr},
        {"pending unchanged", QStringLiteral("9"), {request(9, QStringLiteral("PENDING"))}, "新的好友申请", "张三申请添加你为好友"},
        {"first matching incoming", QStringLiteral("9:2026-03-01 10:00:00"),
         {request(9, QStringLiteral("REJECTED"), false, QStringLiteral("2026-02-01 00:00:00")), request(9, QStringLiteral("ACCEPTED"))},
         "好友申请已同意", nullptr},
    };
    for (const Case &c : cases) {
        const NoticeItem resolved = resolveFriendRequestNotice(invitation(c.bizKey), c.requests);
        EXPECT_EQ(resolved.title, QString::fromUtf8(c.title)) << c.name;
        if (c.body)
            EXPECT_EQ(resolved.body, QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(resolved.icon, invitation(c.bizKey).icon) << c.name;
        EXPECT_EQ(resolved.tint, noticeTintFor(resolved.title, false)) << c.name;
    }
    NoticeItem result = invitation(QStringLiteral("9"));
    result.bizType = QStringLiteral("IM_FRIEND_REQUEST_RESULT");
    EXPECT_EQ(resolveFriendRequestNotice(result, {}), result);  // only invitations are rewritten
    EXPECT_EQ(friendRequestIdOfNotice(result), 9);
    result.bizKey = QStringLiteral(" 0:x");
    EXPECT_EQ(friendRequestIdOfNotice(result), std::nullopt);
    result.bizType.reset();
    result.bizKey = QStringLiteral("9");
    EXPECT_EQ(friendRequestIdOfNotice(result), std::nullopt);
}

TEST(CentreViewRecordsTest, ContactAndFriendSubtitles)
{
    kestrin::messaging::ContactEntry entry;
    entry.userId = 3;
    entry.name = QStringLiteral("李四");
    entry.deptName = QStringLiteral("研发");
    entry.orgName = QStringLiteral("公司");
    EXPECT_EQ(contactCardFromEntry(entry).subtitle, QStringLiteral("研发"));
    EXPECT_EQ(contactCardFromEntry(entry).initial, QStringLiteral("李"));
    entry.deptName = QStringLiteral(" ");  // the chosen one is blank: no fall through to the organisation
    EXPECT_EQ(contactCardFromEntry(entry).subtitle, QStringLiteral("成员"));
    entry.deptName.reset();
    EXPECT_EQ(contactCardFromEntry(entry).subtitle, QStringLiteral("公司"));
    entry.orgName.reset();
    EXPECT_EQ(contactCardFromEntry(entry).subtitle, QStringLiteral("成员"));
    EXPECT_EQ(friendCardFrom(entry).subtitle, QStringLiteral("好友"));
    entry.subtitle = QStringLiteral(" 账号：ls ");
    EXPECT_EQ(friendCardFrom(entry).subtitle, QStringLiteral("账号：ls"));
}

TEST(CentreViewRecordsTest, ReadMarkIsLocalAndOnce)
{
    kestrin::messaging::SystemNotice unread;
    unread.id = 4;
    unread.title = QStringLiteral("审批通过");
    kestrin::messaging::SystemNotice alreadyRead = unread;
    alreadyRead.id = 5;
    alreadyRead.read = true;
    const QList<NoticeItem> notices{noticeItemFrom(unread), noticeItemFrom(alreadyRead)};
    const QDateTime now(QDate(2026, 3, 10), QTime(8, 9, 10));
    const QList<NoticeItem> marked = withNoticeRead(notices, 4, now);
    EXPECT_TRUE(marked[0].read);
    EXPECT_EQ(marked[0].readTime, QStringLiteral("2026-03-10 08:09:10"));
    EXPECT_EQ(marked[0].tint, noticeTintFor(unread.title, true));
    EXPECT_EQ(marked[1], notices[1]);
    EXPECT_EQ(withNoticeRead(marked, 4, now.addDays(1)), marked);
    EXPECT_EQ(withNoticeRead(notices, 99, now), notices);
}

TEST(CentreViewRecordsTest, GroupMemberCandidates)
{
    const auto card = [](qint64 id, const char *name, const char *subtitle) {
        return ContactCard{QString::fromUtf8(name), QString::fromUtf8(subtitle), QString::fromUtf8(name).left(1), QColor(), id, std::nullopt};
    };
    const QList<ContactGroupView> groups{
        {QStringLiteral("研发"), {card(7, "我", ""), card(3, "甲", " "), card(0, "无效", "")}},
        {QStringLiteral("市场"), {card(4, "乙", "经理"), card(3, "甲二", "组长")}},
    };
    const QList<FriendCard> friends{card(4, "乙", "好友乙"), card(9, "丙", ""), card(-1, "负", "")};
    const QList<GroupMemberCandidate> candidates = collectGroupMemberCandidates(groups, friends, QStringLiteral("7"));
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_EQ(candidates[0].userId, 3);  // replaced in place by the later member
    EXPECT_EQ(candidates[0].name, QStringLiteral("甲二"));
    EXPECT_EQ(candidates[0].subtitle, QStringLiteral("组长"));
    EXPECT_EQ(candidates[0].tag, QStringLiteral("内部"));
    EXPECT_EQ(candidates[1].subtitle, QStringLiteral("经理"));
    EXPECT_EQ(candidates[2].userId, 9);
    EXPECT_EQ(candidates[2].subtitle, QStringLiteral("好友"));
    EXPECT_EQ(candidates[2].tag, QStringLiteral("外部"));
    // A user id that is not a number excludes nobody.
    EXPECT_EQ(collectGroupMemberCandidates(groups, {}, QStringLiteral("abc")).size(), 3);
}
