/*
 * Runs the history search for one conversation and hands the picked message back to its page.
 * openHistorySearch creates the search page and waits for its result, either from the enclosing
 * page stack or from a dialog that has a stack of its own. The dialog also serves when the compact
 * layout has no stack around the list.
 */
#include "app/messaging/history_search/history_search_entry.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/history_search/chat_history_search_page.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/page_stack_dialog.h"

#include <QPointer>

namespace kestrin::messaging {

namespace {

constexpr int kHistoryDialogInset = 28;
constexpr int kHistoryDialogMaxWidth = 860;
constexpr int kHistoryDialogMaxHeight = 740;

}  // namespace

QCoro::Task<QVariant> showHistorySearchDialog(QWidget *context, QWidget *page)
{
    return ui::showPageStackDialog(context, QStringLiteral("desktop-conversation-history-dialog"),
                                   QSize(kHistoryDialogMaxWidth, kHistoryDialogMaxHeight), kHistoryDialogInset,
                                   [page](ui::PageStack *stack) { return stack->push(page); });
}

QCoro::Task<> openHistorySearch(ConversationPageState &state)
{
    QPointer<ConversationPageState> self(&state);
    auto *page = new ChatHistorySearchPage(state.inputs().repository, state.conversation());
    ui::PageStack *stack = state.isDesktop() ? nullptr : ui::PageStack::of(state.list());
    QVariant result;
    if (stack)
        result = co_await stack->push(page);
    else
        result = co_await showHistorySearchDialog(state.list(), page);
    // The conversation may be destroyed or disposed while the search is open, so the pointer is
    // tested before it is used. A search closed without a pick gives no ChatMessage and ends here.
    if (!self || self->isDisposed() || result.metaType() != QMetaType::fromType<ChatMessage>())
        co_return;
    // The hit is handed over whole, so no older page is loaded for it.
    const auto message = result.value<ChatMessage>();
    co_await self->locateMessage(messageIdentityKey(message), QStringLiteral("未找到对应聊天记录"), message);
}

void installHistorySearch(ConversationActionEntryPoints &entryPoints)
{
    entryPoints.openHistorySearch = [](ConversationPageState &state) { openHistorySearch(state); };
}

}  // namespace kestrin::messaging
