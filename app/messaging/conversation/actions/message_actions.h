#pragma once
// What the user does to one message of the open conversation: quote it, copy it, forward it,
// recall an own message within ten minutes, or hide it on this device with an undo. Each flow
// checks after every wait that the page is still there and ends quietly when it is not.

#include "app/messaging/chat_message.h"

#include <QCoroTask>
#include <QPoint>
#include <QPointer>
#include <QSet>

namespace kestrin::messaging {

class ConversationPageState;
struct ConversationActionEntryPoints;

QCoro::Task<> openMessageActionSheet(ConversationPageState &state, ChatMessage message);
void openMessageContextMenu(ConversationPageState &state, const ChatMessage &message, QPoint globalPos);
// Dispatches "reply", "copy", "forward", "recall" and "delete-local"; other values do nothing.
QCoro::Task<> runMessageAction(ConversationPageState &state, ChatMessage message, QString value);

void copyMessageText(ConversationPageState &state, const ChatMessage &message);
// Asks for a target among the page's conversations and sends a copy there (no upload again).
QCoro::Task<> forwardMessage(ConversationPageState &state, ChatMessage message);
QCoro::Task<> recallMessage(ConversationPageState &state, ChatMessage message);
QCoro::Task<> confirmDeleteMessage(ConversationPageState &state, ChatMessage message);
// Takes the message by value: a message of the list leaves it here.
void deleteMessageLocally(ConversationPageState &state, ChatMessage message);
// Works after the page went too: the key then leaves the stored set only.
void restoreDeletedMessage(QPointer<ConversationPageState> state, const QString &storageKey,
                           const ChatMessage &message);

// Writes the whole set under storageKey; throws when the preferences cannot be written.
void saveLocalDeletions(const QString &storageKey, const QSet<QString> &keys);

// Puts the message actions behind the page's entry points.
void installMessageActions(ConversationActionEntryPoints &entryPoints);

}  // namespace kestrin::messaging
