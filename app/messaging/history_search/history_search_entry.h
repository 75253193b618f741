#pragma once
// Opening the history search from a conversation page (its search button and Ctrl+F): a dialog
// over the window on the desktop, a pushed page in the compact layout; the picked message is then
// brought into view in the conversation.

#include <QCoroTask>
#include <QVariant>

class QWidget;

namespace kestrin::messaging {

class ConversationPageState;
struct ConversationActionEntryPoints;

QCoro::Task<> openHistorySearch(ConversationPageState &state);

// The desktop dialog (view key "desktop-conversation-history-dialog"): white, 14 px corners, 28 px
// from the window's edges, at most 860 × 740. Completes with what the page was popped with, or an
// invalid value when a click outside closed it.
QCoro::Task<QVariant> showHistorySearchDialog(QWidget *context, QWidget *page);

void installHistorySearch(ConversationActionEntryPoints &entryPoints);

}  // namespace kestrin::messaging
