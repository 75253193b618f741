#include "app/messaging/history_search/history_search_entry.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/history_search/chat_history_search_page.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/page_stack.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::messaging {

namespace {

constexpr int kHistoryDialogRadius = 14;
constexpr int kHistoryDialogInset = 28;
constexpr int kHistoryDialogMaxWidth = 860;
constexpr int kHistoryDialogMaxHeight = 740;

}  // namespace

QCoro::Task<QVariant> showHistorySearchDialog(QWidget *context, QWidget *page)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, kHistoryDialogRadius, QColor(Qt::white), ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-conversation-history-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The page closes itself by popping its stack; the dialog ends with it.
    auto *stack = new ui::PageStack(dialog);
    stack->setRootPage(new QWidget);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stack);
    const QSize area = window ? window->size() : QSize(kHistoryDialogMaxWidth, kHistoryDialogMaxHeight);
    dialog->setFixedSize(std::min(kHistoryDialogMaxWidth, area.width() - 2 * kHistoryDialogInset),
                         std::min(kHistoryDialogMaxHeight, area.height() - 2 * kHistoryDialogInset));
    dialog->centreOverParent();
    dialog->open();
    QPointer<ui::BarrierDialog> open(dialog);
    const QVariant result = co_await stack->push(page);
    if (open)
        open->accept();
    co_return result;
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
