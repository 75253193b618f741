/*
 * Prepares what group creation needs from the signed-in user and the chosen candidates. The avatar
 * items start with the user's own and continue with the candidates in their given order. The two
 * tests are returned as function objects that hold their own copies of the ids, so they stay valid
 * after the caller's arguments are gone.
 */
#include "app/message_centre/group_records.h"

#include "app/messaging/message_display.h"

namespace kestrin::message_centre {

messaging::AvatarMemberItem selfAvatarItem(const backend::SignedInUser &user)
{
    const QString name = user.name.trimmed();
    return {name.isEmpty() ? QStringLiteral("我") : name.left(1), messaging::avatarColorFor(user.name),
            user.avatar.value_or(QString())};
}

QList<messaging::AvatarMemberItem> groupAvatarItems(const backend::SignedInUser &user,
                                                    const QList<GroupMemberCandidate> &selected)
{
    QList<messaging::AvatarMemberItem> items{selfAvatarItem(user)};
    for (const GroupMemberCandidate &candidate : selected) {
        // Checked before appending, so the user takes one place and at most eight candidates
        // follow: with 12 selected, the last 4 are left out.
        if (items.size() >= 9)
            break;
        items.append({candidate.initial, candidate.avatarColor, candidate.avatarUrl.value_or(QString())});
    }
    return items;
}

std::function<bool(const GroupMemberCandidate &)> isSelectedCandidate(const QList<qint64> &selectedIds)
{
    return [selectedIds](const GroupMemberCandidate &candidate) { return selectedIds.contains(candidate.userId); };
}

std::function<bool(const ConversationEntry &)> isGroupConversationOf(const QString &groupId)
{
    // Type and id must both match; an entry with this id under another channel type is not taken.
    return [groupId](const ConversationEntry &entry) { return entry.channelType == 2 && entry.channelId == groupId; };
}

}  // namespace kestrin::message_centre
