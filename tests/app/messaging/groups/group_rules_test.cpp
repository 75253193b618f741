// The group panel's rules and requests: who may act on whom, how the precheck answer is read, and
// every management call's method, path (the group id as one encoded segment) and exact body.

#include "../conversation/conversation_test_support.h"

#include "app/backend/api_exception.h"
#include "app/messaging/groups/panel/add_member_dialog.h"
#include "app/messaging/groups/panel/group_requests.h"
#include "app/messaging/groups/panel/group_roles.h"
#include "fakes/wait_for_task.h"

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Builds an active member unless another status is given. Account and organisation are left unset,
// which is why the subtitle test below starts from the fallback text.
ChatGroupMember rulesMember(qint64 id, const QString &role, const QString &status = QStringLiteral("ACTIVE"))
{
    ChatGroupMember member;
    member.userId = id;
    member.name = QStringLiteral("成员%1").arg(id);
    member.role = role;
    member.status = status;
    return member;
}

// G grant, R revoke, T transfer, X remove; "" for none.
QString rulesFlags(const GroupRoles &roles, const ChatGroupMember &member)
{
    // The letters are added in a fixed order, so an expected value such as "GTX" can be compared
    // as a plain string.
    QString flags;
    if (roles.canGrantAdmin(member))
        flags += QLatin1Char('G');
    if (roles.canRevokeAdmin(member))
        flags += QLatin1Char('R');
    if (roles.canTransferOwnerTo(member))
        flags += QLatin1Char('T');
    if (roles.canRemoveMember(member))
        flags += QLatin1Char('X');
    // Checked on each call: hasMemberActions must be true exactly when one of the four rules is,
    // or a row would show a button with an empty menu or hide a permitted action.
    EXPECT_EQ(roles.hasMemberActions(member), !flags.isEmpty());
    return flags;
}

// The member list stays empty, because the role rules are asked about a member that is passed in
// separately.
ChatGroup rulesGroup(const QString &myRole)
{
    ChatGroup group;
    group.groupId = QStringLiteral("g1");
    group.myRole = myRole;
    return group;
}

}  // namespace

TEST(GroupRolesTest, EachViewerActsOnlyWhereTheRoleTableAllows)
{
    struct Case {
        const char *name;
        QString myRole;
        // The current user's id, which may be unknown; without it no member can be recognised as
        // the viewer.
        std::optional<qint64> me;
        ChatGroupMember member;
        QString flags;
        bool manage;
        bool owner;
    };
    // Roles are compared without regard to case or outer blanks, as " owner " and "member" show. A
    // member with an unknown role can be given the group or removed but not made admin, hence
    // "TX", while an unknown viewer role allows nothing. In the last case there is no current
    // user, so member 42 is not taken for the viewer and gets the full "GTX".
    const QList<Case> cases{
        {"owner on an admin", " owner ", 42, rulesMember(1, "ADMIN"), "RTX", true, true},
        {"owner on a member", "OWNER", 42, rulesMember(2, "member"), "GTX", true, true},
        {"owner on themself", "OWNER", 42, rulesMember(42, "OWNER"), "", true, true},
        {"owner on an unknown role", "OWNER", 42, rulesMember(5, "GUEST"), "TX", true, true},
        {"owner on a member who left", "OWNER", 42, rulesMember(3, "MEMBER", "LEFT"), "", true, true},
        {"admin on a member", "ADMIN", 42, rulesMember(2, "MEMBER"), "X", true, false},
        {"admin on an unknown role", "admin", 42, rulesMember(5, "GUEST"), "X", true, false},
        {"admin on another admin", "ADMIN", 42, rulesMember(1, "ADMIN"), "", true, false},
        {"admin on the owner", "ADMIN", 42, rulesMember(4, "OWNER"), "", true, false},
        {"member on a member", "MEMBER", 42, rulesMember(2, "MEMBER"), "", false, false},
        {"unknown viewer role", "GUEST", 42, rulesMember(2, "MEMBER"), "", false, false},
        {"owner without a current user", "OWNER", std::nullopt, rulesMember(42, "MEMBER"), "GTX", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const GroupRoles roles(rulesGroup(c.myRole), c.me);
        EXPECT_EQ(rulesFlags(roles, c.member), c.flags);
        EXPECT_EQ(roles.canManageGroup(), c.manage);
        EXPECT_EQ(roles.isGroupOwner(), c.owner);
    }
    // With no group there is no role to judge by, so everything is refused although the user is
    // known.
    const GroupRoles noGroup(std::nullopt, 42);
    EXPECT_FALSE(noGroup.canManageGroup());
    EXPECT_EQ(rulesFlags(noGroup, rulesMember(2, "MEMBER")), QString());
}

// Label and badge differ for a plain MEMBER: the badge is empty, so ordinary rows stay unmarked.
// For GUEST both give 成员, which makes the unusual role visible.
TEST(GroupRolesTest, LabelsBadgesAndTheMemberLine)
{
    EXPECT_EQ(groupRoleLabel(QStringLiteral(" owner")), QStringLiteral("群主"));
    EXPECT_EQ(groupRoleLabel(QStringLiteral("Admin")), QStringLiteral("管理员"));
    EXPECT_EQ(groupRoleLabel(QStringLiteral("GUEST")), QStringLiteral("成员"));
    EXPECT_EQ(memberRoleBadge(QStringLiteral("MEMBER")), QString());
    EXPECT_EQ(memberRoleBadge(QStringLiteral("GUEST")), QStringLiteral("成员"));
    EXPECT_EQ(memberRoleBadge(QStringLiteral("ADMIN")), QStringLiteral("管理员"));

    // The same member is taken through four states: nothing set, account only, both, organisation
    // only. Each part is trimmed first and a blank one counts as missing, so neither a bare "账号："
    // nor a loose separator can appear.
    ChatGroupMember member = rulesMember(1, "MEMBER");
    EXPECT_EQ(groupMemberSubtitle(member), QStringLiteral("群成员"));
    member.account = QStringLiteral(" wang ");
    EXPECT_EQ(groupMemberSubtitle(member), QStringLiteral("账号：wang"));
    member.orgName = QStringLiteral("研发部 ");
    EXPECT_EQ(groupMemberSubtitle(member), QStringLiteral("账号：wang · 研发部"));
    member.account = QStringLiteral("  ");
    EXPECT_EQ(groupMemberSubtitle(member), QStringLiteral("研发部"));
}

// Granting and revoking exclude each other and share the first place, followed by transfer and
// removal. The keys are also the endings of the menu buttons' object names, such as
// group-member-action-remove, by which the panel tests find them.
TEST(GroupRolesTest, MenuEntriesFollowTheRulesInOrder)
{
    const GroupRoles owner(rulesGroup("OWNER"), 42);
    QStringList keys;
    for (const GroupMemberActionEntry &entry : groupMemberActionEntries(owner, rulesMember(2, "MEMBER")))
        keys << entry.key + QLatin1Char(':') + entry.label;
    EXPECT_EQ(keys, QStringList({"setAdmin:设为管理员", "transferOwner:转让群主", "remove:移除成员"}));
    keys.clear();
    for (const GroupMemberActionEntry &entry : groupMemberActionEntries(owner, rulesMember(1, "ADMIN")))
        keys << entry.key + QLatin1Char(':') + entry.label;
    EXPECT_EQ(keys, QStringList({"cancelAdmin:取消管理员", "transferOwner:转让群主", "remove:移除成员"}));
}

// True, 1 and the texts "1" and "true", trimmed and in either case, ask for conversion. Anything
// else in the table does not, including 2 and "yes". The last case is a JSON string instead of an
// object and must read as false without throwing.
TEST(GroupPrecheckTest, ConversionIsReadFromBoolsNumbersAndTexts)
{
    struct Case {
        const char *name;
        Json data;
        bool conversion;
    };
    const QList<Case> cases{
        {"bool true", Json{{"conversionRequired", true}}, true},
        {"number 1", Json{{"conversionRequired", 1}}, true},
        {"text 1", Json{{"conversionRequired", "1"}}, true},
        {"text TRUE with blanks", Json{{"conversionRequired", " TRUE "}}, true},
        {"bool false", Json{{"conversionRequired", false}}, false},
        {"number 0", Json{{"conversionRequired", 0}}, false},
        {"number 2", Json{{"conversionRequired", 2}}, false},
        {"text yes", Json{{"conversionRequired", "yes"}}, false},
        {"missing", Json{{"targetOrgName", "华东公司"}}, false},
        {"not an object", Json("true"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseGroupMemberPrecheck(c.data).conversionRequired, c.conversion);
    }
    EXPECT_EQ(parseGroupMemberPrecheck(Json{{"targetOrgName", "华东公司"}}).targetOrgName, QStringLiteral("华东公司"));
    // A blank name becomes an empty optional, so callers need only one test for "no organisation
    // name".
    EXPECT_FALSE(parseGroupMemberPrecheck(Json{{"targetOrgName", "  "}}).targetOrgName.has_value());
}

// Candidate 1 is an active member and drops out. Candidate 2 left the group and may be added
// again, and candidate 3 was never in it; both keep their order.
TEST(GroupCandidatesTest, OnlyActiveMembersAreLeftOutAndTheQueryMatchesNameLabelAndTag)
{
    ChatGroup group = rulesGroup("OWNER");
    group.members = {rulesMember(1, "MEMBER"), rulesMember(2, "MEMBER", "LEFT")};
    QList<GroupMemberCandidate> candidates;
    for (const auto &[id, name, label, tag] : QList<std::tuple<qint64, QString, QString, QString>>{
             {1, "张一", "研发部", "内部"}, {2, "李二", "好友", "外部"}, {3, "Wang San", "销售部", "内部"}}) {
        GroupMemberCandidate candidate;
        candidate.userId = id;
        candidate.name = name;
        candidate.subtitle = label;
        candidate.tag = tag;
        candidates.append(candidate);
    }
    const QList<GroupMemberCandidate> addable = addableGroupCandidates(candidates, group);
    ASSERT_EQ(addable.size(), 2);
    EXPECT_EQ(addable[0].userId, 2);  // listed, but not active
    EXPECT_EQ(addable[1].userId, 3);
    // The query is trimmed before it is matched, here against the tag. The checks below add that
    // case is ignored, that part of a label such as 销售 is enough, and that a blank query matches,
    // which leaves the list unfiltered.
    EXPECT_TRUE(groupCandidateMatches(addable[0], QStringLiteral(" 外部 ")));
    EXPECT_FALSE(groupCandidateMatches(addable[1], QStringLiteral("外部")));
    EXPECT_TRUE(groupCandidateMatches(addable[1], QStringLiteral("wang")));
    EXPECT_TRUE(groupCandidateMatches(addable[1], QStringLiteral("销售")));
    EXPECT_TRUE(groupCandidateMatches(addable[1], QStringLiteral("  ")));
}

// The group id contains a blank and a slash on purpose: with a plain id, a missing or partial
// encoding would go unnoticed. kEncodedPath holds the same id as one segment.
class GroupRequestsTest : public ConversationStateTest {
protected:
    static constexpr const char *kEncodedPath = "/harbor/im/groups/g%201%2Fx";
    const QString groupId = QStringLiteral("g 1/x");
};

// Compares the raw target and not a decoded path, in which %2F and a real slash would look the
// same. Bodies are compared byte for byte, so field order and number format count too.
TEST_F(GroupRequestsTest, EachCallSendsItsMethodEncodedPathAndExactBody)
{
    // One answer serves all the calls. It must contain a groupId, because renameGroup fails on an
    // answer without one, as the last test shows.
    backend.handle("*", QStringLiteral("/im/groups/*"), [](const kestrin::fakes::FakeRequest &) {
        return FakeResponse::envelope(Json{{"groupId", "g 1/x"}, {"name", "新名字"}});
    });
    struct Case {
        const char *name;
        // A function and not a ready task: QCoro tasks start running as soon as they are created,
        // so a table of tasks would send all requests while it was being built.
        std::function<QCoro::Task<>()> call;
        QByteArray method;
        QByteArray suffix;
        QByteArray body;
    };
    // In "add", the ids {5, 0, 3, 5, -1} become [5,3]: ids below 1 and repeats are dropped and the
    // order of first appearance is kept. The convertToOrganization field is sent only when true,
    // and the announcement is trimmed.
    const QList<Case> cases{
        {"grant", [&] { return grantGroupAdmin(*repo, groupId, 7); }, "PUT", "/admins/7", ""},
        {"revoke", [&] { return revokeGroupAdmin(*repo, groupId, 7); }, "DELETE", "/admins/7", ""},
        {"transfer", [&] { return transferGroupOwner(*repo, groupId, 7); }, "PUT", "/owner", R"({"targetOwnerUserId":7})"},
        {"remove", [&] { return removeGroupMember(*repo, groupId, 7); }, "DELETE", "/members/7", ""},
        {"announcement", [&] { return updateGroupAnnouncement(*repo, QStringLiteral("  周五发版 "), groupId); }, "PUT",
         "/announcement", R"({"announcement":"周五发版"})"},
        {"add", [&] { return addGroupMembers(*repo, false, groupId, {5, 0, 3, 5, -1}); }, "POST", "/members",
         R"({"memberUserIds":[5,3]})"},
        {"add converting", [&] { return addGroupMembers(*repo, true, groupId, {3}); }, "POST", "/members",
         R"({"memberUserIds":[3],"convertToOrganization":true})"},
        {"dismiss", [&] { return dismissGroup(*repo, groupId); }, "POST", "/dismiss", ""},
        {"quit", [&] { return quitGroup(*repo, groupId); }, "POST", "/quit", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start from an empty record, as the count and first() below refer to its
        // own request alone.
        backend.clearRequests();
        waitForTask(c.call());
        ASSERT_EQ(backend.requestCount(), 1);
        const auto request = backend.requests().first();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.rawTarget, QByteArray(kEncodedPath) + c.suffix);
        EXPECT_EQ(request.body, c.body);
    }

    backend.clearRequests();
    // Checked apart from the table because it returns the group read from the answer, while the
    // table holds calls without a result.
    const ChatGroup renamed = waitForTask(renameGroup(*repo, groupId, QStringLiteral(" 新名字 ")));
    EXPECT_EQ(renamed.name, QStringLiteral("新名字"));
    ASSERT_EQ(backend.requestCount(), 1);
    EXPECT_EQ(backend.requests().first().method, "PATCH");
    EXPECT_EQ(backend.requests().first().rawTarget, QByteArray(kEncodedPath) + "/profile");
    EXPECT_EQ(backend.requests().first().body, QByteArray(R"({"name":"新名字"})"));

    backend.clearRequests();
    const GroupMemberPrecheck precheck = waitForTask(precheckGroupMembers(*repo, groupId, {9, 9, 4}));
    // The shared answer has no conversionRequired field, which reads as false.
    EXPECT_FALSE(precheck.conversionRequired);
    EXPECT_EQ(backend.requests().first().rawTarget, QByteArray(kEncodedPath) + "/members/precheck");
    EXPECT_EQ(backend.requests().first().body, QByteArray(R"({"memberUserIds":[9,4]})"));
}

// Covers failures the client raises by itself: an id list with nothing usable in it, and a
// successful rename answer that contains no group id.
TEST_F(GroupRequestsTest, NoIdLeftAndAGroupLessRenameAnswerFailWithTheirTexts)
{
    backend.envelope("PATCH", QStringLiteral("/im/groups/g 1/x/profile"), Json{{"name", "没有编号"}});
    // Returns the failure's message for comparison. A call that ends normally gives "no failure",
    // so an expected failure that does not happen breaks the check instead of passing quietly.
    const auto failureOf = [](auto task) -> QString {
        try {
            kestrin::fakes::finishTask(std::move(task));
        } catch (const kestrin::backend::ApiException &error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    };
    // Both ids are below 1 and are filtered out, so the list ends up as empty as the one in the
    // next call and fails with the same text.
    EXPECT_EQ(failureOf(precheckGroupMembers(*repo, groupId, {0, -3})), QStringLiteral("请至少选择1位成员"));
    EXPECT_EQ(failureOf(addGroupMembers(*repo, true, groupId, {})), QStringLiteral("请至少选择1位成员"));
    // Must come before the rename, which does send a request: the two calls above have to fail
    // without reaching the server.
    EXPECT_EQ(backend.requestCount(), 0);
    EXPECT_EQ(failureOf(renameGroup(*repo, groupId, QStringLiteral("新"))), QStringLiteral("群资料更新失败"));
}
