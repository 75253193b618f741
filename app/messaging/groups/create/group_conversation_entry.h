#pragma once
// The conversation row of a group just created: built from what the creation returned over the
// row the list may already hold for that group, whose state (pin, preview, counts) it keeps.

#include "app/messaging/conversation_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::messaging {

struct CreatedGroupRow {
    QString groupId;
    QString name;
    std::optional<QString> avatar;
    QList<AvatarMemberItem> avatarItems;
    std::optional<QString> scopeType;
    std::optional<qint64> sourceOrgId;
};

// The first group row (channel type 2) of the list with that id.
std::optional<ConversationEntry> findGroupConversation(const QList<ConversationEntry> &list, const QString &groupId);

// Given values first, then the existing row's, then the defaults: scope type fallbackScope, preview
// and subtitle "群聊已创建"; title and avatar colour always follow the new name.
ConversationEntry createdGroupConversation(const CreatedGroupRow &created, const std::optional<ConversationEntry> &existing,
                                           const QString &fallbackScope);

}  // namespace kestrin::messaging
