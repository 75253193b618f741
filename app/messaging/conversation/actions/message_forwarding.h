#pragma once
// Forwarding a message to another conversation: which conversations are offered, how the search
// text narrows them, and the copy that is sent. Images and files go again by their stored address,
// so nothing is uploaded a second time.

#include "app/messaging/chat_message.h"
#include "app/messaging/chat_sending.h"
#include "app/messaging/conversation_entry.h"

#include <QCoroTask>

namespace kestrin::messaging {

// The conversations a message can go to: those with a channel id and a channel type above 0, in
// list order (the open conversation included).
QList<ConversationEntry> forwardCandidates(const QList<ConversationEntry> &conversations);

// Whether the entry stays listed for the search text: a blank text keeps everything, else the
// trimmed lower-case text is looked for in the title and in the row's secondary line.
bool forwardCandidateMatches(const ConversationEntry &entry, const QString &searchText);

// Sends a copy of a text, image or file message, without client number and without quote. Throws
// ApiException for an image or file without address and for any other type. owner is the page that
// forwards: a failure after it went is told over the window.
QCoro::Task<void> forwardMessageTo(ImRepository &repository, ConversationEntry entry, ChatMessage message,
                                   const QObject *owner = nullptr);

}  // namespace kestrin::messaging
