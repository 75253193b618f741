/*
 * Creates the shared table of page actions on first use and returns that same table afterwards.
 * Feature installers fill it first; the details action is set last.
 */
#include "app/messaging/conversation/conversation_actions.h"

#include "app/messaging/chat_settings/conversation_details.h"
#include "app/messaging/conversation/actions/message_actions.h"
#include "app/messaging/groups/panel/group_info_entry.h"
#include "app/messaging/history_search/history_search_entry.h"

namespace kestrin::messaging {

ConversationActionEntryPoints &conversationActionEntryPoints()
{
    // The lambda runs once, even if several threads make the first call together. Callers get a
    // mutable reference, so a later change is seen everywhere.
    static ConversationActionEntryPoints entryPoints = [] {
        ConversationActionEntryPoints installed;
        installMessageActions(installed);
        installHistorySearch(installed);
        installGroupInfoPanel(installed);
        installed.openConversationDetails = [](ConversationPageState &page) { openConversationDetails(page); };
        return installed;
    }();
    return entryPoints;
}

}  // namespace kestrin::messaging
