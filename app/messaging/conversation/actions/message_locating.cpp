/*
 * Runs one quote search: a guard holds the page's busy flag while older messages load, and a match
 * is passed on to the page's locateMessage.
 */
#include "app/messaging/conversation/actions/message_locating.h"

#include "app/messaging/conversation/actions/message_action_rules.h"
#include "app/messaging/conversation/conversation_page_state.h"

#include <QPointer>

namespace kestrin::messaging {

namespace {

// Clears the page's busy flag however the search ends, if the page is still there.
class QuoteSearchGuard {
public:
    explicit QuoteSearchGuard(ConversationPageState &state) : m_state(&state) { state.setLocatingQuotedMessage(true); }
    ~QuoteSearchGuard()
    {
        if (m_state)
            m_state->setLocatingQuotedMessage(false);
    }
    QuoteSearchGuard(const QuoteSearchGuard &) = delete;
    QuoteSearchGuard &operator=(const QuoteSearchGuard &) = delete;

private:
    QPointer<ConversationPageState> m_state;
};

}  // namespace

QCoro::Task<> locateQuotedMessage(ConversationPageState &state, MessageQuote quote)
{
    if (state.locatingQuotedMessage())
        co_return;
    // Set before the first suspension, so a second tap during loading stops at the check above.
    // The destructor clears the flag on each co_return and when an exception leaves the coroutine.
    QuoteSearchGuard busy(state);
    QPointer<ConversationPageState> self(&state);
    const std::optional<ChatMessage> found = co_await state.findMessageLoadingOlder(
        [quote](const ChatMessage &message) { return messageMatchesQuote(message, quote); });
    // The page can go away while the search is suspended, so from here on it is reached through
    // self, not through the state reference.
    if (!self || self->isDisposed())
        co_return;
    const QString notFound = QStringLiteral("未找到原消息");
    if (!found) {
        self->showChatToast(notFound);
        co_return;
    }
    co_await self->locateMessage(messageIdentityKey(*found), notFound, found,
                                 QStringLiteral("原消息已定位，请向上查看"));
}

}  // namespace kestrin::messaging
