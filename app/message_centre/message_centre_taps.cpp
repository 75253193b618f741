// Opening conversations asked for by clicked desktop notifications.

#include "app/message_centre/message_centre_state.h"

namespace kestrin::message_centre {

namespace {

// Both id and type must match, since the pair is what identifies a conversation here. The entry is
// returned as a copy, so it stays valid when a refresh replaces the list during a later await.
std::optional<ConversationEntry> findConversationEntry(const ConversationList &list, const QString &channelId, int channelType)
{
    for (const ConversationEntry &entry : list)
        if (entry.channelId == channelId && entry.channelType == channelType)
            return entry;
    return std::nullopt;
}

}  // namespace

void MessageCentreState::setOpenRequests(OpenRequestSource source)
{
    m_openRequests = std::move(source);
    // A request that was already waiting when the source is set is picked up now, without a
    // further call.
    handleOpenConversationRequest();
}

void MessageCentreState::handleOpenConversationRequest()
{
    if (!m_openRequests)
        return;
    const std::optional<desktop::NotificationTapRequest> request = m_openRequests();
    if (!request)
        return;
    // The source may report the same request again: a serial already opened or still pending is
    // ignored, so repeated calls neither reset the tab nor open twice.
    if (request->serial == m_handledRequestId || (m_pendingOpenRequest && m_pendingOpenRequest->serial == request->serial))
        return;
    m_pendingOpenRequest = request;
    if (m_data.tabIndex != 0 || !m_data.searchText.isEmpty())
        applyCentreState([](MessageCentreData &d) {
            d.tabIndex = 0;
            d.searchText.clear();
        });
    openPendingConversation(true);
}

QCoro::Task<> MessageCentreState::openPendingConversation(bool retryAfterRefresh)
{
    // While one open is running, further calls return here, including those made during the
    // refresh awaited below. A newer request is already stored by then and is picked up when the
    // running call ends.
    if (m_openingPending || !m_pendingOpenRequest)
        co_return;
    const desktop::NotificationTapRequest remembered = *m_pendingOpenRequest;
    m_openingPending = true;
    const QPointer<MessageCentreState> self(this);
    const auto stillRemembered = [&] { return m_pendingOpenRequest && m_pendingOpenRequest->serial == remembered.serial; };
    const auto followNewer = [&] {
        if (m_pendingOpenRequest && m_pendingOpenRequest->serial != remembered.serial)
            openPendingConversation(true);
    };
    std::optional<ConversationEntry> entry =
        findConversationEntry(m_data.conversations, remembered.channelId, remembered.channelType);
    if (!entry && retryAfterRefresh) {
        auto refreshing = refreshAll(false);
        co_await std::move(refreshing);
        if (!self)
            co_return;
        if (!stillRemembered()) {
            m_openingPending = false;
            if (m_pendingOpenRequest)
                openPendingConversation(true);
            co_return;
        }
        entry = findConversationEntry(m_data.conversations, remembered.channelId, remembered.channelType);
    }
    if (entry && stillRemembered()) {
        // Cleared and marked handled before the await, so the same serial reported meanwhile is
        // dropped. If serial 6 arrives while 5 is opening, it becomes the pending one, differs
        // from the handled 5, and is opened once 5 completes.
        m_pendingOpenRequest.reset();
        m_handledRequestId = remembered.serial;
        auto opening = openConversation(*entry);
        co_await std::move(opening);
        if (!self)
            co_return;
        m_openingPending = false;
        if (m_pendingOpenRequest && m_pendingOpenRequest->serial != m_handledRequestId)
            openPendingConversation(true);
        co_return;
    }
    // Not listed yet: the request stays pending and the next successful refresh tries again.
    m_openingPending = false;
    followNewer();
}

}  // namespace kestrin::message_centre
