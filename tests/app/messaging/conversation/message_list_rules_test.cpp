// The list's content rules: sameness, display order, merging through the indexes, hidden messages,
// time separators, previews and time labels.
#include "app/messaging/conversation/message_list_model.h"
#include "app/messaging/conversation/message_list_rules.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::messaging;

namespace {

// An empty text falls back to the client number, so rows can be told apart without naming a text.
// The message id stays unset; tests that match by id add it themselves.
ChatMessage listMessage(const QString &client, qint64 seq, qint64 timestamp, const QString &text = QString())
{
    ChatMessage m;
    m.clientMsgNo = client;
    m.messageSeq = seq;
    m.timestamp = timestamp;
    m.channelId = QStringLiteral("u2");
    m.text = text.isEmpty() ? client : text;
    return m;
}

// Lists client numbers in row order. A row whose message has none appears as an empty string, as
// the server copy does in the merge test.
QStringList clientsOf(const MessageListModel &model)
{
    QStringList out;
    for (const ChatMessage &m : model.messages())
        out.append(m.clientMsgNo);
    return out;
}

// Built from local time because the separators and labels go by the local calendar day; the
// expectations then hold in whatever time zone the tests run.
qint64 localMs(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

}  // namespace

TEST(MessageListRulesTest, SamenessNeedsOneMatchingPositiveOrNonEmptyKey)
{
    struct Case {
        ChatMessage a;
        ChatMessage b;
        bool same;
    };
    ChatMessage withId = listMessage("", 0, 1);
    withId.messageId = 9;
    ChatMessage otherWithId = listMessage("", 0, 2);
    otherWithId.messageId = 9;
    // One matching key is enough: "a" and "b" are the same message because both have sequence 7. A
    // sequence of 0 counts as no key, and equal times do not help, as the second case shows. The
    // last pair shares nothing but the message id.
    const QList<Case> cases{
        {listMessage("c1", 0, 1), listMessage("c1", 0, 5), true},
        {listMessage("", 0, 1), listMessage("", 0, 1), false},  // empty client numbers never match
        {listMessage("a", 7, 1), listMessage("b", 7, 2), true},
        {listMessage("a", 0, 1), listMessage("b", 0, 1), false},
        {withId, otherWithId, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSameMessage(c.a, c.b), c.same) << c.a.clientMsgNo.toStdString();
}

TEST(MessageListRulesTest, MergeKeepsOneRowPerMessageAndUnsequencedLast)
{
    MessageListModel model;
    // Handed over out of order: the sequenced message comes first, then the two without a sequence
    // by time, 100 before 200.
    model.merge({listMessage("s2", 0, 200), listMessage("s1", 0, 100), listMessage("c5", 5, 50)}, {});
    EXPECT_EQ(clientsOf(model), (QStringList{"c5", "s1", "s2"}));

    // First from the realtime event, then from a server page as another object: one row, server values.
    const MergeOutcome first = model.merge({listMessage("c7", 7, 70, "live")}, {});
    EXPECT_EQ(first.fresh, 1);
    // The server copy has no client number, so sequence 7 is all that ties it to the live row. It
    // replaces that row's content and counts as a change, but not as fresh.
    ChatMessage fromServer = listMessage("", 7, 70, "server");
    fromServer.messageId = 700;
    const MergeOutcome second = model.merge({fromServer}, {});
    EXPECT_EQ(second.fresh, 0);
    EXPECT_TRUE(second.changed);
    ASSERT_EQ(model.count(), 4);
    EXPECT_EQ(model.at(1).text, QStringLiteral("server"));

    // The server assigns a sequence to a sending message: it moves into sequence order.
    model.merge({listMessage("s1", 6, 100)}, {});
    // The order is now 5, 6, 7, then the unsequenced "s2". The empty string is the row with
    // sequence 7, which lost its client number when the server copy replaced it.
    EXPECT_EQ(clientsOf(model), (QStringList{"c5", "s1", "", "s2"}));

    // Merging identical content again reports no change.
    const MergeOutcome again = model.merge({fromServer}, {});
    EXPECT_FALSE(again.changed);
}

TEST(MessageListRulesTest, HiddenMessagesStayHiddenOnceSequenced)
{
    MessageListModel model;
    model.merge({listMessage("c1", 1, 10)}, {});
    // With sequence 9 the message's identity key becomes "seq:9", so hiding has to compare the
    // client key too, or a deleted message would reappear once sent.
    const QSet<QString> deleted{QStringLiteral("client:mine-1")};
    // Hidden while sending under its client key; it comes back from the server with a sequence.
    const MergeOutcome outcome = model.merge({listMessage("mine-1", 9, 20)}, deleted);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(model.count(), 1);
    // The channel id is trimmed before it goes into the key, and a missing first number is written
    // as 0, as the next line shows.
    EXPECT_EQ(deletionKey(42, 2, QStringLiteral(" g1 ")), QStringLiteral("im_local_deleted_messages:42:2:g1"));
    EXPECT_EQ(deletionKey(std::nullopt, 1, QStringLiteral("u2")), QStringLiteral("im_local_deleted_messages:0:1:u2"));
}

TEST(MessageListRulesTest, LoadEarlierRowCountsAsARow)
{
    MessageListModel model;
    model.setHasMore(true);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("加载更早消息"));
    model.setLoadingOlder(true);
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("加载中..."));
    model.merge({listMessage("c1", 1, 10)}, {});
    EXPECT_EQ(model.rowCount(), 2);
    // While the load-earlier row is shown, each message sits one row below its index: row 1 is
    // message 0.
    EXPECT_EQ(model.messageIndexOfRow(1), 0);
}

// Five minutes is inclusive: 4:59 after the base gives no separator, 5:00 does. From 23:58 to
// 00:01 is three minutes but a new day, so it gets one. A system tip gets none even a week later.
// A message without a time gets one just when nothing precedes it.
TEST(MessageListRulesTest, SeparatorsByLocalDayAndFiveMinutes)
{
    const ChatMessage base = listMessage("a", 1, localMs(2026, 3, 2, 10, 0));
    const ChatMessage under = listMessage("b", 2, localMs(2026, 3, 2, 10, 4, 59));
    const ChatMessage five = listMessage("c", 3, localMs(2026, 3, 2, 10, 5));
    const ChatMessage lateNight = listMessage("d", 4, localMs(2026, 3, 2, 23, 58));
    const ChatMessage afterMidnight = listMessage("e", 5, localMs(2026, 3, 3, 0, 1));
    ChatMessage tip = listMessage("t", 0, localMs(2026, 3, 9, 0, 0));
    tip.type = kLocalSystemTipType;
    const ChatMessage untimed = listMessage("u", 6, 0);
    EXPECT_TRUE(needsTimeSeparator(nullptr, base));
    EXPECT_FALSE(needsTimeSeparator(&base, under));
    EXPECT_TRUE(needsTimeSeparator(&base, five));
    EXPECT_TRUE(needsTimeSeparator(&lateNight, afterMidnight));
    EXPECT_FALSE(needsTimeSeparator(&base, tip));
    EXPECT_FALSE(needsTimeSeparator(&base, untimed));
    EXPECT_TRUE(needsTimeSeparator(nullptr, untimed));
}

TEST(MessageListRulesTest, PreviewTexts)
{
    ChatMessage file = listMessage("f", 1, 1, " ");
    // Cleared by hand because the helper cannot leave the text empty here: it would fill in the
    // client number.
    file.text.clear();
    file.type = 8;
    EXPECT_EQ(conversationPreviewText(file), QStringLiteral("[文件]"));
    file.name = QStringLiteral(" 报告.pdf ");
    EXPECT_EQ(conversationPreviewText(file), QStringLiteral("[文件] 报告.pdf"));
    // Text wins over the type label and the file name, and each run of white space, line breaks
    // included, becomes one space.
    file.text = QStringLiteral(" 看 \n\t 这个 ");
    EXPECT_EQ(conversationPreviewText(file), QStringLiteral("看 这个"));
    // The copy keeps the file's name, yet the preview is the bare "[图片]": names are shown for
    // files but not for images.
    ChatMessage image = file;
    image.type = 2;
    image.text.clear();
    EXPECT_EQ(conversationPreviewText(image), QStringLiteral("[图片]"));
    ChatMessage tip = image;
    tip.type = kLocalSystemTipType;
    EXPECT_EQ(conversationPreviewText(tip), QStringLiteral("系统消息"));
    ChatMessage other = image;
    other.type = 3;
    EXPECT_EQ(conversationPreviewText(other), QStringLiteral("新消息"));
}

// Days are counted by date, not by elapsed hours: 23:05 the evening before is under eleven hours
// back and still reads "昨天". Six days back gives a weekday, eight days back a date, and so does a
// day in the future. A time of 0 gives an empty label.
TEST(MessageListRulesTest, TimeLabelsCountCalendarDays)
{
    const QDateTime now(QDate(2026, 3, 12), QTime(9, 30));  // a Thursday
    const auto label = [&](int year, int month, int day, int hour = 8) {
        return conversationTimeLabel(localMs(year, month, day, hour, 5), now);
    };
    EXPECT_EQ(conversationTimeLabel(0, now), QString());
    EXPECT_EQ(label(2026, 3, 12), QStringLiteral("08:05"));
    EXPECT_EQ(label(2026, 3, 11, 23), QStringLiteral("昨天"));
    EXPECT_EQ(label(2026, 3, 9), QStringLiteral("周一"));
    EXPECT_EQ(label(2026, 3, 6), QStringLiteral("周五"));
    EXPECT_EQ(label(2026, 3, 4), QStringLiteral("03/04"));  // 8 days back, a Wednesday
    EXPECT_EQ(label(2026, 3, 13), QStringLiteral("03/13"));  // tomorrow
}
