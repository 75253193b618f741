#include "app/messaging/groups/create/create_chat_group.h"

#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"

namespace kestrin::messaging {

using namespace backend;

QCoro::Task<ChatGroup> createChatGroup(ImRepository &repository, QString announcement, QList<qint64> memberUserIds,
                                       QString name, const QObject *owner)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        throw ApiException(QStringLiteral("群名称不能为空"));
    QList<qint64> members;
    for (const qint64 id : memberUserIds)
        if (id > 0 && !members.contains(id))
            members.append(id);
    if (members.isEmpty())
        throw ApiException(QStringLiteral("请至少选择1位成员"));

    Json body = Json::object();
    body["name"] = trimmedName.toStdString();
    const QString trimmedAnnouncement = announcement.trimmed();
    if (!trimmedAnnouncement.isEmpty())
        body["announcement"] = trimmedAnnouncement.toStdString();
    Json ids = Json::array();
    for (const qint64 id : members)
        ids.push_back(id);
    body["memberUserIds"] = ids;

    // Held under its name until its answer, or after a lost one until the conversation list is read
    // again (ImRepository::loadMessageCentreSnapshot).
    ChangeRequest change{{changeKey(u"group-new", trimmedName)}, QStringLiteral("创建群聊"), owner};
    const Json reply = co_await postChange(repository.apiClient(), std::move(change), QStringLiteral("/im/groups"), {}, body);
    const Json data = asStringKeyedMap(jsonAt(reply, "data"));
    const QString groupId = jsonTextForm(jsonAt(data, "groupId")).value_or(QString()).trimmed();
    if (groupId.isEmpty())
        throw ApiException(QStringLiteral("创建群聊成功，但未返回群ID"));
    if (std::optional<ChatGroup> group = parseChatGroup(data))
        co_return *group;
    ChatGroup group;
    group.groupId = groupId;
    group.name = textOrNull(jsonAt(data, "name")).value_or(trimmedName);
    group.avatar = textOrNull(jsonAt(data, "avatar"));
    group.announcement = textOrNull(jsonAt(data, "announcement"));
    group.scopeType = textOrNull(jsonAt(data, "scopeType")).value_or(QStringLiteral("ORGANIZATION"));
    group.sourceOrgId = readIntValue(jsonAt(data, "sourceOrgId"));
    group.myRole = textOrNull(jsonAt(data, "myRole")).value_or(QStringLiteral("OWNER"));
    group.memberCount = readIntValue(jsonAt(data, "memberCount")).value_or(members.size() + 1);
    co_return group;
}

QVariantMap createdGroupResult(const ChatGroup &group, const QList<AvatarMemberItem> &avatarItems)
{
    return {{QStringLiteral("action"), QStringLiteral("created")},
            {QStringLiteral("groupId"), group.groupId},
            {QStringLiteral("name"), group.name},
            {QStringLiteral("avatar"), group.avatar ? QVariant(*group.avatar) : QVariant()},
            {QStringLiteral("scopeType"), group.scopeType},
            {QStringLiteral("sourceOrgId"), group.sourceOrgId ? QVariant(*group.sourceOrgId) : QVariant()},
            {QStringLiteral("avatarItems"), QVariant::fromValue(avatarItems)}};
}

CreatedGroup readCreatedGroupResult(const QVariantMap &result)
{
    const auto text = [&result](const char *key) { return result.value(QLatin1String(key)).toString().trimmed(); };
    CreatedGroup created;
    created.action = text("action");
    created.groupId = text("groupId");
    created.name = text("name");
    if (const QString avatar = text("avatar"); !avatar.isEmpty())
        created.avatar = avatar;
    if (const QString scope = text("scopeType"); !scope.isEmpty())
        created.scopeType = scope;
    const QVariant orgId = result.value(QStringLiteral("sourceOrgId"));
    if (orgId.typeId() == QMetaType::LongLong || orgId.typeId() == QMetaType::Int) {
        created.sourceOrgId = orgId.toLongLong();
    } else {
        bool ok = false;
        const qint64 parsed = orgId.toString().trimmed().toLongLong(&ok);
        if (ok)
            created.sourceOrgId = parsed;
    }
    const QVariant items = result.value(QStringLiteral("avatarItems"));
    if (items.metaType() == QMetaType::fromType<QList<AvatarMemberItem>>())
        created.avatarItems = items.value<QList<AvatarMemberItem>>();
    return created;
}

}  // namespace kestrin::messaging
