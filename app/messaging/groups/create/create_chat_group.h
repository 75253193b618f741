#pragma once
// Creating a group on the server, and the result map a create-group dialog closes with.

#include "app/messaging/chat_group.h"
#include "app/messaging/conversation_entry.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace kestrin::messaging {

// POST /im/groups with the trimmed name, the ids above 0 once each in their first order and the
// trimmed announcement only when it is not blank. ApiException "群名称不能为空" or
// "请至少选择1位成员" before any request, "创建群聊成功，但未返回群ID" when the answer has no id.
// owner is the page the creation was asked from: an outcome after it went is told over the window.
QCoro::Task<ChatGroup> createChatGroup(ImRepository &repository, QString announcement, QList<qint64> memberUserIds,
                                       QString name, const QObject *owner);

// What a dialog's result map says about the created group, read tolerantly: every text trimmed,
// a blank avatar none, avatar items only when they are a list.
struct CreatedGroup {
    QString action;
    QString groupId;
    QString name;
    std::optional<QString> avatar;
    std::optional<QString> scopeType;
    std::optional<qint64> sourceOrgId;
    QList<AvatarMemberItem> avatarItems;
};

QVariantMap createdGroupResult(const ChatGroup &group, const QList<AvatarMemberItem> &avatarItems);
CreatedGroup readCreatedGroupResult(const QVariantMap &result);

}  // namespace kestrin::messaging
