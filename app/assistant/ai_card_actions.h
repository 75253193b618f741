#pragma once
// What a reply's action buttons do: ask a follow-up, send a structured action, open an approval
// route or a web link, copy a text. Feedback goes to the pane's snack bar.

#include "app/assistant/ai_records.h"

#include <QCoroTask>

namespace kestrin::assistant {

class AiConversationController;

QCoro::Task<> runAiCardAction(AiConversationController &controller, AiMessage message, AiCardAction action);
// An INVOKE_ACTION chip's action goes once: its ledger key (aiCardActionKey) for those, empty for
// the rest.
QString aiInvokedActionKey(const AiMessage &message, const AiCardAction &action);
// A web address (http or https) in the browser; an approval route in the approval centre; any
// other route explained in a dialog.
QCoro::Task<> openAiLink(AiConversationController &controller, QString text);

}  // namespace kestrin::assistant
