// The conversation list: entries built from the snapshot, the merge of a fresh snapshot with the
// shown list, local previews and read marks, and the badge sum.
#include "app/message_centre/conversation_entry.h"
#include "app/ui/format/clock.h"

#include <gtest/gtest.h>

using namespace kestrin::message_centre;
using kestrin::messaging::ConversationSummary;

namespace {

// A snapshot row as the merge takes it in. The read mark is derived from the other two numbers:
// with last sequence 20 and 3 unread it is 17. The channel type keeps its default, which the tests
// treat as a single chat (type 1); group tests set 2 themselves.
ConversationSummary summary(const QString &id, qint64 unread = 0, qint64 lastSeq = 0, bool pinned = false)
{
    ConversationSummary s;
    s.channelId = id;
    s.title = QStringLiteral("会话") + id;
    s.preview = QStringLiteral("服务器预览");
    s.unreadCount = unread;
    s.lastMsgSeq = lastSeq;
    s.readToMsgSeq = lastSeq - unread;
    s.pinned = pinned;
    s.lastMessageAt = 1700000000000;
    return s;
}

// An entry as the list already shows it. It is built with nothing unread and the text is put in
// afterwards, so a test can give it values that no summary would produce, such as "x" or "-4".
ConversationEntry shownEntry(const QString &id, std::optional<QString> unread, qint64 lastSeq)
{
    ConversationEntry e = conversationEntryFrom(summary(id, 0, lastSeq));
    e.unreadText = unread;
    return e;
}

QStringList idsOf(const ConversationList &list)
{
    QStringList ids;
    for (const ConversationEntry &e : list)
        ids.append(e.channelId);
    return ids;
}

}  // namespace

TEST(ConversationMergeTest, EntryFromSummary)
{
    ConversationSummary s = summary(QStringLiteral("g1"), 12000, 5);
    s.channelType = 2;
    // Title and preview hold only spaces, which counts as empty: the title falls back to the group
    // wording plus the id, the preview to the text for no messages.
    s.title = QStringLiteral("  ");
    s.preview = QStringLiteral(" ");
    const ConversationEntry e = conversationEntryFrom(s);
    EXPECT_EQ(e.key(), QStringLiteral("2:g1"));
    EXPECT_EQ(e.title, QStringLiteral("群聊g1"));
    EXPECT_EQ(e.preview, QStringLiteral("暂无消息"));
    EXPECT_EQ(e.subtitle, QStringLiteral("群聊会话"));
    // The count is capped: 12000 is shown as 9999.
    EXPECT_EQ(e.unreadText, QStringLiteral("9999"));
    EXPECT_FALSE(e.localOnly);
    // Zero unread is no value at all, not the text "0".
    EXPECT_EQ(conversationEntryFrom(summary(QStringLiteral("1"), 0)).unreadText, std::nullopt);
    EXPECT_EQ(conversationEntryFrom(summary(QStringLiteral("1"), 0)).subtitle, QStringLiteral("单聊会话"));
}

TEST(ConversationMergeTest, UnreadRulesOfTheMerge)
{
    struct Case {
        const char *name;
        std::optional<QString> shownUnread;
        qint64 shownSeq;
        qint64 freshUnread;
        qint64 freshSeq;
        bool selected;
        std::optional<QString> expectedUnread;
        qint64 expectedSeq;
    };
    // The shown count survives only when the shown sequence is ahead and its count is the higher
    // one. In the first case 20 is ahead of 18 and 5 beats 3, so 5 and 20 stay. In the fifth 20 is
    // ahead of 19, but 4 beats 2, so the fresh count comes in together with its sequence 19. For
    // the open conversation the count is dropped and the higher sequence, 30, is kept.
    const Case cases[] = {
        // A count raised locally by a realtime event while the snapshot lags behind stays.
        {"shown ahead keeps 5", QStringLiteral("5"), 20, 3, 18, false, QStringLiteral("5"), 20},
        // Once the snapshot caught up, its count wins (read on another device).
        {"caught up takes 3", QStringLiteral("5"), 20, 3, 20, false, QStringLiteral("3"), 20},
        {"read elsewhere clears", QStringLiteral("5"), 20, 0, 20, false, std::nullopt, 20},
        {"none shown takes 3", std::nullopt, 20, 3, 20, false, QStringLiteral("3"), 20},
        {"higher fresh count wins", QStringLiteral("2"), 20, 4, 19, false, QStringLiteral("4"), 19},
        {"open conversation never unread", QStringLiteral("5"), 30, 7, 25, true, std::nullopt, 30},
    };
    for (const Case &c : cases) {
        const ConversationEntry shown = shownEntry(QStringLiteral("1"), c.shownUnread, c.shownSeq);
        const ConversationEntry fresh = conversationEntryFrom(summary(QStringLiteral("1"), c.freshUnread, c.freshSeq));
        // Both entries have id 1 and the same type, so the shown key also stands for the fresh one
        // when the case is selected.
        const ConversationEntry merged =
            mergeConversationEntry(fresh, shown, c.selected ? std::optional(shown.key()) : std::nullopt);
        EXPECT_EQ(merged.unreadText, c.expectedUnread) << c.name;
        EXPECT_EQ(merged.lastMsgSeq, c.expectedSeq) << c.name;
    }
}

TEST(ConversationMergeTest, SentPreviewStaysUntilTheServerHasNewerMessages)
{
    // The clock is fixed to the day of sentAt, so the expected label 14:29 does not depend on when
    // the test runs. The override has to live as long as labels are being made, hence a named
    // object for the whole test.
    const kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::LocalTime));
    const qint64 sentAt = QDateTime(QDate(2026, 3, 10), QTime(14, 29), Qt::LocalTime).toMSecsSinceEpoch();
    ConversationList shown{conversationEntryFrom(summary(QStringLiteral("9"), 0, 10, true)),
                           conversationEntryFrom(summary(QStringLiteral("1"), 0, 10))};
    // The preview is trimmed, also fills the subtitle, and lifts its entry to the very top.
    shown = withConversationPreview(shown, QStringLiteral("1"), 1, QStringLiteral("  我发的 "), sentAt);
    EXPECT_EQ(idsOf(shown), (QStringList{"1", "9"}));  // above the pinned one
    EXPECT_EQ(shown[0].preview, QStringLiteral("我发的"));
    EXPECT_EQ(shown[0].subtitle, QStringLiteral("我发的"));
    EXPECT_EQ(shown[0].timeLabel, QStringLiteral("14:29"));
    // A preview of only spaces changes nothing, neither text nor order.
    EXPECT_EQ(withConversationPreview(shown, QStringLiteral("1"), 1, QStringLiteral(" "), sentAt), shown);

    // The snapshot still ends at sequence 10, the same as the shown entry, so the local preview
    // and its time win over the server's text.
    const ConversationList same = mergeConversations({summary(QStringLiteral("9"), 0, 10, true), summary(QStringLiteral("1"), 0, 10)},
                                                     shown, std::nullopt);
    EXPECT_EQ(idsOf(same), (QStringList{"9", "1"}));  // the merge partitions again
    EXPECT_EQ(same[1].preview, QStringLiteral("我发的"));
    EXPECT_EQ(same[1].timeLabel, QStringLiteral("14:29"));
    EXPECT_EQ(same[1].localPreviewAt, sentAt);

    // Sequence 11 is past the shown 10: the server's preview takes over and the mark of the local
    // one is cleared.
    const ConversationList newer = mergeConversations({summary(QStringLiteral("1"), 0, 11)}, same, std::nullopt);
    EXPECT_EQ(newer[0].preview, QStringLiteral("服务器预览"));
    EXPECT_EQ(newer[0].localPreviewAt, std::nullopt);

    // An id that is not in the list gets a new entry, with its title and peer user id both taken
    // from the channel id "77".
    const ConversationList unknown = withConversationPreview({}, QStringLiteral("77"), 1, QStringLiteral("hi"), sentAt);
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown[0].title, QStringLiteral("用户77"));
    EXPECT_EQ(unknown[0].peerUserId, 77);
    EXPECT_FALSE(unknown[0].pinned);
}

TEST(ConversationMergeTest, LocalOnlyEntriesLiveUntilListedAndAvatarItemsCarryOver)
{
    ConversationEntry local = shownEntry(QStringLiteral("5"), std::nullopt, 0);
    local.localOnly = true;
    local.preview = QStringLiteral("开始聊天");
    ConversationEntry group = shownEntry(QStringLiteral("g"), std::nullopt, 0);
    group.channelType = 2;
    group.avatarItems = QList<kestrin::messaging::AvatarMemberItem>{{QStringLiteral("甲"), QColor(Qt::red), QStringLiteral("a.png")}};
    ConversationSummary groupSummary = summary(QStringLiteral("g"));
    // The type must match the shown group's, since the key is made of type and id. Otherwise the
    // two would not be paired and the avatar items would be lost.
    groupSummary.channelType = 2;

    // Entry 5 is missing from the snapshot and stays only because it is local. It was shown first
    // but now follows the listed group.
    const ConversationList kept = mergeConversations({groupSummary}, {local, group}, std::nullopt);
    EXPECT_EQ(idsOf(kept), (QStringList{"g", "5"}));
    EXPECT_TRUE(kept[1].localOnly);
    EXPECT_EQ(kept[0].avatarItems, group.avatarItems);

    // Now the snapshot lists 5 as well, so it becomes an ordinary entry and its placeholder text
    // gives way to the server's preview.
    const ConversationList listed = mergeConversations({groupSummary, summary(QStringLiteral("5"))}, kept, std::nullopt);
    EXPECT_EQ(idsOf(listed), (QStringList{"g", "5"}));
    EXPECT_FALSE(listed[1].localOnly);
    EXPECT_EQ(listed[1].preview, QStringLiteral("服务器预览"));
}

TEST(ConversationMergeTest, PinnedFirstIsStableAndUpsertReplacesByKey)
{
    ConversationList list;
    for (const auto &[id, pinned] : {std::pair{"a", false}, {"b", true}, {"c", false}, {"d", true}})
        list.append(conversationEntryFrom(summary(QString::fromLatin1(id), 0, 0, pinned)));
    // Both halves keep their own order: b before d, a before c.
    EXPECT_EQ(idsOf(sortPinnedFirst(list)), (QStringList{"b", "d", "a", "c"}));

    ConversationEntry renamed = list[2];
    renamed.title = QStringLiteral("新名字");
    renamed.pinned = true;
    const ConversationList upserted = upsertConversation(list, renamed);
    // The entry is replaced where it stands and the list is then partitioned: a, b, c, d with c
    // now pinned gives b, c, d, a. Had it been moved to the front first, c would come before b.
    EXPECT_EQ(idsOf(upserted), (QStringList{"b", "c", "d", "a"}));
    EXPECT_EQ(upserted[1].title, QStringLiteral("新名字"));
    EXPECT_EQ(upsertConversation({}, renamed).size(), 1);
}

TEST(ConversationMergeTest, ReadLocallyAndUnreadSum)
{
    ConversationList list{shownEntry(QStringLiteral("1"), QStringLiteral("3"), 40), shownEntry(QStringLiteral("2"), QStringLiteral("10000"), 0),
                          shownEntry(QStringLiteral("3"), QStringLiteral("x"), 0), shownEntry(QStringLiteral("4"), QStringLiteral("-4"), 0)};
    list[0].localPreviewAt = 5;
    // 3 + 9999 + 0 + 0 = 10002: the text 10000 is capped, and what is not a number or is negative
    // adds nothing.
    EXPECT_EQ(sumUnreadCounts(list), 10002);
    list = withConversationReadLocally(list, QStringLiteral("1"), 1);
    EXPECT_EQ(list[0].unreadText, std::nullopt);
    EXPECT_EQ(list[0].readToMsgSeq, 40);
    EXPECT_EQ(list[0].localPreviewAt, std::nullopt);
    list = withConversationReadLocally(list, QStringLiteral("2"), 1);
    EXPECT_EQ(list[1].readToMsgSeq, 0);  // no last sequence: unchanged
    // Only "x" and "-4" are left, and neither counts.
    EXPECT_EQ(sumUnreadCounts(list), 0);
}

TEST(ConversationMergeTest, TenThousandRowsMergeByKey)
{
    QList<ConversationSummary> fresh;
    ConversationList shown;
    for (int i = 0; i < 10000; ++i) {
        fresh.append(summary(QString::number(i), i % 7, 100 + i, i % 1000 == 0));
        // The shown list runs backwards, from 9999 down to 0, so pairing rows by position instead
        // of by key would mix them up. The sequences equal those of the snapshot, so apart from
        // the first entry nothing is ahead of it.
        ConversationEntry e = conversationEntryFrom(summary(QString::number(9999 - i), 0, 100 + (9999 - i)));
        if (i == 0) {
            e.unreadText = QStringLiteral("50");  // "9999": ahead of the snapshot
            e.lastMsgSeq = 100000;
        }
        shown.append(e);
    }
    const ConversationList merged = mergeConversations(fresh, shown, std::nullopt);
    ASSERT_EQ(merged.size(), 10000);
    // Every thousandth id is pinned, 0 to 9000, which makes ten rows at the top. Id 0 is one of
    // them, so the first unpinned row, at index 10, is id 1.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(merged[i].pinned);
    EXPECT_EQ(merged[10].channelId, QStringLiteral("1"));
    EXPECT_EQ(merged.last().channelId, QStringLiteral("9999"));
    // The snapshot has 9999 % 7 = 3 unread at sequence 10099; the shown 50 at 100000 is ahead in
    // both and stays.
    EXPECT_EQ(merged.last().unreadText, QStringLiteral("50"));
    EXPECT_EQ(merged.last().lastMsgSeq, 100000);
}
