#pragma once
// A tap on the quote inside a message: the quoted message is looked for, older pages loading
// until it is found, and then shown highlighted. One search runs at a time.

#include "app/messaging/chat_message.h"

#include <QCoroTask>

namespace kestrin::messaging {

class ConversationPageState;

// Does nothing while an earlier search of the page still runs.
QCoro::Task<> locateQuotedMessage(ConversationPageState &state, MessageQuote quote);

}  // namespace kestrin::messaging
