#pragma once
// The dialog that asks where a message is forwarded to: a search field over the candidate
// conversations, the list, and "取消". A tap outside closes it without a choice.

#include "app/messaging/conversation_entry.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace kestrin::messaging {

// Desktop: "desktop-message-forward-dialog", 520 wide within 24 px of the window's edges.
// Compact: the window's width less 22 px a side, 44 px clear above and below. At most 520 high.
QCoro::Task<std::optional<ConversationEntry>> pickForwardTarget(QWidget *anchor, QList<ConversationEntry> candidates,
                                                                bool desktop);

}  // namespace kestrin::messaging
