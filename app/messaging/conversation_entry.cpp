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

}  // namespace kestrin::messaging
