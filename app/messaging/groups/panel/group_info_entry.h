#pragma once
// Puts the group information panel behind the conversation page's entry point.

namespace kestrin::messaging {

struct ConversationActionEntryPoints;

void installGroupInfoPanel(ConversationActionEntryPoints &entryPoints);

}  // namespace kestrin::messaging
