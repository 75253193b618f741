#include "app/messaging/conversation_snapshot_cache.h"

#include "app/ui/format/clock.h"

#include <algorithm>

namespace kestrin::messaging {

QString conversationSnapshotKey(const QString &channelId, int channelType, const QString &scope)
{
    return scope.trimmed() + QLatin1Char('|') + QString::number(channelType) + QLatin1Char('|') + channelId.trimmed();
}

ConversationSnapshotCache &ConversationSnapshotCache::instance()
{
    static ConversationSnapshotCache cache;
    return cache;
}

void ConversationSnapshotCache::removeKey(const QString &key)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const auto &entry) { return entry.first == key; }),
                    m_entries.end());
}

void ConversationSnapshotCache::put(const QString &channelId, int channelType, const QString &scope,
                                    const QList<ChatMessage> &messages, bool hasMore, double offset,
                                    double distanceFromEnd, bool atEnd)
{
    const QString trimmedScope = scope.trimmed();
    if (trimmedScope.isEmpty() || channelId.trimmed().isEmpty() || messages.isEmpty() ||
        m_closedScopes.contains(trimmedScope))
        return;
    ConversationSnapshot snapshot;
    const bool cut = messages.size() > kMaxMessages;
    snapshot.messages = cut ? messages.mid(messages.size() - kMaxMessages) : messages;
    snapshot.oldestSequence = snapshot.messages.first().messageSeq;
    snapshot.hasMore = hasMore || cut || snapshot.oldestSequence > 1;
    snapshot.offset = std::max(0.0, offset);
    snapshot.distanceFromEnd = std::max(0.0, distanceFromEnd);
    snapshot.atEnd = atEnd;
    snapshot.savedAtMs = ui::currentDateTime().toMSecsSinceEpoch();
    const QString key = conversationSnapshotKey(channelId, channelType, trimmedScope);
    removeKey(key);
    m_entries.emplace_back(key, std::move(snapshot));
    while (int(m_entries.size()) > kMaxEntries)
        m_entries.erase(m_entries.begin());
}

std::optional<ConversationSnapshot> ConversationSnapshotCache::take(const QString &channelId, int channelType,
                                                                    const QString &scope)
{
    const QString key = conversationSnapshotKey(channelId, channelType, scope);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &entry) { return entry.first == key; });
    if (found == m_entries.end())
        return std::nullopt;
    auto entry = std::move(*found);
    m_entries.erase(found);
    m_entries.push_back(entry);  // the newest now
    return entry.second;
}

void ConversationSnapshotCache::settleMessage(const QString &clientMsgNo, const ChatMessageChanges &outcome)
{
    for (auto &[key, snapshot] : m_entries) {
        for (ChatMessage &message : snapshot.messages) {
            if (message.clientMsgNo == clientMsgNo && message.deliveryStatus == MessageDeliveryStatus::sending)
                message = message.copyWith(outcome);
        }
    }
}

void ConversationSnapshotCache::activateSnapshotScope(const QString &scope)
{
    m_closedScopes.remove(scope.trimmed());
}

void ConversationSnapshotCache::evictSnapshotScope(const QString &scope)
{
    const QString trimmed = scope.trimmed();
    const QString prefix = trimmed + QLatin1Char('|');
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto &entry) { return entry.first.startsWith(prefix); }),
                    m_entries.end());
    m_closedScopes.insert(trimmed);
}

}  // namespace kestrin::messaging
