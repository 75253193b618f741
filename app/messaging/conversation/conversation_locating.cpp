// Finding a message in the page's history and showing it: older pages load until it is there,
// then it is highlighted for a moment and scrolled into view.
#include "app/messaging/conversation/conversation_page_state.h"

namespace kestrin::messaging {

QCoro::Task<std::optional<ChatMessage>> ConversationPageState::findMessageLoadingOlder(
    std::function<bool(const ChatMessage &)> matches)
{
    QPointer<ConversationPageState> self(this);
    const auto firstMatch = [this, &matches]() -> std::optional<ChatMessage> {
        for (const ChatMessage &message : m_model.messages())
            if (matches(message))
                return message;
        return std::nullopt;
    };
    std::optional<ChatMessage> found = firstMatch();
    // No page limit: the search ends at the start of the history, or when a page adds nothing
    // (another load running, a failure, the oldest sequence reached).
    while (!found && m_model.hasMore()) {
        const bool added = co_await loadOlderMessages();
        if (!alive(self) || !added)
            break;
        found = firstMatch();
    }
    co_return found;
}

QCoro::Task<> ConversationPageState::locateMessage(QString key, QString notFoundText, std::optional<ChatMessage> target,
                                                   QString locatedText)
{
    QPointer<ConversationPageState> self(this);
    suppressFollowNewest();
    // A scroll to the newest message still pending (the opening's settling) would pull the list
    // away from the message again.
    cancelPendingScrolls();
    if (!target)
        target = co_await findMessageLoadingOlder(
            [key](const ChatMessage &message) { return messageIdentityKey(message) == key; });
    if (!alive(self))
        co_return;
    if (!target) {
        showChatToast(notFoundText);
        co_return;
    }
    setHighlightedKey(key);
    m_highlightTimerKey = key;
    m_highlightTimer.start();
    const bool revealed = co_await revealMessage(key);
    if (!revealed && alive(self))
        showChatToast(locatedText);
}

}  // namespace kestrin::messaging
