/*
 * Follows each own send by its clientMsgNo from start to outcome. A TrackedSend registers the send
 * when constructed and reports its end once, through end() or else its destructor; the tracker
 * then updates the snapshot cache and signals open pages. Restored messages are checked against
 * the same set of running sends.
 */
#include "app/messaging/conversation/own_send_tracker.h"

#include "app/messaging/conversation_snapshot_cache.h"

namespace kestrin::messaging {

namespace {

ChatMessageChanges abandonedSend()
{
    ChatMessageChanges failed;
    failed.deliveryStatus = MessageDeliveryStatus::failed;
    failed.failureText = QStringLiteral("发送失败，请稍后再试");
    return failed;
}

}  // namespace

OwnSendTracker &OwnSendTracker::instance()
{
    // Created on first use, never released: a send may end while the application winds down.
    static auto *tracker = new OwnSendTracker;
    return *tracker;
}

void OwnSendTracker::started(const QString &clientMsgNo)
{
    m_running.insert(clientMsgNo);
}

void OwnSendTracker::ended(const QString &clientMsgNo, const ChatMessageChanges &outcome)
{
    // The set and the snapshot are updated before the signal, so a listener that reads either one
    // already finds the send finished.
    m_running.remove(clientMsgNo);
    ConversationSnapshotCache::instance().settleMessage(clientMsgNo, outcome);
    Q_EMIT sendEnded(clientMsgNo, outcome);
}

QList<ChatMessage> OwnSendTracker::withAbandonedSendsFailed(QList<ChatMessage> messages) const
{
    for (ChatMessage &message : messages) {
        if (message.mine && message.deliveryStatus == MessageDeliveryStatus::sending && !isRunning(message.clientMsgNo))
            message = message.copyWith(abandonedSend());
    }
    return messages;
}

TrackedSend::TrackedSend(QString clientMsgNo) : m_clientMsgNo(std::move(clientMsgNo))
{
    OwnSendTracker::instance().started(m_clientMsgNo);
}

TrackedSend::~TrackedSend()
{
    if (!m_ended)
        OwnSendTracker::instance().ended(m_clientMsgNo, abandonedSend());
}

void TrackedSend::end(const ChatMessageChanges &outcome)
{
    // The first outcome stands: later calls do nothing, and the destructor no longer reports a
    // failure.
    if (m_ended)
        return;
    m_ended = true;
    OwnSendTracker::instance().ended(m_clientMsgNo, outcome);
}

}  // namespace kestrin::messaging
