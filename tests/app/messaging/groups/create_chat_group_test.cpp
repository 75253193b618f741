// Creating a group against the fake backend, the result map read back, and the new group's row.

#include "../messaging_test_support.h"

#include "app/backend/api_exception.h"
#include "app/messaging/groups/create/create_chat_group.h"
#include "app/messaging/groups/create/group_conversation_entry.h"
#include "app/messaging/message_display.h"
#include "fakes/fake_http_server.h"

namespace kestrin::messaging::testing::create_chat_group_tests {
namespace {

class CreateChatGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = signedInStore(backend.baseUrl(), QStringLiteral("42"));
        repo = createImRepository(store->connection(), *store->user());
        backend.envelope("POST", QStringLiteral("/im/groups"),
                         {{"groupId", 900}, {"name", "新群"}, {"scopeType", "ORGANIZATION"}, {"myRole", "OWNER"}});
    }

    // The error message of a failed creation, or "" when it succeeded.
    QString createFailure(QString announcement, QList<qint64> ids, QString name)
    {
        try {
            fakes::finishTask(createChatGroup(*repo, announcement, ids, name, nullptr));
        } catch (const backend::ApiException &error) {
            return error.message();
        }
        return QString();
    }

    IsolatedPreferences preferences;
    fakes::FakeBackend backend;
    std::unique_ptr<backend::SessionStore> store;
    std::shared_ptr<ImRepository> repo;
};

TEST_F(CreateChatGroupTest, SendsTheTrimmedNameEachPositiveIdOnceAndANonBlankAnnouncement)
{
    const ChatGroup group = fakes::waitForTask(createChatGroup(*repo, QStringLiteral("  周五前交付  "), {5, 0, 3, 5, -2, 3, 8},
                                                    QStringLiteral("  项目组 "), nullptr));
    EXPECT_EQ(group.groupId, QStringLiteral("900"));
    EXPECT_EQ(group.myRole, QStringLiteral("OWNER"));
    const auto sent = backend.requestsTo(QStringLiteral("/im/groups"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QByteArray("POST"));
    EXPECT_EQ(sent[0].json(), Json::parse(R"({"name":"项目组","announcement":"周五前交付","memberUserIds":[5,3,8]})"));

    backend.clearRequests();
    fakes::finishTask(createChatGroup(*repo, QStringLiteral("   "), {9}, QStringLiteral("甲"), nullptr));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/groups")).at(0).json(), Json::parse(R"({"name":"甲","memberUserIds":[9]})"));
}

TEST_F(CreateChatGroupTest, RefusesBeforeAnyRequestAndReportsAMissingGroupId)
{
    EXPECT_EQ(createFailure(QString(), {1}, QStringLiteral("  ")), QStringLiteral("群名称不能为空"));
    EXPECT_EQ(createFailure(QString(), {0, -1}, QStringLiteral("群")), QStringLiteral("请至少选择1位成员"));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/groups")).size(), 0);

    backend.envelope("POST", QStringLiteral("/im/groups"), {{"groupId", "  "}, {"name", "群"}});
    EXPECT_EQ(createFailure(QString(), {1}, QStringLiteral("群")), QStringLiteral("创建群聊成功，但未返回群ID"));
}

TEST(CreatedGroupResultTest, ReadsTheMapTolerantly)
{
    ChatGroup group;
    group.groupId = QStringLiteral("77");
    group.name = QStringLiteral("群");
    group.sourceOrgId = 5;
    const QList<AvatarMemberItem> items{{QStringLiteral("我"), QColor(Qt::blue), QString()}};
    const CreatedGroup read = readCreatedGroupResult(createdGroupResult(group, items));
    EXPECT_EQ(read.action, QStringLiteral("created"));
    EXPECT_EQ(read.groupId, QStringLiteral("77"));
    EXPECT_EQ(read.sourceOrgId, 5);
    EXPECT_EQ(read.avatar, std::nullopt);
    EXPECT_EQ(read.avatarItems, items);

    const CreatedGroup loose = readCreatedGroupResult({{QStringLiteral("groupId"), QStringLiteral(" 8 ")},
                                                      {QStringLiteral("avatar"), QStringLiteral("  ")},
                                                      {QStringLiteral("sourceOrgId"), QStringLiteral("12")},
                                                      {QStringLiteral("avatarItems"), QStringLiteral("a.png")}});
    EXPECT_EQ(loose.groupId, QStringLiteral("8"));
    EXPECT_EQ(loose.avatar, std::nullopt);
    EXPECT_EQ(loose.sourceOrgId, 12);
    EXPECT_TRUE(loose.avatarItems.isEmpty());
    EXPECT_EQ(loose.scopeType, std::nullopt);
}

TEST(CreatedGroupConversationTest, AnExistingRowKeepsItsStateAndTakesTheNewName)
{
    ConversationEntry existing;
    existing.channelId = QStringLiteral("g9");
    existing.channelType = 2;
    existing.pinned = true;
    existing.scopeType = QStringLiteral("GLOBAL_FRIEND");
    existing.sourceOrgId = 3;
    existing.title = QStringLiteral("旧名");
    existing.preview = QStringLiteral("最后一条");
    existing.timeLabel = QStringLiteral("09:30");
    existing.subtitle = QStringLiteral("群聊会话");
    existing.avatarUrl = QStringLiteral("old.png");
    existing.avatarItems = QList<AvatarMemberItem>{{QStringLiteral("甲"), QColor(Qt::red), QString()}};
    existing.unreadText = QStringLiteral("4");
    existing.lastMsgSeq = 40;
    existing.readToMsgSeq = 36;

    // A blank avatar and no items keep the row's picture and grid.
    const ConversationEntry kept =
        createdGroupConversation({QStringLiteral("g9"), QStringLiteral("新名"), QStringLiteral(" "), {}, std::nullopt, std::nullopt},
                                 existing, QStringLiteral("ORGANIZATION"));
    EXPECT_TRUE(kept.pinned);
    EXPECT_EQ(kept.title, QStringLiteral("新名"));
    EXPECT_EQ(kept.avatarColor, avatarColorFor(QStringLiteral("新名")));
    EXPECT_EQ(kept.preview, existing.preview);
    EXPECT_EQ(kept.timeLabel, existing.timeLabel);
    EXPECT_EQ(kept.subtitle, existing.subtitle);
    EXPECT_EQ(kept.unreadText, existing.unreadText);
    EXPECT_EQ(kept.lastMsgSeq, 40);
    EXPECT_EQ(kept.readToMsgSeq, 36);
    EXPECT_EQ(kept.scopeType, QStringLiteral("GLOBAL_FRIEND"));
    EXPECT_EQ(kept.sourceOrgId, 3);
    EXPECT_EQ(kept.avatarUrl, QStringLiteral("old.png"));
    EXPECT_EQ(kept.avatarItems, existing.avatarItems);

    const QList<AvatarMemberItem> items{{QStringLiteral("我"), QColor(Qt::blue), QString()}};
    const ConversationEntry fresh =
        createdGroupConversation({QStringLiteral("g10"), QStringLiteral("新群"), QStringLiteral("new.png"), items, std::nullopt, 6},
                                 std::nullopt, QStringLiteral("GLOBAL_FRIEND"));
    EXPECT_FALSE(fresh.pinned);
    EXPECT_EQ(fresh.channelType, 2);
    EXPECT_EQ(fresh.scopeType, QStringLiteral("GLOBAL_FRIEND"));
    EXPECT_EQ(fresh.sourceOrgId, 6);
    EXPECT_EQ(fresh.preview, QStringLiteral("群聊已创建"));
    EXPECT_EQ(fresh.subtitle, QStringLiteral("群聊已创建"));
    EXPECT_EQ(fresh.avatarUrl, QStringLiteral("new.png"));
    EXPECT_EQ(fresh.avatarItems, items);
    EXPECT_TRUE(fresh.localOnly);
}

}  // namespace
}  // namespace kestrin::messaging::testing::create_chat_group_tests
