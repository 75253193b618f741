#include "app/messaging/conversation/conversation_actions.h"

namespace kestrin::messaging {

ConversationActionEntryPoints &conversationActionEntryPoints()
{
    static ConversationActionEntryPoints entryPoints;
    return entryPoints;
}

}  // namespace kestrin::messaging
