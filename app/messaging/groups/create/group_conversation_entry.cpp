/*
 * Merges a freshly created group with the conversation row the list may already hold for it, and
 * looks such a row up by group id.
 */
#include "app/messaging/groups/create/group_conversation_entry.h"

#include "app/messaging/message_display.h"

namespace kestrin::messaging {

// The channel type is compared as well, so a conversation of another type with the same id is
// passed over. The result is a copy, independent of the list.
std::optional<ConversationEntry> findGroupConversation(const QList<ConversationEntry> &list, const QString &groupId)
{
    for (const ConversationEntry &entry : list)
        if (entry.channelType == 2 && entry.channelId == groupId)
            return entry;
    return std::nullopt;
}

ConversationEntry createdGroupConversation(const CreatedGroupRow &created, const std::optional<ConversationEntry> &existing,
                                           const QString &fallbackScope)
{
    const QString createdText = QStringLiteral("群聊已创建");
    ConversationEntry entry;
    entry.channelId = created.groupId;
    entry.channelType = 2;
    entry.pinned = existing && existing->pinned;
    // Presence decides here, not content: a returned scope type wins even when it is empty. With
    // none returned, the existing row's is used, and fallbackScope only when there is no row.
    entry.scopeType = created.scopeType ? *created.scopeType : existing ? existing->scopeType : fallbackScope;
    entry.sourceOrgId = created.sourceOrgId ? created.sourceOrgId : existing ? existing->sourceOrgId : std::nullopt;
    entry.title = created.name;
    entry.preview = existing ? existing->preview : createdText;
    entry.timeLabel = existing ? existing->timeLabel : QString();
    entry.avatarColor = avatarColorFor(created.name);
    entry.subtitle = existing ? existing->subtitle : createdText;
    // Unlike the scope type, a blank avatar counts as not given, so "  " leaves the existing row's
    // picture in place.
    const QString avatar = created.avatar.value_or(QString()).trimmed();
    entry.avatarUrl = !avatar.isEmpty() ? std::optional<QString>(avatar) : existing ? existing->avatarUrl : std::nullopt;
    // An empty member list also counts as not given and keeps the existing items; without a row
    // the field stays unset.
    entry.avatarItems = !created.avatarItems.isEmpty() ? std::optional(created.avatarItems)
                        : existing                     ? existing->avatarItems
                                                       : std::nullopt;
    // Read positions and local marks come from the old row, since a creation result has none;
    // losing them would reset its unread state.
    if (existing) {
        entry.unreadText = existing->unreadText;
        entry.lastMsgSeq = existing->lastMsgSeq;
        entry.readToMsgSeq = existing->readToMsgSeq;
        entry.peerUserId = existing->peerUserId;
        entry.localPreviewAt = existing->localPreviewAt;
        entry.localOnly = existing->localOnly;
    } else {
        // Listed here before the server's list has it: kept until a refresh brings it.
        entry.localOnly = true;
    }
    return entry;
}

}  // namespace kestrin::messaging
