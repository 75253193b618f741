// Finding a shown message by its identity key stays right through everything that changes the list:
// messages sharing a sequence, a sending message replaced by its sent copy, deletes, page loads.
// After each step every key answers what a walk from the top of the list would find.
#include "app/messaging/conversation/message_list_model.h"
#include "app/messaging/conversation/message_list_rules.h"

#include <gtest/gtest.h>

using namespace kestrin::messaging;

namespace {

ChatMessage lookupMessage(const QString &client, qint64 seq, qint64 timestamp, std::optional<qint64> id = std::nullopt)
{
    ChatMessage m;
    m.clientMsgNo = client;
    m.messageSeq = seq;
    m.messageId = id;
    m.timestamp = timestamp;
    m.channelId = QStringLiteral("u2");
    m.text = QStringLiteral("文本 ") + client;
    return m;
}

// The first shown message with the key, walking from the top; -1 without one.
int firstWithKey(const MessageListModel &model, const QString &key)
{
    for (int i = 0; i < model.count(); ++i)
        if (messageIdentityKey(model.at(i)) == key)
            return i;
    return -1;
}

// Every shown message's key, and the keys once shown, answer as the walk does.
void expectLookupsMatchAWalk(const MessageListModel &model, const QStringList &onceShown)
{
    QStringList keys = onceShown;
    for (const ChatMessage &message : model.messages())
        keys.append(messageIdentityKey(message));
    for (const QString &key : keys)
        EXPECT_EQ(model.indexOfIdentityKey(key), firstWithKey(model, key)) << key.toStdString();
}

}  // namespace

TEST(MessageIdentityLookupTest, MessagesSharingASequenceStayFoundThroughMergesAndDeletes)
{
    MessageListModel model;
    model.merge({lookupMessage("x", 3, 30), lookupMessage("y", 7, 70), lookupMessage("z", 9, 90)}, {});
    // The message sent as "x" comes back with sequence 7, which "y" already has: two rows of "seq:7".
    model.merge({lookupMessage("x", 7, 75)}, {});
    ASSERT_EQ(model.count(), 3);
    ASSERT_EQ(model.at(0).messageSeq, 7);
    ASSERT_EQ(model.at(1).messageSeq, 7);
    expectLookupsMatchAWalk(model, {QStringLiteral("seq:3")});
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:3")), -1);

    // Deleting the first of the two leaves the other found under the shared key.
    const int first = model.indexOfIdentityKey(QStringLiteral("seq:7"));
    ASSERT_EQ(first, 0);
    const QString firstClient = model.at(first).clientMsgNo;
    EXPECT_TRUE(model.removeHidden({QStringLiteral("client:") + firstClient}));
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:7")), 0);
    EXPECT_NE(model.at(0).clientMsgNo, firstClient);
    expectLookupsMatchAWalk(model, {});

    // And deleting that one too: the key is gone.
    EXPECT_TRUE(model.removeHidden({QStringLiteral("seq:7")}));
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:7")), -1);
    expectLookupsMatchAWalk(model, {QStringLiteral("seq:7")});
}

TEST(MessageIdentityLookupTest, ASendingMessageIsFoundUnderItsSentKeyOnceReplaced)
{
    MessageListModel model;
    model.merge({lookupMessage("c1", 1, 10), lookupMessage("c2", 5, 20)}, {});
    model.merge({lookupMessage("sending", 0, 30)}, {});
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("client:sending")), 2);

    // The sent copy gets a sequence and an id: same row, new key; the old key finds nothing.
    model.merge({lookupMessage("sending", 6, 30, 903)}, {});
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:6")), 2);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("client:sending")), -1);

    // One with only an id, and one with nothing but its time, sender and text.
    model.merge({lookupMessage("", 0, 40, 904), lookupMessage("", 0, 50)}, {});
    expectLookupsMatchAWalk(model, {QStringLiteral("client:sending")});
    EXPECT_GE(model.indexOfIdentityKey(QStringLiteral("id:904")), 0);
    // A sequence arriving for it moves it up among the sequenced messages.
    model.merge({lookupMessage("", 3, 40, 904)}, {});
    expectLookupsMatchAWalk(model, {QStringLiteral("id:904")});
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("id:904")), -1);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:3")), 1);
}

TEST(MessageIdentityLookupTest, PageLoadsKeepEveryKeyFound)
{
    MessageListModel model;
    QList<ChatMessage> newest;
    for (int seq = 101; seq <= 120; ++seq)
        newest.append(lookupMessage(QStringLiteral("n%1").arg(seq), seq, seq * 10));
    model.replaceAll(newest, {});
    expectLookupsMatchAWalk(model, {});

    // An older page merged in above, one of its messages already shown, one hidden.
    QList<ChatMessage> older;
    for (int seq = 81; seq <= 101; ++seq)
        older.append(lookupMessage(QStringLiteral("o%1").arg(seq), seq, seq * 10));
    model.merge(older, {QStringLiteral("seq:90")});
    EXPECT_EQ(model.count(), 39);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:81")), 0);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:90")), -1);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:120")), 38);
    expectLookupsMatchAWalk(model, {});

    // A fresh first page replaces everything: the older keys are gone.
    model.replaceAll(newest.mid(10), {});
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:81")), -1);
    EXPECT_EQ(model.indexOfIdentityKey(QStringLiteral("seq:111")), 0);
    expectLookupsMatchAWalk(model, {QStringLiteral("seq:81"), QStringLiteral("seq:101")});
}
