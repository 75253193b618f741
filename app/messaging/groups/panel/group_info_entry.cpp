/*
 * Connects the conversation page's hook to the group panel; the callback starts the dialog
 * coroutine without waiting for its end.
 */
#include "app/messaging/groups/panel/group_info_entry.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/groups/panel/group_info_panel.h"

namespace kestrin::messaging {

void installGroupInfoPanel(ConversationActionEntryPoints &entryPoints)
{
    entryPoints.showGroupInfoPanel = [](ConversationPageState &state) { showGroupInfoPanelDialog(state); };
}

}  // namespace kestrin::messaging
