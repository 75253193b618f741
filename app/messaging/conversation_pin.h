#pragma once
// Pinning a conversation on the server, shared by the conversation list menu and the chat settings.

#include "app/messaging/im_repository.h"

#include <QCoroTask>
#include <QString>

namespace kestrin::messaging {

// POST /im/conversations/<id, percent-encoded>/pin?channelType=<type> with {"pinned": pinned}; the
// answer is not read.
QCoro::Task<void> postConversationPinned(ImRepository &repository, QString channelId, int channelType, bool pinned);

}  // namespace kestrin::messaging
