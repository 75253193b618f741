// The file message bubble: its status line and trailing mark in every state, the kind label,
// icon and colour of a name, its width, the cache check and a tap, and the file and image rows of
// the conversation list.
#include "../conversation/conversation_test_support.h"

#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/media_cache.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/conversation/message_row_delegate.h"
#include "app/messaging/views/file_message_bubble.h"
#include "app/messaging/views/image_message_preview.h"
#include "app/messaging/views/message_bubble.h"
#include "app/messaging/views/message_file_kinds.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QThreadPool>

namespace kestrin::messaging::testing {
namespace {

using backend::ChatFileDownloadState;

ChatMessage fileBubbleMessage(const QString &name = QStringLiteral("合同.pdf"), const QString &url = QStringLiteral("https://x.test/f"))
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("c5");
    message.messageSeq = 5;
    message.channelId = QStringLiteral("u7");
    message.type = 8;
    message.name = name;
    message.url = url;
    message.size = 1536;
    return message;
}

TEST(FileBubbleTexts, StatusLineAndTrailingMarkFollowTheState)
{
    using Trailing = FileBubbleTrailing;
    using Status = MessageDeliveryStatus;
    // Each row sets the inputs independently, including mixes such as cached together with an
    // error, so the table also fixes which of them wins.
    struct Case {
        Status delivery;
        std::optional<double> upload;
        bool downloading;
        bool cached;
        std::optional<double> progress;
        std::optional<QString> error;
        QString status;
        Trailing trailing;
    };
    // This text does not reach the status line: having an error is what counts, and the line shows
    // its own fixed wording.
    const QString failure = QStringLiteral("文件下载失败");
    // A failed send beats an upload value and a download error, and a download error beats the
    // cached flag. Progress is held between 0 and 1 and then rounded: 0.004 gives 0, 0.125 is 12.5
    // and so gives 13, 0.996 gives 100, 1.7 counts as 1 and -0.3 as 0. Without a value the text
    // has no number.
    const QList<Case> cases{
        {Status::failed, 0.5, false, false, {}, failure, "发送失败 · 点击红色图标重试", Trailing::sendRetry},
        {Status::sending, {}, false, false, {}, {}, "正在发送…", Trailing::sendingRing},
        {Status::sending, 0.004, false, false, {}, {}, "正在发送 0%", Trailing::sendingRing},
        {Status::sending, 0.125, false, false, {}, {}, "正在发送 13%", Trailing::sendingRing},  // halves go up
        {Status::sending, 0.996, false, false, {}, {}, "正在发送 100%", Trailing::sendingRing},
        {Status::sending, 1.7, false, false, {}, {}, "正在发送 100%", Trailing::sendingRing},
        {Status::sending, -0.3, false, false, {}, {}, "正在发送 0%", Trailing::sendingRing},
        {Status::sent, {}, false, true, {}, failure, "下载失败，点击重试", Trailing::downloadRetry},
        {Status::sent, {}, false, true, {}, {}, "已缓存 · 点击查看", Trailing::cached},
        {Status::sent, {}, false, false, {}, {}, "PDF 文档 · 1.5 KB", Trailing::download},
        {Status::sent, {}, true, false, {}, {}, "正在下载…", Trailing::downloadingRing},
        {Status::sent, {}, true, false, 0.375, {}, "正在下载 38%", Trailing::downloadingRing},
        {Status::sent, {}, true, false, 1.0, {}, "正在下载 100%", Trailing::downloadingRing},
    };
    for (const Case &c : cases) {
        ChatMessage message = fileBubbleMessage();
        message.deliveryStatus = c.delivery;
        message.uploadProgress = c.upload;
        ChatFileDownloadState state;
        state.downloading = c.downloading;
        state.downloaded = c.cached;
        state.progress = c.progress;
        state.errorText = c.error;
        EXPECT_EQ(fileBubbleStatusText(message, state), c.status) << c.status.toStdString();
        EXPECT_EQ(fileBubbleTrailing(message, state), c.trailing) << c.status.toStdString();
        EXPECT_EQ(fileBubbleLook(message, state).statusIsError, c.error.has_value()) << c.status.toStdString();
        // A tap is taken once the message is sent and no download runs, so the cached, idle and
        // failed download rows accept one, while a failed or running send does not.
        EXPECT_EQ(fileBubbleTappable(message, state), c.delivery == Status::sent && !c.downloading)
            << c.status.toStdString();
    }
}

TEST(FileBubbleTexts, KindLabelIconAndColourOfAName)
{
    struct Case {
        QString name;
        QString label;
        QString icon;
        QRgb colour;
    };
    // Case does not matter: report.TAR.GZ and 方案.PPTX are both recognised. An unknown suffix is
    // shown in capitals, dwg as DWG, while a name without a suffix, one that ends in a dot and an
    // empty one all fall back to the general kind.
    const QList<Case> cases{
        {"", "文件", "insert_drive_file", 0x4C6EF5},
        {"report.TAR.GZ", "压缩文件", "folder_zip", 0xB7791F},
        {"周报.docx", "Word 文档", "description", 0x4C6EF5},
        {"说明.rtf", "Word 文档", "description", 0x4C6EF5},
        {"笔记.txt", "文本文档", "description", 0x4C6EF5},
        {"数据.csv", "Excel 表格", "table_chart", 0x2F9E62},
        {"方案.PPTX", "PowerPoint", "slideshow", 0xE07A32},
        {"合同.pdf", "PDF 文档", "picture_as_pdf", 0xD94A4A},
        {"图纸.dwg", "DWG 文件", "insert_drive_file", 0x4C6EF5},
        {"README", "文件", "insert_drive_file", 0x4C6EF5},
        {"结尾点.", "文件", "insert_drive_file", 0x4C6EF5},
    };
    for (const Case &c : cases) {
        const QString shown = fileDisplayName(c.name);
        EXPECT_EQ(fileKindLabel(shown), c.label) << c.name.toStdString();
        EXPECT_EQ(fileIconForName(shown), c.icon) << c.name.toStdString();
        // fromRgb ignores the alpha byte and makes the colour opaque, so the table can give plain
        // six-digit values.
        EXPECT_EQ(fileColorForName(shown), QColor::fromRgb(c.colour)) << c.name.toStdString();
    }
    ChatFileDownloadState idle;
    const FileBubbleLook blank = fileBubbleLook(fileBubbleMessage(QStringLiteral("  ")), idle);
    EXPECT_EQ(blank.name, QStringLiteral("文件"));
    EXPECT_EQ(blank.status, QStringLiteral("文件 · 1.5 KB"));
}

TEST(FileBubbleTexts, WidthOnTheDesktopAndInTheCompactLayout)
{
    // The desktop width is 316 here and again in the 1280 wide windows below. The compact values
    // fit 0.6 of the width less 24, held between 190 and 240: 300 gives 156 and so 190, 400 gives
    // 216 as it is, and 1000 gives 576 and so 240.
    EXPECT_EQ(fileBubbleWidth(true, 360), 316);
    EXPECT_EQ(fileBubbleWidth(false, 300), 190);   // 156 below the floor
    EXPECT_EQ(fileBubbleWidth(false, 400), 216);
    EXPECT_EQ(fileBubbleWidth(false, 1000), 240);  // 576 above the ceiling
}

class FileBubbleWidgetTest : public ::testing::Test {
protected:
    // Cache lookups run on the pool: none may outlive this test's cache.
    void TearDown() override
    {
        // This runs after the test's own widgets are gone but before the members are destroyed,
        // the last moment at which a running lookup still has a live cache.
        EXPECT_TRUE(kestrin::testing::waitForThreadPool()) << "a cache lookup outlived the test";
    }

    QTemporaryDir folder;
    backend::MediaCache cache{folder.path()};
};

TEST_F(FileBubbleWidgetTest, ACachedFileShowsTheEyeAndAnUnsentOneTakesNoTap)
{
    const ChatMessage message = fileBubbleMessage();
    // The cache name is made from the scope and the address, the same pair the bubble is given, so
    // the bubble finds these bytes without a download. finishTask completes the write before the
    // bubble looks.
    fakes::finishTask(cache.putBytes("%PDF-1.4", backend::mediaCacheFileName(QStringLiteral("scope-a"), *message.url),
                                      QStringLiteral("pdf")));
    QWidget window;
    auto *bubble = new FileMessageBubble(message, QStringLiteral("scope-a"), true, 1280, &cache, &window);
    window.show();
    EXPECT_EQ(bubble->objectName(), QStringLiteral("conversation-file-c5"));
    EVENTUALLY_EQ(bubble->look().status, QStringLiteral("已缓存 · 点击查看"), 3000);
    EXPECT_EQ(bubble->look().trailing, FileBubbleTrailing::cached);
    EXPECT_EQ(bubble->sizeHint().width(), 316 - 24);  // the bubble's padding around the card

    // Another scope holds nothing: the flag is checked again and drops.
    bubble->setMessage(message, QStringLiteral("scope-b"));
    // First the lookup has to end on the pool, then its result has to reach the bubble through the
    // event loop, and the last pause shows that no late result turns the status back.
    ASSERT_TRUE(kestrin::testing::waitForThreadPool()) << "the cache lookup did not end";
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (bubble->look().status) == (QStringLiteral("PDF 文档 · 1.5 KB")); }));
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(bubble->look().status, QStringLiteral("PDF 文档 · 1.5 KB"));

    ChatMessage sending = message;
    sending.deliveryStatus = MessageDeliveryStatus::sending;
    sending.uploadProgress = 0.42;
    bubble->setMessage(sending, QStringLiteral("scope-b"));
    // A message still being sent takes no tap, so no download starts. The text shows whole percent
    // while the ring keeps the fraction 0.42.
    QTest::mouseClick(bubble, Qt::LeftButton);
    EXPECT_FALSE(bubble->downloadState().downloading);
    EXPECT_EQ(bubble->look().status, QStringLiteral("正在发送 42%"));
    EXPECT_EQ(bubble->look().ringValue, 0.42);
}

TEST_F(FileBubbleWidgetTest, AFailedDownloadTurnsTheStatusRed)
{
    fakes::FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/files/broken.pdf"), fakes::FakeResponse::text("gone", 404));
    QWidget window;
    window.resize(420, 200);
    auto *bubble = new FileMessageBubble(
        fileBubbleMessage(QStringLiteral("合同.pdf"), server.baseUrl().toString() + QStringLiteral("/files/broken.pdf")),
        QStringLiteral("scope-a"), true, 1280, &cache, &window);
    bubble->move(20, 20);
    // No layout places the bubble, so it needs its size by hand for the click in its centre to
    // land as on a real card.
    bubble->resize(bubble->sizeHint());
    window.show();
    QTest::mouseClick(bubble, Qt::LeftButton);
    EVENTUALLY_EQ(bubble->look().status, QStringLiteral("下载失败，点击重试"), 3000);
    EXPECT_TRUE(bubble->look().statusIsError);
    EXPECT_EQ(bubble->look().trailing, FileBubbleTrailing::downloadRetry);
    EXPECT_FALSE(bubble->downloadState().downloading);
    // One tap is one request: after a failure the bubble waits for the next tap and does not retry
    // by itself.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/files/broken.pdf")).size(), 1);
    kestrin::testing::saveScreenshot(&window, QStringLiteral("file-bubble-failed"));
}

TEST_F(FileBubbleWidgetTest, ADownloadedFileOpensInThePreviewAndIsCachedAfterwards)
{
    fakes::FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", QStringLiteral("/files/plan.dwg"), fakes::FakeResponse::text(QByteArray(4096, 'x'), 200, "application/octet-stream"));
    QWidget window;
    window.resize(900, 700);
    auto *bubble = new FileMessageBubble(
        fileBubbleMessage(QStringLiteral("图纸.dwg"), server.baseUrl().toString() + QStringLiteral("/files/plan.dwg")),
        QStringLiteral("scope-a"), true, 1280, &cache, &window);
    bubble->resize(bubble->sizeHint());
    window.show();
    EXPECT_EQ(bubble->look().status, QStringLiteral("DWG 文件 · 1.5 KB"));
    EXPECT_EQ(bubble->look().trailing, FileBubbleTrailing::download);

    QTest::mouseClick(bubble, Qt::LeftButton);
    QDialog *info = nullptr;
    // The dialog comes only after the download, so it is polled for, and the assignment keeps the
    // pointer from the try that found it.
    EVENTUALLY_TRUE(info = window.findChild<QDialog *>(QStringLiteral("desktop-message-file-info")), 3000);
    EXPECT_TRUE(bubble->downloadState().downloading);  // until the preview closes
    QTest::mouseClick(bubble, Qt::LeftButton);  // not tappable meanwhile: no second preview
    // The count is already 1, so this wait ends at once. The pause after it is what gives a second
    // dialog the time to appear.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (window.findChildren<QDialog *>(QStringLiteral("desktop-message-file-info")).size()) == (1); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(window.findChildren<QDialog *>(QStringLiteral("desktop-message-file-info")).size(), 1);
    // Closing the dialog ends the downloading state, and the status then turns to cached. The
    // single request counted below shows that neither the second tap nor the closing fetched the
    // file again.
    info->reject();
    EVENTUALLY_EQ(bubble->look().status, QStringLiteral("已缓存 · 点击查看"), 3000);
    EXPECT_EQ(bubble->look().trailing, FileBubbleTrailing::cached);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/files/plan.dwg")).size(), 1);
}

TEST_F(FileBubbleWidgetTest, TheMessageRowCarriesTheFileBubble)
{
    MessageBubbleInput input;
    input.message = fileBubbleMessage();
    input.desktop = true;
    input.windowWidth = 1280;
    input.mediaCacheScope = QStringLiteral("scope-row");
    MessageBubble row(input, {});
    row.resize(800, row.heightForWidth(800));
    row.show();
    auto *card = row.findChild<FileMessageBubble *>(QStringLiteral("conversation-file-c5"));
    ASSERT_NE(card, nullptr);
    // The bubble is 316 wide and the card fills the content inside its padding, which leaves 316 -
    // 24 = 292 for the card.
    EXPECT_EQ(card->geometry(), row.rowLayout().content.toRect());
    EXPECT_DOUBLE_EQ(row.rowLayout().bubble.width(), 316);
}

TEST_F(FileBubbleWidgetTest, TheRowFollowsTheCardWhenItsStatusChangesHeight)
{
    MessageBubbleInput input;
    input.message = fileBubbleMessage();
    input.desktop = false;
    input.windowWidth = 300;  // the narrowest card: "PDF 文档 · 1.5 KB" takes two lines
    MessageBubble row(input, {});
    row.resize(300, row.heightForWidth(300));
    row.show();
    auto *card = row.findChild<FileMessageBubble *>(QStringLiteral("conversation-file-c5"));
    ASSERT_NE(card, nullptr);
    const int idle = card->sizeHint().height();

    card->downloadState().downloading = true;
    card->downloadState().progress = 0.38;
    // The fields above are plain values, so the change has to be announced for the card and the
    // row to measure again. The checks follow without a turn of the event loop, so the new height
    // must be there as soon as this call returns.
    card->downloadState().notifyChanged();  // "正在下载 38%" fits one line
    // An assert, since with equal heights the checks below would pass even if the row had not
    // followed the card.
    ASSERT_LT(card->sizeHint().height(), idle);
    EXPECT_EQ(row.rowLayout().content.height(), card->sizeHint().height());
    EXPECT_EQ(card->geometry(), row.rowLayout().content.toRect());
}

class FileBubbleListTest : public ConversationStateTest {
protected:
    // Shows one own message still on its way (no upload progress): its ring has no value, so the
    // list keeps repainting until the message is sent, and then stops.
    void expectRingTurnsUntilSent(Json message)
    {
        // The caller gives the type and the content; update adds the common fields and would
        // overwrite any of the same name.
        message.update(Json{{"channelId", "u7"}, {"channelType", 1}, {"messageSeq", 5}, {"clientMsgNo", "c5"},
                            {"fromUid", "7"}, {"timestamp", 1700000005}});
        Json page = pageJson({});
        page["messages"].push_back(message);
        backend.envelope("POST", QStringLiteral("/im/messages/sync"), page);
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());

        ConversationPage conversation(inputs());
        conversation.resize(640, 560);
        conversation.show();
        EVENTUALLY_TRUE(conversation.state().ready() && conversation.state().model().count() == 1, 5000);
        auto *delegate = static_cast<MessageRowDelegate *>(conversation.messageList()->itemDelegate());
        // The message arrives from the server first and is then swapped in the model for an own
        // one that is still sending, so the test needs no real send.
        ChatMessage sending = conversation.state().model().at(0);
        sending.mine = true;
        sending.deliveryStatus = MessageDeliveryStatus::sending;
        sending.uploadProgress.reset();
        conversation.state().model().replaceAll({sending}, {});

        QSignalSpy ticks(delegate, &MessageRowDelegate::animationTick);
        // Three ticks show a running animation, where a single one could come from one repaint.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return ticks.count() >= 3; }));

        ChatMessage sent = sending;
        sent.deliveryStatus = MessageDeliveryStatus::sent;
        conversation.state().model().replaceAll({sent}, {});
        // The ring stops once the list has painted the sent message, however late that frame comes:
        // a stretch of several frames without a tick follows.
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            // Each try empties the spy and then asks for 200 ms without a tick. A late tick only
            // fails that try and the next one starts over, so the check does not depend on when
            // the last frame falls.
            ticks.clear();
            return !kestrin::testing::holdsWithin([&] { return ticks.count() > 0; }, 200);
        }));
    }
};

TEST_F(FileBubbleListTest, TheListShowsTheFileBubbleAndATapDownloads)
{
    Json page = pageJson({{4, QStringLiteral("你好")}});
    page["messages"].push_back({{"channelId", "u7"},
                                {"channelType", 1},
                                {"messageSeq", 5},
                                {"clientMsgNo", "c5"},
                                {"fromUid", "7"},
                                {"timestamp", 1700000005},
                                {"type", 8},
                                {"contentObject", {{"name", "季度报告.pdf"}, {"url", "/files/report.pdf"}, {"size", 1536}}}});
    // A request with direction 1 gets an empty page, so the same two messages are not served again
    // to a page that asks the other way.
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [page](const fakes::FakeRequest &request) {
        return fakes::FakeResponse::envelope(request.json().value("direction", 0) == 1 ? pageJson({}) : page);
    });
    backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    backend.respond("GET", QStringLiteral("/files/report.pdf"), fakes::FakeResponse::text("gone", 404));

    ConversationPage conversation(inputs());
    conversation.resize(640, 560);
    conversation.show();
    EVENTUALLY_TRUE(conversation.state().ready(), 5000);
    MessageListView *list = conversation.messageList();
    // A message's place among the messages and its row in the view are counted separately, so
    // rowOfMessage has to convert one into the other.
    const int row = conversation.state().model().rowOfMessage(1);
    const QModelIndex index = conversation.state().model().index(row);
    EXPECT_EQ(index.data(MessageListModel::ViewKeyRole).toString(), QStringLiteral("conversation-file-c5"));
    EXPECT_EQ(conversation.state().model().index(row - 1).data(MessageListModel::ViewKeyRole).toString(),
              QStringLiteral("conversation-message-seq:4"));

    auto *delegate = static_cast<MessageRowDelegate *>(list->itemDelegate());
    const ChatMessage file = conversation.state().model().at(1);
    // The delegate draws the rows of the list, so the status is asked from it and not from a
    // bubble widget.
    EXPECT_EQ(delegate->fileLook(file).status, QStringLiteral("PDF 文档 · 1.5 KB"));
    const MessageBubbleInput input = delegate->bubbleInput(1, list->viewport()->width());
    EXPECT_EQ(layoutChatMessageRow(input, list->viewport()->width()).bubble.width(), 316);

    QTest::qWait(50);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(&conversation, QStringLiteral("conversation-file-bubble"));
    const QRect rowRect = list->visualRect(row);
    ASSERT_FALSE(rowRect.isNull());
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, rowRect.width());
    // The row can be taller than the bubble's layout and the gap together, and the rest lies above
    // the bubble. The click is moved down by that rest: a row of 100 with a layout of 70 and, say,
    // a gap of 10 would shift it by 20. Without the shift it could miss the card.
    const qreal divider = rowRect.height() - layout.size.height() - MessageRowDelegate::kRowGap;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      rowRect.topLeft() + (layout.content.center() + QPointF(0, divider)).toPoint());
    EVENTUALLY_EQ(delegate->fileLook(file).status, QStringLiteral("下载失败，点击重试"), 3000);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/files/report.pdf")).size(), 1);
}

TEST_F(FileBubbleListTest, ASendingFileWithoutProgressKeepsItsRingTurningUntilItIsSent)
{
    // The content has a name and a size but no address, so the ring has to turn on the sending
    // status alone.
    expectRingTurnsUntilSent({{"type", 8}, {"contentObject", {{"name", "方案.docx"}, {"size", 2048}}}});
}

TEST_F(FileBubbleListTest, ASendingTextKeepsItsRingTurningUntilItIsSent)
{
    // A text goes through the same steps, which shows that the ring is tied to the sending status
    // and not to files.
    expectRingTurnsUntilSent({{"type", 1}, {"contentObject", {{"content", "马上到"}}}});
}

TEST_F(FileBubbleListTest, ATapOnAnImageRowOpensThePreview)
{
    Json page = pageJson({});
    page["messages"].push_back({{"channelId", "u7"},
                                {"channelType", 1},
                                {"messageSeq", 6},
                                {"clientMsgNo", "c6"},
                                {"fromUid", "7"},
                                {"timestamp", 1700000006},
                                {"type", 2},
                                {"contentObject", {{"url", "/img/missing.png"}, {"width", 800}, {"height", 600}}}});
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [page](const fakes::FakeRequest &request) {
        return fakes::FakeResponse::envelope(request.json().value("direction", 0) == 1 ? pageJson({}) : page);
    });
    backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    // The picture cannot be fetched, so the test also shows that the preview opens all the same
    // and reports the failure itself.
    backend.respond("GET", QStringLiteral("/img/missing.png"), fakes::FakeResponse::text("gone", 404));

    ConversationPage conversation(inputs());
    conversation.resize(640, 560);
    conversation.show();
    EVENTUALLY_TRUE(conversation.state().ready(), 5000);
    MessageListView *list = conversation.messageList();
    auto *delegate = static_cast<MessageRowDelegate *>(list->itemDelegate());
    const int row = conversation.state().model().rowOfMessage(0);
    const QRect rowRect = list->visualRect(row);
    const MessageBubbleInput input = delegate->bubbleInput(0, rowRect.width());
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, rowRect.width());
    const qreal divider = rowRect.height() - layout.size.height() - MessageRowDelegate::kRowGap;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      rowRect.topLeft() + (layout.content.center() + QPointF(0, divider)).toPoint());

    QDialog *preview = nullptr;
    // The dialog is searched from the top-level window, since it need not be a child of the list
    // that was clicked.
    EVENTUALLY_TRUE(preview = conversation.window()->findChild<QDialog *>(QStringLiteral("desktop-message-image-preview")),
                    2000);
    auto *body = preview->findChild<ImageMessagePreviewBody *>();
    ASSERT_NE(body, nullptr);
    EVENTUALLY_EQ(int(body->currentState().kind), int(MediaThumbState::Kind::failure), 3000);
    preview->reject();
}

}  // namespace
}  // namespace kestrin::messaging::testing
