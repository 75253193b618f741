#include "app/messaging/views/image_message_canvas.h"
#include "app/messaging/views/message_action_views.h"
#include "app/messaging/views/message_bubble.h"
#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_time_divider.h"
#include "app/messaging/views/quoted_message_block.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/clock.h"
#include "message_views_test_support.h"
#include "support/eventually.h"
#include "support/pixel_checks.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace kestrin::messaging::message_bubble_test {

using test_support::pixelsNear;
using view_testing::MessageViewTest;

ChatMessage textMessage(const QString &text, bool mine = false)
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("c-") + QString::number(qHash(text) % 100000);
    message.type = 1;
    message.text = text;
    message.mine = mine;
    return message;
}

MessageBubbleInput bubbleInput(const ChatMessage &message, bool desktop = true)
{
    MessageBubbleInput input;
    input.message = message;
    input.desktop = desktop;
    input.windowWidth = desktop ? 1200 : 500;
    input.sender = {QStringLiteral("王小明"), QStringLiteral("王"), QColor::fromRgb(0x1976D2), {}};
    input.ownColour = QColor::fromRgb(0x388E3C);
    return input;
}

TEST(MessageBubbleKind, DecidedByTypeAddressBytesAndName)
{
    struct Case {
        int type;
        std::optional<QString> url;
        std::optional<QString> name;
        std::optional<QByteArray> bytes;
        MessageBubbleKind kind;
    };
    const Case cases[] = {
        {1, {}, {}, {}, MessageBubbleKind::text},
        {2, QStringLiteral("http://h/a.png"), {}, {}, MessageBubbleKind::image},
        {2, QStringLiteral("   "), {}, {}, MessageBubbleKind::text},
        {2, {}, {}, QByteArray("0123456789"), MessageBubbleKind::image},
        {8, {}, QStringLiteral("合同.pdf"), {}, MessageBubbleKind::file},
        {8, QStringLiteral(" "), QStringLiteral(" "), {}, MessageBubbleKind::text},
        {-100, {}, {}, {}, MessageBubbleKind::localTip},
        {3, QStringLiteral("http://h/v.mp4"), {}, {}, MessageBubbleKind::text},
    };
    for (const Case &c : cases) {
        ChatMessage message = textMessage(QStringLiteral("内容"));
        message.type = c.type;
        message.url = c.url;
        message.name = c.name;
        message.localPreview = c.bytes;
        EXPECT_EQ(messageBubbleKind(message), c.kind) << c.type;
    }
}

TEST(MessageBubbleLook, ColoursAndPaddingPerCase)
{
    ChatMessage ownImage = textMessage(QStringLiteral("[图片]"), true);
    ownImage.type = 2;
    ownImage.url = QStringLiteral("http://h/a.png");
    const BubbleColours bare = bubbleColours(ownImage, true);
    EXPECT_FALSE(bare.background.isValid());
    EXPECT_FALSE(bare.border.isValid());
    EXPECT_FALSE(bare.shadow);
    EXPECT_TRUE(bare.padding.isNull());
    EXPECT_EQ(bare.tail, QColor::fromRgb(0xCFEBC4));

    ownImage.reply = MessageQuote{};
    const BubbleColours quoted = bubbleColours(ownImage, true);
    EXPECT_EQ(quoted.background, QColor::fromRgb(0xCFEBC4));
    EXPECT_EQ(quoted.border, QColor::fromRgb(0xC4DEB7));
    EXPECT_EQ(quoted.padding, QMarginsF(4, 4, 4, 4));

    ChatMessage peerImage = ownImage;
    peerImage.mine = false;
    peerImage.reply.reset();
    EXPECT_EQ(bubbleColours(peerImage, false).tail, QColor(Qt::white));

    const BubbleColours peerMobile = bubbleColours(textMessage(QStringLiteral("hi")), false);
    EXPECT_EQ(peerMobile.background, QColor(Qt::white));
    EXPECT_EQ(peerMobile.border, QColor::fromRgb(0xE2E8F0));
    EXPECT_EQ(peerMobile.padding, QMarginsF(12, 6, 12, 6));
    const BubbleColours peerDesktop = bubbleColours(textMessage(QStringLiteral("hi")), true);
    EXPECT_EQ(peerDesktop.background, QColor::fromRgb(0xF0F1F3));
    EXPECT_EQ(peerDesktop.padding, QMarginsF(12, 8, 12, 8));

    ChatMessage ownFile = textMessage(QStringLiteral("[文件]"), true);
    ownFile.type = 8;
    ownFile.name = QStringLiteral("报表.xlsx");
    EXPECT_EQ(bubbleColours(ownFile, true).background, QColor::fromRgb(0xF7F8FA));
    EXPECT_EQ(bubbleColours(ownFile, true).border, QColor::fromRgb(0xDDE2E8));
}

TEST(MessageBubbleLook, RetryTooltipAndTimeLabels)
{
    ChatMessage failed = textMessage(QStringLiteral("x"), true);
    failed.failureText = QStringLiteral("网络不可用");
    EXPECT_EQ(retryTooltip(failed), QStringLiteral("网络不可用\n点击重试"));
    failed.failureText = QStringLiteral("   ");
    EXPECT_EQ(retryTooltip(failed), QStringLiteral("发送失败，点击重试"));

    const ui::ClockOverride clock(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    const auto at = [](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch();
    };
    EXPECT_EQ(formatMessageTimeLabel(0), QStringLiteral("刚刚"));
    EXPECT_EQ(formatMessageTimeLabel(at(10, 8, 7)), QStringLiteral("08:07"));
    EXPECT_EQ(formatMessageTimeLabel(at(9, 23, 59)), QStringLiteral("昨天 23:59"));
    EXPECT_EQ(formatMessageTimeLabel(at(8, 9, 5)), QStringLiteral("03-08 09:05"));
    EXPECT_EQ(formatMessageTimeLabel(at(11, 9, 5)), QStringLiteral("03-11 09:05"));  // a date after today
    EXPECT_EQ(MessageTimeDivider(at(9, 23, 59)).label(), QStringLiteral("昨天 23:59"));
}

TEST(MessageBubbleAvatar, SenderWithoutAddressFallsBackToTheConversation)
{
    MessageBubbleInput input = bubbleInput(textMessage(QStringLiteral("hi")));
    input.conversationAvatarUrl = QStringLiteral("http://h/group.png");
    input.conversationMembers = {{QStringLiteral("甲"), Qt::red, {}}};
    ImAvatarLook look = messageAvatarLook(input);
    EXPECT_EQ(look.imageUrl, QStringLiteral("http://h/group.png"));
    EXPECT_EQ(look.members.size(), 1);
    EXPECT_EQ(look.initial, QStringLiteral("王"));
    EXPECT_DOUBLE_EQ(look.cornerFactor, 0.14);

    input.sender.avatarUrl = QStringLiteral("http://h/wang.png");
    look = messageAvatarLook(input);
    EXPECT_EQ(look.imageUrl, QStringLiteral("http://h/wang.png"));
    EXPECT_TRUE(look.members.isEmpty());

    input.message.mine = true;
    input.desktop = false;
    input.ownInitial = QString();
    look = messageAvatarLook(input);
    EXPECT_EQ(look.initial, QStringLiteral("我"));
    EXPECT_EQ(look.backgroundColor, QColor::fromRgb(0x388E3C));
    EXPECT_DOUBLE_EQ(look.cornerFactor, 0.1);
}

TEST(MessageBubbleLayout, WidthLimitsOnMobileAndDesktop)
{
    const QString longText = QString(QStringLiteral("很长的一段消息文字")).repeated(30);
    MessageBubbleInput mobile = bubbleInput(textMessage(longText), false);
    mobile.message.reply = MessageQuote{{}, {}, 0, {}, QStringLiteral("李四"), 1, longText};
    const ChatMessageRowLayout small = layoutChatMessageRow(mobile, 500);
    EXPECT_LE(small.bubble.width(), 340);
    EXPECT_GT(small.bubble.width(), 300);  // a long text fills the width it may take
    EXPECT_LE(small.quote.width(), 260);

    const ChatMessageRowLayout wide = layoutChatMessageRow(bubbleInput(textMessage(longText)), 1200);
    EXPECT_LE(wide.bubble.width(), 420);
    EXPECT_GT(wide.bubble.width(), 380);

    const ChatMessageRowLayout tiny = layoutChatMessageRow(bubbleInput(textMessage(QStringLiteral("嗯"))), 1200);
    EXPECT_GE(tiny.bubble.height(), 36);
    EXPECT_LT(tiny.bubble.width(), 60);
}

TEST(MessageBubbleLayout, SidesTailMarkAndSenderName)
{
    MessageBubbleInput peer = bubbleInput(textMessage(QStringLiteral("你好")));
    peer.showSenderName = true;
    const ChatMessageRowLayout left = layoutChatMessageRow(peer, 800);
    EXPECT_DOUBLE_EQ(left.avatar.left(), 20);
    EXPECT_GT(left.bubble.left(), left.avatar.right());
    EXPECT_FALSE(left.senderName.isEmpty());
    EXPECT_LT(left.senderName.bottom(), left.bubble.top());
    EXPECT_DOUBLE_EQ(left.tail.left(), left.bubble.left() - 4);
    EXPECT_DOUBLE_EQ(left.tail.top(), left.bubble.top() + 14);
    EXPECT_TRUE(left.mark.isEmpty());

    peer.showSenderName = false;  // a direct chat
    EXPECT_TRUE(layoutChatMessageRow(peer, 800).senderName.isEmpty());

    MessageBubbleInput own = bubbleInput(textMessage(QStringLiteral("好的"), true));
    own.message.deliveryStatus = MessageDeliveryStatus::sending;
    const ChatMessageRowLayout right = layoutChatMessageRow(own, 800);
    EXPECT_DOUBLE_EQ(right.avatar.right(), 780);
    EXPECT_DOUBLE_EQ(right.tail.right(), right.bubble.right() + 4);
    EXPECT_LT(right.mark.right(), right.bubble.left());
    own.message.deliveryStatus = MessageDeliveryStatus::sent;
    EXPECT_TRUE(layoutChatMessageRow(own, 800).mark.isEmpty());

    ChatMessage image = textMessage(QStringLiteral("[图片]"), true);
    image.type = 2;
    image.url = QStringLiteral("http://h/a.png");
    const ChatMessageRowLayout pictured = layoutChatMessageRow(bubbleInput(image), 800);
    EXPECT_DOUBLE_EQ(pictured.tail.top(), pictured.bubble.top() + 16);
    EXPECT_EQ(pictured.content.size(), QSizeF(340, 220));
    EXPECT_EQ(pictured.bubble, pictured.content);  // a bare image has no padding
    EXPECT_DOUBLE_EQ(bubbleTailRotation(true), -M_PI / 16);
    EXPECT_DOUBLE_EQ(bubbleTailRotation(false), M_PI / 16);
}

class MessageBubbleWidgetTest : public MessageViewTest {};

TEST_F(MessageBubbleWidgetTest, FailedOwnMessageRetriesFromItsMark)
{
    ChatMessage message = textMessage(QStringLiteral("这条没有发出去"), true);
    message.clientMsgNo = QStringLiteral("m-17");
    message.deliveryStatus = MessageDeliveryStatus::failed;
    message.failureText = QStringLiteral("网络不可用");
    int retries = 0;
    MessageBubble bubble(bubbleInput(message), {.retry = [&] { ++retries; }});
    bubble.resize(700, bubble.heightForWidth(700));
    bubble.show();
    auto *retry = bubble.findChild<QToolButton *>(QStringLiteral("conversation-message-retry-m-17"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->toolTip(), ui::plainToolTip(QStringLiteral("网络不可用\n点击重试")));  // never read as rich text
    EXPECT_EQ(retry->geometry(), bubble.rowLayout().mark.toAlignedRect());
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    EXPECT_NE(bubble.findChild<QWidget *>(QStringLiteral("desktop-conversation-bubble-tail-self")), nullptr);
    view_testing::renderOnWhite(bubble, QStringLiteral("bubble-failed"));

    message.deliveryStatus = MessageDeliveryStatus::sending;
    MessageBubble sending(bubbleInput(message), {});
    EXPECT_EQ(sending.findChild<QToolButton *>(QStringLiteral("conversation-message-retry-m-17")), nullptr);
}

TEST_F(MessageBubbleWidgetTest, DrawsOwnGreenAndPeerGreyWithTheirAvatars)
{
    MessageBubbleInput peer = bubbleInput(textMessage(QStringLiteral("下午三点开会，记得带上合同。")));
    peer.showSenderName = true;
    MessageBubble left(peer, {});
    left.resize(600, left.heightForWidth(600));
    const QImage peerShot = view_testing::renderOnWhite(left, QStringLiteral("bubble-peer"));
    const QRect peerBubble = left.rowLayout().bubble.toRect().adjusted(3, 3, -3, -3);
    EXPECT_GT(pixelsNear(peerShot, QColor::fromRgb(0xF0F1F3), 2, peerBubble), peerBubble.width() * peerBubble.height() / 2);
    EXPECT_GT(pixelsNear(peerShot, QColor::fromRgb(0x1976D2), 4, left.rowLayout().avatar.toRect()), 500);
    EXPECT_NE(left.findChild<QWidget *>(QStringLiteral("desktop-conversation-bubble-tail-peer")), nullptr);

    MessageBubble right(bubbleInput(textMessage(QStringLiteral("收到 👍"), true)), {});
    right.resize(600, right.heightForWidth(600));
    const QImage ownShot = view_testing::renderOnWhite(right, QStringLiteral("bubble-own"));
    const QRect ownBubble = right.rowLayout().bubble.toRect().adjusted(3, 3, -3, -3);
    EXPECT_GT(pixelsNear(ownShot, QColor::fromRgb(0xCFEBC4), 2, ownBubble), ownBubble.width() * ownBubble.height() / 2);
    // The tail sticks 4 px out of the bubble's right edge in the bubble's colour.
    const QRectF tail = right.rowLayout().tail;
    EXPECT_GT(pixelsNear(ownShot, QColor::fromRgb(0xCFEBC4), 6, QRectF(tail.right() - 4, tail.top(), 4, tail.height()).toAlignedRect()), 6);
}

TEST_F(MessageBubbleWidgetTest, OwnImageWithQuoteSitsInAGreenBubbleAndTheQuoteIsTappable)
{
    ChatMessage message = textMessage(QStringLiteral("[图片]"), true);
    message.clientMsgNo = QStringLiteral("img-1");
    message.type = 2;
    message.localPreview = view_testing::solidPng(QColor::fromRgb(0x3366CC), QSize(300, 200));
    message.reply = MessageQuote{{}, {}, 0, {}, QString(), 1, QStringLiteral("上周的报价单")};
    int quoteTaps = 0;
    MessageBubble bubble(bubbleInput(message), {.quote = [&] { ++quoteTaps; }});
    bubble.resize(800, bubble.heightForWidth(800));
    bubble.show();
    const ChatMessageRowLayout layout = bubble.rowLayout();
    EXPECT_DOUBLE_EQ(layout.quote.left() - layout.bubble.left(), 4);
    EXPECT_DOUBLE_EQ(layout.bubble.bottom() - layout.content.bottom(), 4);
    auto *canvas = bubble.findChild<ImageMessageCanvas *>(QStringLiteral("conversation-image-canvas-img-1"));
    ASSERT_NE(canvas, nullptr);
    EVENTUALLY_EQ(canvas->currentLook().thumb.kind, MediaThumbState::Kind::picture, 5000);
    auto *quote = bubble.findChild<QuotedMessageBlock *>(QStringLiteral("conversation-reply-block"));
    ASSERT_NE(quote, nullptr);
    QTest::mouseClick(quote, Qt::LeftButton);
    EXPECT_EQ(quoteTaps, 1);
    const QImage shot = view_testing::renderOnWhite(bubble, QStringLiteral("bubble-image-quote"));
    EXPECT_GT(pixelsNear(shot, QColor::fromRgb(0xCFEBC4), 2, layout.bubble.toRect()), 500);
    EXPECT_GT(pixelsNear(shot, QColor::fromRgb(0x3366CC), 2, layout.content.toRect()), 20000);
}

TEST_F(MessageBubbleWidgetTest, GesturesReachTheCallbacks)
{
    int menus = 0;
    QPoint contextAt;
    MessageBubble bubble(bubbleInput(textMessage(QStringLiteral("长按我"))),
                         {.actionMenu = [&] { ++menus; }, .contextMenu = [&](const QPoint &p) { contextAt = p; }});
    bubble.resize(600, bubble.heightForWidth(600));
    bubble.show();
    const QPoint inside = bubble.rowLayout().bubble.center().toPoint();
    // Half of the long press's 500 ms into the press, no menu has opened yet. Timers that come due
    // together run in the order of their due times, so this holds on a machine however busy.
    int menusAtHalf = -1;
    QTimer half;
    half.setSingleShot(true);
    half.setTimerType(Qt::PreciseTimer);
    QObject::connect(&half, &QTimer::timeout, [&] { menusAtHalf = menus; });
    half.start(250);  // before the press, so it comes due first however late the press runs
    QTest::mousePress(&bubble, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return menus == 1; }));  // while still held
    EXPECT_EQ(menusAtHalf, 0);
    QTest::mouseRelease(&bubble, Qt::LeftButton, {}, inside);
    EXPECT_EQ(menus, 1);
    QTest::mouseClick(&bubble, Qt::LeftButton, {}, inside);  // a short tap is no long press
    EXPECT_EQ(menus, 1);

    QContextMenuEvent secondary(QContextMenuEvent::Mouse, inside, bubble.mapToGlobal(inside));
    QApplication::sendEvent(&bubble, &secondary);
    EXPECT_EQ(contextAt, bubble.mapToGlobal(inside));
}

TEST_F(MessageBubbleWidgetTest, HighlightFadesInOver220Milliseconds)
{
    MessageBubble bubble(bubbleInput(textMessage(QStringLiteral("被定位的消息"))), {});
    bubble.resize(600, bubble.heightForWidth(600));
    bubble.show();
    EXPECT_DOUBLE_EQ(bubble.highlightShare(), 0);
    bubble.setHighlighted(true);
    EXPECT_LT(bubble.highlightShare(), 1);  // it fades in, it does not jump
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return bubble.highlightShare() > 0; }, 1000));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return bubble.highlightShare() == 1.0; }, 1000));
    const QImage shot = view_testing::renderOnWhite(bubble, QStringLiteral("bubble-highlighted"));
    // #2607C160 over white.
    const QColor tinted(qRound(255 + (0x07 - 255) * 0x26 / 255.0), qRound(255 + (0xC1 - 255) * 0x26 / 255.0),
                        qRound(255 + (0x60 - 255) * 0x26 / 255.0));
    EXPECT_EQ(pixelsNear(shot, tinted, 3, QRect(30, 1, 6, 4)), 24);
}

TEST_F(MessageBubbleWidgetTest, LocalTipIsACentredPillWithoutAvatarOrTail)
{
    ChatMessage tip = textMessage(QStringLiteral("对方已撤回一条消息"));
    tip.type = kLocalSystemTipType;
    MessageBubble bubble(bubbleInput(tip), {});
    bubble.resize(600, bubble.heightForWidth(600));
    const ChatMessageRowLayout layout = bubble.rowLayout();
    EXPECT_NEAR(layout.localTip.center().x(), 300, 0.5);
    EXPECT_TRUE(layout.avatar.isEmpty());
    EXPECT_EQ(bubble.findChildren<QWidget *>().size(), 0);
    view_testing::renderOnWhite(bubble, QStringLiteral("bubble-local-tip"));
}

TEST_F(MessageBubbleWidgetTest, ActionViewsAndToast)
{
    int taps = 0;
    MessageActionSheetRow row(QStringLiteral("content_copy"), QColor::fromRgb(0x1F4B8F), QStringLiteral("复制"),
                              [&] { ++taps; }, true, false);
    row.resize(300, 52);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    EXPECT_EQ(MessageMenuItemLabel(QStringLiteral("delete_outline"), QStringLiteral("删除"), true).labelColour(),
              QColor::fromRgb(0xC83B36));
    EXPECT_NE(MessageMenuItemLabel(QStringLiteral("reply"), QStringLiteral("引用"), false).labelColour(),
              QColor::fromRgb(0xC83B36));

    CopiedToast toast;
    EXPECT_EQ(toast.size(), QSize(96, 34));
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage shot = view_testing::renderOnWhite(toast, QStringLiteral("copied-toast"));
    EXPECT_GT(pixelsNear(shot, QColor(0x38, 0x38, 0x38), 4), 1500);  // #E6222222 over white
}

TEST_F(MessageBubbleWidgetTest, DelegatesPaintARowWithoutWidgets)
{
    ChatMessage message = textMessage(QStringLiteral("[图片]"));
    message.type = 2;
    message.url = QStringLiteral("http://h/remote.png");
    MessageBubbleInput input = bubbleInput(message);
    input.sender.colour = QColor::fromRgb(0x5D4037);
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, 640);
    ChatMessageRowPaintState state;
    state.imageThumb.kind = MediaThumbState::Kind::picture;
    state.imageThumb.picture = QPixmap::fromImage(QImage::fromData(view_testing::solidPng(Qt::magenta, QSize(340, 220))));
    QImage row(layout.size.toSize(), QImage::Format_ARGB32);
    row.fill(Qt::white);
    QPainter painter(&row);
    paintChatMessageRow(painter, layout, input, state);
    painter.end();
    EXPECT_GT(pixelsNear(row, Qt::magenta, 2, layout.content.toRect()), 340 * 220 * 9 / 10);
    EXPECT_GT(pixelsNear(row, QColor::fromRgb(0x5D4037), 4, layout.avatar.toRect()), 500);
    // The bare image's tail is white on a white page: a peer's tail stands left of the picture.
    EXPECT_EQ(pixelsNear(row, Qt::magenta, 2, QRectF(layout.tail.left(), layout.tail.top(), 4, 12).toRect()), 0);
}

TEST_F(MessageBubbleWidgetTest, FileCardTakesTheContentPlace)
{
    ChatMessage message = textMessage(QStringLiteral("[文件] 合同.pdf"), true);
    message.type = 8;
    message.name = QStringLiteral("合同.pdf");
    MessageBubble bubble(bubbleInput(message), {});
    auto *card = new QLabel(QStringLiteral("合同.pdf · 1.2 MB"));
    card->setFixedSize(240, 56);
    bubble.setFileCard(card);
    bubble.resize(700, bubble.heightForWidth(700));
    bubble.show();
    EXPECT_EQ(card->parentWidget(), &bubble);
    EXPECT_EQ(card->geometry(), bubble.rowLayout().content.toRect());
    EXPECT_DOUBLE_EQ(bubble.rowLayout().bubble.width(), 240 + 24);
    view_testing::renderOnWhite(bubble, QStringLiteral("bubble-file"));
}

}  // namespace kestrin::messaging::message_bubble_test
