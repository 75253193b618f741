// Which published events raise a desktop notice, and with what text.
#include "messaging_test_support.h"

#include "app/messaging/new_message_notifier.h"

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;

namespace {

struct Notice {
    QString text;
    QString channelId;
    int channelType;
    qint64 seq;
};

WuKongImEvent received(const QString &text, bool mine = false, int contentType = 1, qint64 seq = 1)
{
    WuKongImMessage m;
    m.text = text;
    m.mine = mine;
    m.contentType = contentType;
    m.channelId = QStringLiteral("g1");
    m.channelType = 2;
    m.messageSeq = seq;
    return {WuKongImEventKind::received, m, {}, {}};
}

}  // namespace

TEST(NewMessageNotifierTest, NoticesOnlyOthersChatMessagesInOrder)
{
    ImConnectionService service;
    QList<Notice> notices;
    auto *notifier = new NewMessageNotifier(service, nullptr, [&](const QString &text, const QString &channel, int type, qint64 seq) {
        notices.append({text, channel, type, seq});
    });

    service.publishEvent(received(QStringLiteral(" hi "), false, 1, 5));
    service.publishEvent(received(QStringLiteral("mine"), true));
    service.publishEvent(received(QStringLiteral(R"({"type":99,"cmd":"message_recall"})"), false, 99));
    service.publishEvent(received(QStringLiteral(" \n\t ")));
    WuKongImEvent refreshed = received(QStringLiteral("edited"));
    refreshed.kind = WuKongImEventKind::refreshed;
    service.publishEvent(refreshed);
    service.publishEvent({WuKongImEventKind::connection, std::nullopt, 1, 1});
    service.publishEvent({WuKongImEventKind::received, std::nullopt, {}, {}});

    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].text, QStringLiteral(" hi "));  // passed on untrimmed; the desktop compacts it
    EXPECT_EQ(notices[0].channelId, QStringLiteral("g1"));
    EXPECT_EQ(notices[0].channelType, 2);
    EXPECT_EQ(notices[0].seq, 5);
    EXPECT_EQ(notices[1].text, QStringLiteral("你收到了一条新消息"));

    // Gone with its owner: no more notices.
    delete notifier;
    service.publishEvent(received(QStringLiteral("later")));
    EXPECT_EQ(notices.size(), 2);
}
