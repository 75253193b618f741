#include "app/messaging/conversation/conversation_actions.h"

#include "app/messaging/conversation/actions/message_actions.h"

namespace kestrin::messaging {

ConversationActionEntryPoints &conversationActionEntryPoints()
{
    static ConversationActionEntryPoints entryPoints = [] {
        ConversationActionEntryPoints installed;
        installMessageActions(installed);
        return installed;
    }();
    return entryPoints;
}

}  // namespace kestrin::messaging
