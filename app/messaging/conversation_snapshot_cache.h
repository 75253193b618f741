// What a reopened conversation shows at once: its last shown messages and where the list stood,
// kept in memory for the 20 conversations used last, per account and space ("scope"). A scope the
// message centre has closed (its page went, or the user switched space) stores nothing until it
// is activated again.
#pragma once

#include "app/messaging/chat_message.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kestrin::messaging {

struct ConversationSnapshot {
    QList<ChatMessage> messages;  // at most the last 100 shown
    bool hasMore = false;
    qint64 oldestSequence = 0;
    double offset = 0;
    double distanceFromEnd = 0;
    bool atEnd = false;
    qint64 savedAtMs = 0;
};

// The cache's key: trimmed scope, "|", channel type, "|", trimmed channel id.
QString conversationSnapshotKey(const QString &channelId, int channelType, const QString &scope);

class ConversationSnapshotCache {
public:
    static constexpr int kMaxEntries = 20;
    static constexpr int kMaxMessages = 100;

    // The application's one cache.
    static ConversationSnapshotCache &instance();

    // Stores nothing for a blank scope or channel, no messages, or a closed scope. Keeps the last
    // 100 messages; the oldest kept one gives the oldest sequence; "has more" stays false only when
    // nothing was cut, none was said to be older and the oldest sequence is at most 1.
    void put(const QString &channelId, int channelType, const QString &scope, const QList<ChatMessage> &messages,
             bool hasMore, double offset, double distanceFromEnd, bool atEnd);
    // The snapshot (a copy), which becomes the newest entry; none when there is none.
    std::optional<ConversationSnapshot> take(const QString &channelId, int channelType, const QString &scope);
    // An own message kept while "sending" takes how its send ended, once its page has gone.
    void settleMessage(const QString &clientMsgNo, const ChatMessageChanges &outcome);

    // The message centre's scope operations.
    void activateSnapshotScope(const QString &scope);
    void evictSnapshotScope(const QString &scope);
    int snapshotCacheEntryCount() const { return int(m_entries.size()); }

private:
    void removeKey(const QString &key);

    std::vector<std::pair<QString, ConversationSnapshot>> m_entries;  // oldest first
    QSet<QString> m_closedScopes;
};

}  // namespace kestrin::messaging
