#include "app/messaging/conversation_entry.h"

#include "app/messaging/message_display.h"

namespace kestrin::messaging {

QString ConversationEntry::key() const { return conversationKey(channelId, channelType); }

qint64 ConversationEntry::unreadCount() const
{
    if (!unreadText)
        return 0;
    bool ok = false;
    const qint64 count = unreadText->trimmed().toLongLong(&ok);
    return ok ? count : 0;
}

bool groupCandidateMatches(const GroupMemberCandidate &candidate, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return QStringLiteral("%1 %2 %3").arg(candidate.name, candidate.subtitle, candidate.tag).toLower().contains(needle);
}

}  // namespace kestrin::messaging
