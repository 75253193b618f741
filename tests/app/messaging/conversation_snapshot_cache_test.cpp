// The conversation snapshot cache: what it keeps of a conversation, its 20-entry order, and scopes
// the message centre closes.
#include "app/messaging/conversation_snapshot_cache.h"

#include "app/ui/format/clock.h"

#include <gtest/gtest.h>

using namespace kestrin::messaging;

namespace {

QList<ChatMessage> sequenceOf(qint64 first, qint64 last)
{
    QList<ChatMessage> messages;
    for (qint64 seq = first; seq <= last; ++seq) {
        ChatMessage m;
        m.messageSeq = seq;
        m.channelId = QStringLiteral("c");
        messages.append(m);
    }
    return messages;
}

TEST(ConversationSnapshotCacheTest, KeepsTheLastHundredAndTellsWhetherOlderOnesExist)
{
    kestrin::ui::ClockOverride now(QDateTime::fromMSecsSinceEpoch(1700000000000));
    ConversationSnapshotCache cache;
    struct Case {
        qint64 first, last;
        bool saidHasMore;
        int kept;
        qint64 oldest;
        bool hasMore;
    };
    const Case cases[] = {
        {1, 30, false, 30, 1, false},     // the whole conversation
        {1, 150, false, 100, 51, true},   // cut: older ones exist
        {5, 30, false, 26, 5, true},      // starts after the first message
        {1, 30, true, 30, 1, true},       // said so
    };
    for (const Case &c : cases) {
        cache.put(QStringLiteral(" c "), 1, QStringLiteral(" u|s "), sequenceOf(c.first, c.last), c.saidHasMore, -4, -2, true);
        const auto snapshot = cache.take(QStringLiteral("c"), 1, QStringLiteral("u|s"));
        ASSERT_TRUE(snapshot) << c.last;
        EXPECT_EQ(snapshot->messages.size(), c.kept) << c.last;
        EXPECT_EQ(snapshot->oldestSequence, c.oldest) << c.last;
        EXPECT_EQ(snapshot->hasMore, c.hasMore) << c.last;
        EXPECT_EQ(snapshot->offset, 0.0);
        EXPECT_EQ(snapshot->distanceFromEnd, 0.0);
        EXPECT_EQ(snapshot->savedAtMs, 1700000000000);
    }
    EXPECT_EQ(conversationSnapshotKey(QStringLiteral(" c "), 2, QStringLiteral(" u|s ")), QStringLiteral("u|s|2|c"));

    // Nothing stored for a blank scope or channel or no messages.
    ConversationSnapshotCache empty;
    empty.put(QStringLiteral("c"), 1, QStringLiteral("  "), sequenceOf(1, 3), false, 0, 0, true);
    empty.put(QStringLiteral(" "), 1, QStringLiteral("u|s"), sequenceOf(1, 3), false, 0, 0, true);
    empty.put(QStringLiteral("c"), 1, QStringLiteral("u|s"), {}, false, 0, 0, true);
    EXPECT_EQ(empty.snapshotCacheEntryCount(), 0);
}

TEST(ConversationSnapshotCacheTest, HoldsTwentyDroppingTheLeastRecentlyUsed)
{
    ConversationSnapshotCache cache;
    for (int i = 0; i < 20; ++i)
        cache.put(QString::number(i), 1, QStringLiteral("u|s"), sequenceOf(1, 2), false, 0, 0, true);
    ASSERT_TRUE(cache.take(QStringLiteral("0"), 1, QStringLiteral("u|s")));  // 0 becomes the newest
    cache.put(QStringLiteral("20"), 1, QStringLiteral("u|s"), sequenceOf(1, 2), false, 0, 0, true);
    EXPECT_EQ(cache.snapshotCacheEntryCount(), 20);
    EXPECT_TRUE(cache.take(QStringLiteral("0"), 1, QStringLiteral("u|s")));
    EXPECT_FALSE(cache.take(QStringLiteral("1"), 1, QStringLiteral("u|s")));  // the oldest went
    EXPECT_FALSE(cache.take(QStringLiteral("0"), 2, QStringLiteral("u|s")));  // another channel type
}

TEST(ConversationSnapshotCacheTest, AClosedScopeLosesItsSnapshotsAndStoresNothingUntilActivated)
{
    ConversationSnapshotCache cache;
    cache.put(QStringLiteral("a"), 1, QStringLiteral("u|s1"), sequenceOf(1, 2), false, 0, 0, true);
    cache.put(QStringLiteral("b"), 1, QStringLiteral("u|s10"), sequenceOf(1, 2), false, 0, 0, true);
    cache.evictSnapshotScope(QStringLiteral(" u|s1 "));
    EXPECT_EQ(cache.snapshotCacheEntryCount(), 1);  // "u|s10" is another scope
    EXPECT_FALSE(cache.take(QStringLiteral("a"), 1, QStringLiteral("u|s1")));
    cache.put(QStringLiteral("a"), 1, QStringLiteral("u|s1"), sequenceOf(1, 2), false, 0, 0, true);
    EXPECT_EQ(cache.snapshotCacheEntryCount(), 1);
    cache.activateSnapshotScope(QStringLiteral("u|s1"));
    cache.put(QStringLiteral("a"), 1, QStringLiteral("u|s1"), sequenceOf(1, 2), false, 0, 0, true);
    EXPECT_EQ(cache.snapshotCacheEntryCount(), 2);
}

}  // namespace
