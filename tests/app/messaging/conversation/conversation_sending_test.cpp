// Sending from the composer: exact request bodies, a batch of attachments with a text, failures
// that leave a retry, the friendship refusal, and the upload progress step.
#include "conversation_test_support.h"

#include "app/backend/change_ledger.h"
#include "app/messaging/chat_sending.h"
#include "app/messaging/conversation/send_rules.h"
#include "support/lost_answers.h"

#include <QFile>
#include <QSignalSpy>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Builds the quoted message used as a reply target in several tests. Its number and text both
// carry outer spaces, and the bodies below show the two treated differently: the number goes out
// trimmed as "q-1", the text goes out as " 原文 ".
MessageQuote sampleQuote()
{
    MessageQuote quote;
    quote.clientMsgNo = QStringLiteral(" q-1 ");
    quote.messageId = 88;
    quote.messageSeq = 5;
    quote.senderUid = QStringLiteral("7");
    quote.senderName = QStringLiteral("李四");
    quote.type = 1;
    quote.text = QStringLiteral(" 原文 ");
    return quote;
}

}  // namespace

// Compares whole bodies byte for byte, so key order counts as well as values. A plain text goes
// out as a string in "content"; with a reply target the same field becomes an object holding
// "text" and "reply". The two client numbers differ by one, ending in 456 and 457, because each
// send draws a fresh value.
TEST_F(ConversationStateTest, TextAndQuoteBodiesAreExact)
{
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    auto state = makeState(inputs());
    state->composerDocument().setPlainText(QStringLiteral("  你好 "));
    waitForTask(state->sendFromComposer());
    state->setReplyTarget(sampleQuote());
    state->composerDocument().setPlainText(QStringLiteral("回复"));
    waitForTask(state->sendFromComposer());

    const QList<QByteArray> bodies = sentBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0], QByteArray(R"({"toUserId":7,"type":1,"content":"你好","scopeType":"ORGANIZATION","clientMsgNo":"app-42-1700000000123456"})"));
    EXPECT_EQ(bodies[1], QByteArray(R"({"toUserId":7,"type":1,"content":{"text":"回复","reply":{"clientMsgNo":"q-1","messageId":88,"messageSeq":5,"senderUid":"7","senderName":"李四","type":1,"text":" 原文 "}},"scopeType":"ORGANIZATION","clientMsgNo":"app-42-1700000000123457"})"));
    ASSERT_EQ(state->messages().size(), 2);
    EXPECT_EQ(state->messages()[0].deliveryStatus, MessageDeliveryStatus::sent);
    EXPECT_EQ(state->messages()[1].reply->senderName, QStringLiteral("李四"));
    // The reply target is used up by the send. If it stayed, the next text would quote the same
    // message again.
    EXPECT_FALSE(state->replyTarget().has_value());
    EXPECT_TRUE(state->composerDocument().isEmpty());
    EXPECT_FALSE(state->sending());
}

// Text that is blank after trimming makes no request, and the composer keeps its " \n " as typed
// rather than being cleared as after a real send.
TEST_F(ConversationStateTest, WhitespaceOnlySendsNothing)
{
    auto state = makeState(inputs());
    state->composerDocument().setPlainText(QStringLiteral(" \n "));
    waitForTask(state->sendFromComposer());
    EXPECT_TRUE(sentBodies().isEmpty());
    EXPECT_EQ(state->composerDocument().toPlainText(), QStringLiteral(" \n "));
}

// Calls the send functions directly, without a page state, to pin which optional fields are left
// out. Group bodies carry neither "toUserId" nor "scopeType", since the path already names the
// group.
TEST_F(ConversationStateTest, GroupImageAndFileBodiesUseTheEncodedGroupPath)
{
    const QString groupPath = QStringLiteral("/im/groups/g 1/x/messages/send");
    backend.envelope("POST", groupPath, Json::object());
    // The last two values are width 640 and height 0. The expected body has "width":640 and no
    // "height", so a zero dimension counts as unknown and is dropped.
    UploadedChatAttachment image{QStringLiteral("https://cdn/x.png"), QStringLiteral("x.png"), 12, QStringLiteral("image/png"), 640, 0};
    ImConversation group;
    group.channelId = QStringLiteral("g 1/x");
    group.channelType = 2;
    MessageQuote bare;
    // A message id of 0 means there is none: the expected "reply" has no "messageId", nor keys for
    // the number and sender name left unset here.
    bare.messageId = 0;
    bare.type = 2;
    bare.text = QStringLiteral("[图片]");
    bare.senderUid = QStringLiteral("9");
    waitForTask(sendImageMessage(*repo, image, group, QStringLiteral("c-1"), bare));
    UploadedChatAttachment file{QStringLiteral("https://cdn/r"), QStringLiteral("report"), std::nullopt, QStringLiteral(" "), std::nullopt, std::nullopt};
    // A blank client number is dropped, not sent as " ", so the second body ends after "content".
    waitForTask(sendFileMessage(*repo, file, group, QStringLiteral(" ")));

    const auto requests = backend.requestsTo(groupPath);
    ASSERT_EQ(requests.size(), 2);
    // The fake backend matches the decoded path, so only the raw target shows the encoding. The
    // space becomes %20 and the slash %2F; an unencoded slash would split the group id into two
    // path segments.
    EXPECT_EQ(requests[0].rawTarget, QByteArray("/harbor/im/groups/g%201%2Fx/messages/send"));
    EXPECT_EQ(requests[0].body, QByteArray(R"({"type":2,"content":{"url":"https://cdn/x.png","width":640,"reply":{"senderUid":"9","type":2,"text":"[图片]"}},"clientMsgNo":"c-1"})"));
    EXPECT_EQ(requests[1].body, QByteArray(R"({"type":8,"content":{"name":"report","url":"https://cdn/r"}})"));
}

// Follows one batch of three files and a text through two views: the local messages as first
// shown, before an upload has ended, and the same messages once the task is done. The second
// upload fails, which must mark just that message and let the third file and the text go out.
TEST_F(ConversationStateTest, ThreeAttachmentsAndTextKeepGoingPastAFailedUpload)
{
    int uploads = 0;
    backend.handle("POST", QStringLiteral("/im/messages/upload"), [&](const FakeRequest &) {
        ++uploads;
        if (uploads == 2)
            return FakeResponse::envelope(nullptr, 500, QStringLiteral("存储不可用"));
        // The answer gives a url and dimensions but no name or size, so the shown message has to
        // keep the local file's values for those.
        return FakeResponse::envelope(Json{{"url", "https://cdn/u" + std::to_string(uploads)}, {"width", 4}, {"height", 3}});
    });
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    // A sync during this test gets an empty page, so the messages checked below are the local ones
    // and not copies from the server.
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({}));
    auto state = makeState(inputs());
    QSignalSpy snacks(state.get(), &ConversationPageState::snackRequested);
    state->addPendingAttachments({{QStringLiteral("a.png"), 3, QString(), QByteArray("png")},
                                  {QStringLiteral("b.pdf"), 3, QString(), QByteArray("pdf")},
                                  {QStringLiteral("c.zip"), 3, QString(), QByteArray("zip")}});
    ASSERT_EQ(state->pendingAttachments().size(), 3);
    // Adding files draws one clock value for the whole call, and the position tells the files
    // apart: "-0" here is the first of three.
    EXPECT_EQ(state->pendingAttachments()[0].id, QStringLiteral("pending-1700000000123456-0"));
    state->setReplyTarget(sampleQuote());
    state->composerDocument().setPlainText(QStringLiteral("三个附件"));

    QList<ChatMessage> firstShown;
    // Declared after firstShown and state, so it is destroyed before them. That drops the
    // connection while the variables the lambda captures by reference still exist.
    QObject receiver;  // the state's work may outlive the test
    QObject::connect(state.get(), &ConversationPageState::changed, &receiver, [&] {
        // Keeps only the first list that has all four messages. Later changes carry upload results
        // and would overwrite the initial "sending" states.
        if (firstShown.isEmpty() && state->messages().size() == 4)
            firstShown = state->messages();
    });
    waitForTask(state->sendFromComposer());

    ASSERT_EQ(firstShown.size(), 4);
    // The clock steps by one for each value drawn: adding the files took ...456, the batch time
    // ...457, and the shared base number ...458.
    const QString base = QStringLiteral("app-42-1700000000123458");  // after the add and the batch time
    // The clock counts microseconds and message timestamps milliseconds, so the integer division
    // gives 1700000000123. The four messages then get 123, 124, 125 and 126 at the end, which
    // keeps their order when sorted by time.
    const qint64 batchTime = 1700000000123457 / 1000;
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(firstShown[j].clientMsgNo, base + QStringLiteral("-attachment-%1").arg(j));
        EXPECT_EQ(firstShown[j].timestamp, batchTime + j);
        // The quote belongs to the first message of the batch alone; repeating it would show one
        // reply four times.
        EXPECT_EQ(firstShown[j].reply.has_value(), j == 0);
        EXPECT_EQ(firstShown[j].deliveryStatus, MessageDeliveryStatus::sending);
    }
    EXPECT_EQ(firstShown[3].clientMsgNo, base + QStringLiteral("-text"));
    EXPECT_EQ(firstShown[3].timestamp, batchTime + 3);
    EXPECT_FALSE(firstShown[3].reply.has_value());
    EXPECT_EQ(firstShown[1].mimeType, QStringLiteral("application/pdf"));

    const QList<ChatMessage> &shown = state->messages();
    EXPECT_EQ(shown[0].deliveryStatus, MessageDeliveryStatus::sent);
    EXPECT_TRUE(shown[0].url.value_or(QString()).contains(QStringLiteral("https%3A%2F%2Fcdn%2Fu1")));
    EXPECT_EQ(shown[0].uploadProgress, 1.0);
    EXPECT_EQ(shown[0].name, QStringLiteral("a.png"));  // the answer had no name
    EXPECT_EQ(shown[0].size, 3);
    EXPECT_EQ(shown[1].deliveryStatus, MessageDeliveryStatus::failed);
    EXPECT_EQ(shown[1].failureText, QStringLiteral("存储不可用"));
    EXPECT_EQ(shown[2].deliveryStatus, MessageDeliveryStatus::sent);
    EXPECT_EQ(shown[3].deliveryStatus, MessageDeliveryStatus::sent);
    EXPECT_FALSE(state->sending());
    // A retry record remains for the failed file only. The messages that were sent leave none
    // behind, hence the size of 1.
    EXPECT_TRUE(state->retryRecords().contains(shown[1].clientMsgNo));
    EXPECT_EQ(state->retryRecords().size(), 1);
    ASSERT_GE(snacks.size(), 1);
    EXPECT_EQ(snacks[0][0].toString(), QStringLiteral("存储不可用"));

    const QList<QByteArray> bodies = sentBodies();
    // Three bodies for four messages: the file whose upload failed has no url to send, so the zip
    // moves up to index 1 and the text to index 2.
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_TRUE(bodies[0].contains(R"("type":2,"content":{"url":"https://cdn/u1","width":4,"height":3,"reply":{"clientMsgNo":"q-1")"));
    // The upload answered with width and height for the zip too, but a file body takes only name
    // and url.
    EXPECT_TRUE(bodies[1].contains(R"("type":8,"content":{"name":"c.zip","url":"https://cdn/u3"})")) << bodies[1].toStdString();
    EXPECT_TRUE(bodies[2].contains(R"("content":"三个附件")"));
    const auto uploadRequests = backend.requestsTo(QStringLiteral("/im/messages/upload"));
    // Uploads are counted apart from sends. All three files were uploaded once, including the one
    // refused, so the failure triggered no automatic second try.
    ASSERT_EQ(uploadRequests.size(), 3);
    EXPECT_TRUE(uploadRequests[0].body.contains("name=\"scene\"\r\n\r\nimage"));
    EXPECT_TRUE(uploadRequests[0].body.contains("Content-Type: image/png"));
    EXPECT_TRUE(uploadRequests[2].body.contains("Content-Type: application/zip"));
}

// This refusal is recognised by its message, even with the stray space after the first character.
// The failed text stays in the list and a local tip with friendlier wording is added after it; the
// tip takes the place of the snack bar, so the user is not told twice.
TEST_F(ConversationStateTest, FriendshipRefusalLeavesATipAndNoSnackBar)
{
    backend.respond("POST", QStringLiteral("/im/messages/send"),
                    FakeResponse::envelope(nullptr, 1, QStringLiteral("跨 企业私聊需先添加为好友")));
    auto state = makeState(inputs());
    QSignalSpy snacks(state.get(), &ConversationPageState::snackRequested);
    state->composerDocument().setPlainText(QStringLiteral("在吗"));
    waitForTask(state->sendFromComposer());

    ASSERT_EQ(state->messages().size(), 2);
    EXPECT_EQ(state->messages()[0].deliveryStatus, MessageDeliveryStatus::failed);
    EXPECT_EQ(state->messages()[1].type, kLocalSystemTipType);
    EXPECT_EQ(state->messages()[1].text, QStringLiteral("对方还不是你的好友，无法发送消息"));
    // The preview reported for the conversation is the tip's text, not the text that failed to go.
    EXPECT_EQ(previews, QStringList{QStringLiteral("对方还不是你的好友，无法发送消息")});
    EXPECT_EQ(snacks.size(), 0);
}

// A retry must repeat the request exactly. The whole bodies are compared, so a new client number
// or a lost quote would both show up as a difference.
TEST_F(ConversationStateTest, RetryResendsTheSameClientNumberAndQuote)
{
    backend.respond("POST", QStringLiteral("/im/messages/send"), FakeResponse::envelope(nullptr, 1, QStringLiteral("网络异常")));
    auto state = makeState(inputs());
    QSignalSpy snacks(state.get(), &ConversationPageState::snackRequested);
    state->setReplyTarget(sampleQuote());
    state->composerDocument().setPlainText(QStringLiteral("再试"));
    waitForTask(state->sendFromComposer());
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0][0].toString(), QStringLiteral("网络异常，可点击消息旁的红色图标重试"));
    // Taken as a copy, because the retry below changes the message in the state's own list.
    const ChatMessage failed = state->messages().first();
    ASSERT_EQ(failed.deliveryStatus, MessageDeliveryStatus::failed);

    // Replaces the refusal set above, so from here on the same path answers with success.
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    waitForTask(state->retryFailedMessage(failed));
    const QList<QByteArray> bodies = sentBodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0], bodies[1]);
    EXPECT_EQ(state->messages().first().deliveryStatus, MessageDeliveryStatus::sent);
    EXPECT_FALSE(state->messages().first().failureText.has_value());

    // An attachment without its local file can no longer be sent again.
    ChatMessage orphan = failed;
    orphan.type = 8;
    // No retry record exists under this number, so there is no file to upload again. The user is
    // asked to pick the file anew.
    orphan.clientMsgNo = QStringLiteral("gone");
    waitForTask(state->retryFailedMessage(orphan));
    EXPECT_EQ(snacks.last()[0].toString(), QStringLiteral("本地附件已不可用，请重新选择文件发送"));
}

// A text whose send answer was lost is no failure: it says the outcome is unknown and the
// conversation is read at once. While that read fails the red mark looks again instead of sending;
// the server's copy shows it sent; a read without it lets it be sent again, once.
TEST_F(ConversationStateTest, ATextWhoseAnswerWasLostIsLookedForBeforeItIsSentAgain)
{
    const QString sendPath = QStringLiteral("/im/messages/send");
    const QString syncPath = QStringLiteral("/im/messages/sync");
    // Sends a text whose answer is lost and hands back the page in the "outcome unknown" state.
    // The sync is set to fail first, because the page reads the conversation at once and a working
    // read would settle the question before the checks run.
    const auto sendLosing = [&](const FakeResponse &lost, const QString &text) {
        backend.respond("POST", syncPath, FakeResponse::text("busy", 500));
        backend.respond("POST", sendPath, lost);
        auto state = makeState(inputs());
        QSignalSpy snacks(state.get(), &ConversationPageState::snackRequested);
        state->composerDocument().setPlainText(text);
        waitForTask(state->sendFromComposer());
        const ChatMessage shown = state->messages().last();
        EXPECT_EQ(shown.deliveryStatus, MessageDeliveryStatus::failed);
        EXPECT_EQ(shown.failureText.value_or(QString()), QStringLiteral("发送结果未知，正在核对"));
        EXPECT_EQ(snacks.size(), 1);
        // The lambda returns a value, so the fatal ASSERT macros cannot be used in it; the isEmpty
        // test guards the index instead. The wording must say the result is unknown and must not
        // say the send failed.
        EXPECT_TRUE(!snacks.isEmpty() && snacks[0][0].toString().contains(QStringLiteral("结果未知"))
                    && !snacks[0][0].toString().contains(QStringLiteral("失败")));
        return state;
    };
    for (const kestrin::testing::LostAnswer &lost : kestrin::testing::lostAnswers()) {
        SCOPED_TRACE(lost.name);
        auto state = sendLosing(lost.response, QStringLiteral("在吗"));
        const ChatMessage local = state->messages().last();
        // Sends from earlier rounds are still counted by the backend, so each round compares with
        // its own starting count.
        const qsizetype sends = sentBodies().size();
        waitForTask(state->retryFailedMessage(local));
        // While the read still fails, a retry must not post: the server may already have the
        // message, and sending it again could make a duplicate.
        EXPECT_EQ(sentBodies().size(), sends);
        EXPECT_EQ(state->messages().last().failureText.value_or(QString()), QStringLiteral("发送结果未知，正在核对"));

        Json copy = pageJson({{9, QStringLiteral("在吗")}});
        // The client number is what ties the server's copy to the local message; with it the local
        // entry becomes the sent one. The sender 42 is the same id that appears in the client
        // numbers made here.
        copy["messages"][0]["clientMsgNo"] = local.clientMsgNo.toStdString();
        copy["messages"][0]["fromUid"] = "42";
        backend.envelope("POST", syncPath, copy);
        waitForTask(state->retryFailedMessage(state->messages().last()));
        EXPECT_EQ(sentBodies().size(), sends);
        const int index = int(state->messages().size()) - 1;
        ASSERT_GE(index, 0);
        EXPECT_EQ(state->messages()[index].clientMsgNo, local.clientMsgNo);
        EXPECT_EQ(state->messages()[index].deliveryStatus, MessageDeliveryStatus::sent);
        // The ledger holds a key for a send whose outcome is open. Finding the copy settles it, so
        // the key must be released.
        EXPECT_FALSE(repo->apiClient().changes()->isHeld(messageSendKey(local.clientMsgNo)));
    }

    auto state = sendLosing(kestrin::testing::lostAnswer("dropped"), QStringLiteral("还在吗"));
    const ChatMessage local = state->messages().last();
    // A read that succeeds but lacks the message is the one result that permits another send. This
    // retry only looks and changes the text; the next one posts.
    backend.envelope("POST", syncPath, pageJson({}));
    waitForTask(state->retryFailedMessage(local));
    const ChatMessage looked = state->messages().last();
    ASSERT_EQ(looked.clientMsgNo, local.clientMsgNo);
    EXPECT_EQ(looked.deliveryStatus, MessageDeliveryStatus::failed);
    EXPECT_EQ(looked.failureText.value_or(QString()), QStringLiteral("核对后未发现该消息，可重新发送"));
    const qsizetype sends = sentBodies().size();
    backend.envelope("POST", sendPath, Json::object());
    waitForTask(state->retryFailedMessage(looked));
    // Exactly one more request, still under the first client number, so both attempts name the
    // same message.
    ASSERT_EQ(sentBodies().size(), sends + 1);
    EXPECT_TRUE(sentBodies().last().contains(local.clientMsgNo.toUtf8()));
    EXPECT_EQ(state->messages().last().deliveryStatus, MessageDeliveryStatus::sent);
}

// With no receiver known, the message still appears in the list and fails there with its reason,
// rather than the text vanishing or a request going out without a target.
TEST_F(ConversationStateTest, DirectChatWithoutPeerFailsBeforeAnyRequest)
{
    ConversationEntry entry = directEntry();
    entry.peerUserId.reset();
    auto state = makeState(inputs(entry));
    state->composerDocument().setPlainText(QStringLiteral("hi"));
    waitForTask(state->sendFromComposer());
    EXPECT_EQ(state->messages().first().failureText, QStringLiteral("当前会话缺少接收人信息"));
    EXPECT_TRUE(sentBodies().isEmpty());
}

TEST(ConversationSendRulesTest, ProgressStepsMimeTypesAndCacheExtensions)
{
    double shown = 0;
    QList<double> applied;
    // Out of 1000 bytes, 4 and 8 give 0.004 and 0.008, too small a step from 0, while 12 gives
    // 0.012 and is applied. The final 1000 gives 1.0.
    for (const qint64 sent : {4, 8, 12, 1000}) {
        if (const auto p = nextUploadProgress(shown, sent, 1000)) {
            applied.append(*p);
            // Moves only when a step was applied, so small advances add up. Measured from the
            // skipped 0.008, the step to 0.012 would be too small as well.
            shown = *p;
        }
    }
    EXPECT_EQ(applied, (QList<double>{0.012, 1.0}));
    // A total of 0 yields no progress, which avoids dividing by zero.
    EXPECT_FALSE(nextUploadProgress(0, 5, 0).has_value());

    EXPECT_EQ(attachmentMimeType(QStringLiteral("a.HEIC"), QStringLiteral("image")), QStringLiteral("image/*"));
    EXPECT_EQ(attachmentMimeType(QStringLiteral("a.JPG"), QStringLiteral("image")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(attachmentMimeType(QStringLiteral("report"), QStringLiteral("file")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(attachmentMimeType(QStringLiteral("x.docx"), QStringLiteral("file")),
              QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));

    // The name's extension comes first, then the url's, then "img". An extension is passed over
    // when it is too long, as in "verylongextension", or holds a character such as the underscore
    // in "p_g". The result is lower case.
    EXPECT_EQ(mediaCacheExtension(QStringLiteral("photo"), QStringLiteral("https://cdn/a/abc.JPEG")), QStringLiteral("jpeg"));
    EXPECT_EQ(mediaCacheExtension(QStringLiteral("x.png"), QStringLiteral("https://cdn/a.gif")), QStringLiteral("png"));
    EXPECT_EQ(mediaCacheExtension(QStringLiteral("x.verylongextension"), QStringLiteral("https://cdn/a.webp")), QStringLiteral("webp"));
    EXPECT_EQ(mediaCacheExtension(QStringLiteral("x.p_g"), QStringLiteral("https://cdn/")), QStringLiteral("img"));
}

TEST_F(ConversationStateTest, NothingElseGoesWhileASendRuns)
{
    // The send's answer waits for the test: everything below runs while it is out.
    const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    FakeResponse slow;
    slow.held = answer;
    backend.respond("POST", QStringLiteral("/im/messages/send"), slow);
    auto state = makeState(inputs());
    state->composerDocument().setPlainText(QStringLiteral("慢"));
    auto running = state->sendFromComposer();
    // Sending is already set when the call returns, before the event loop runs, so a second action
    // in the same turn is refused too.
    ASSERT_TRUE(state->sending());
    ChatMessage failed = state->messages().first();
    // A different client number makes this another message, so the refusal comes from the running
    // send and not from retrying that same message.
    failed.clientMsgNo = QStringLiteral("other");
    failed.deliveryStatus = MessageDeliveryStatus::failed;
    // The task ends while the first answer is still held, so the retry is turned away and not
    // queued behind it.
    waitForTask(state->retryFailedMessage(failed));
    state->addPendingAttachments({{QStringLiteral("a.txt"), 3, QStringLiteral("/tmp/a.txt"), std::nullopt}});
    EXPECT_TRUE(state->pendingAttachments().isEmpty());
    // Releases the held answer. Until then the first send cannot end, which keeps the checks above
    // free of timing.
    answer->writeWhole(200, FakeResponse::envelope(Json::object()).body, "application/json");
    waitForTask(std::move(running));
    EXPECT_EQ(sentBodies().size(), 1);
    EXPECT_FALSE(state->sending());
}

// Previews are read in the background and must find their attachment by id when they arrive. If
// position were used, the bytes of p.png would land on q.png, which moves to index 0 after the
// removal.
TEST_F(ConversationStateTest, APreviewReadAfterItsAttachmentWentIsDropped)
{
    QTemporaryDir images;
    QFile file(images.filePath(QStringLiteral("p.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png-bytes");
    file.close();
    auto state = makeState(inputs());
    state->addPendingAttachments({{QStringLiteral("p.png"), 9, file.fileName(), std::nullopt},
                                  {QStringLiteral("q.png"), 9, file.fileName() + QStringLiteral("-copy"), std::nullopt}});
    ASSERT_EQ(state->pendingAttachments().size(), 2);
    // Removed right after adding, before the event loop has run, so the preview's result comes in
    // for an attachment that is gone.
    state->removePendingAttachment(state->pendingAttachments().first().id);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (state->pendingAttachments().size()) == (1); }));
    // An absence cannot be waited for, so this gives a late preview 300 ms to arrive before
    // checking that it changed nothing.
    kestrin::testing::waitToRuleOut(300);
    ASSERT_EQ(state->pendingAttachments().size(), 1);
    EXPECT_EQ(state->pendingAttachments().first().file.name, QStringLiteral("q.png"));
    EXPECT_FALSE(state->pendingAttachments().first().previewBytes.has_value());  // its file does not exist

    // Shows that the same file does produce a preview when its attachment stays; without this the
    // missing preview above would prove little.
    state->addPendingAttachments({{QStringLiteral("p.png"), 9, file.fileName(), std::nullopt}});
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return state->pendingAttachments().last().previewBytes == QByteArray("png-bytes"); }, 2000));
}

// The page that sent a message goes while it is on its way: the snapshot and any page opened since
// show how it ended, and a failure is also told over the window (a success shows as sent enough).
TEST_F(ConversationStateTest, AMessageLeftSendingInASnapshotShowsHowItsSendEnded)
{
    // The two flags vary independently: how the send ends, and whether the new page opens before
    // or after that. The name labels the trace.
    struct Case {
        const char *name;
        bool fails;
        bool reopenWhileSending;
    };
    const Case cases[] = {
        {"fails_after_reopening", true, true},
        {"fails_before_reopening", true, false},
        {"sent_after_reopening", false, true},
        {"sent_before_reopening", false, false},
    };
    const QString sendPath = QStringLiteral("/im/messages/send");
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({{1, QStringLiteral("早")}}));
    // One spy serves all four cases and is cleared at the start of each, so the counts below
    // belong to a single case.
    QSignalSpy told(repo->apiClient().changes().get(), &kestrin::backend::ChangeLedger::lateOutcome);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        FakeResponse reply = c.fails ? FakeResponse::envelope(nullptr, 1, QStringLiteral("网络异常"))
                                     : FakeResponse::envelope(Json::object());
        // Long enough for the page to be destroyed, and in two cases reopened, while the answer is
        // still outstanding.
        reply.delayMs = 300;
        backend.respond("POST", sendPath, reply);
        auto state = makeState(inputs());
        state->start();
        EVENTUALLY_TRUE(!state->loading() && state->messages().size() == 1, 3000);
        state->composerDocument().setPlainText(QStringLiteral("路上"));
        state->sendFromComposer();
        const ChatMessage local = state->messages().last();
        ASSERT_EQ(local.deliveryStatus, MessageDeliveryStatus::sending);
        // Switching chats: the snapshot keeps the message as it was, on its way.
        state.reset();
        if (!c.reopenWhileSending)  // the answer comes while no page shows the chat
            ASSERT_TRUE(kestrin::testing::waitFor([&] {
                // An empty ledger means the send has settled. A failure must also have been told
                // once; a success tells nothing, so waiting for a signal there would time out.
                return repo->apiClient().changes()->isEmpty() && told.size() == (c.fails ? 1 : 0);
            }));

        auto reopened = makeState(inputs());
        reopened->start();
        // Looks the message up by client number on each call, since its place in the list and its
        // state change as the page loads. It returns a copy, so the result stays valid when the
        // list is replaced.
        const auto shown = [&]() -> std::optional<ChatMessage> {
            for (const ChatMessage &message : reopened->messages())
                if (message.clientMsgNo == local.clientMsgNo)
                    return message;
            return std::nullopt;
        };
        // The sync page holds only the older message, so finding this one right after start shows
        // that it came from the snapshot.
        ASSERT_TRUE(shown().has_value());
        if (c.reopenWhileSending)
            EXPECT_EQ(shown()->deliveryStatus, MessageDeliveryStatus::sending);
        const MessageDeliveryStatus ended = c.fails ? MessageDeliveryStatus::failed : MessageDeliveryStatus::sent;
        EVENTUALLY_TRUE(shown() && shown()->deliveryStatus == ended, 3000);
        if (c.fails) {
            EXPECT_EQ(shown()->failureText, QStringLiteral("网络异常"));
            // Told exactly once even when a reopened page already shows the failure.
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.at(0).at(0).toString(), QStringLiteral("发送消息失败：网络异常"));
            // The red mark retries with the same client number.
            backend.envelope("POST", sendPath, Json::object());
            waitForTask(reopened->retryFailedMessage(*shown()));
            EXPECT_EQ(shown()->deliveryStatus, MessageDeliveryStatus::sent);
            EXPECT_TRUE(sentBodies(sendPath).last().contains(local.clientMsgNo.toUtf8()));
        } else {
            EXPECT_FALSE(shown()->failureText.has_value());
            EXPECT_EQ(told.size(), 0);
        }
        // The cache is shared by the whole process. The page goes first and the scope is then
        // emptied, or the next case would start with this message and miss its check for a single
        // loaded message.
        reopened.reset();
        ConversationSnapshotCache::instance().evictSnapshotScope(scope);
        ConversationSnapshotCache::instance().activateSnapshotScope(scope);
    }
}

TEST_F(ConversationStateTest, ABatchCutShortBySwitchingChatsOffersRetryForWhatNeverWent)
{
    // The delay keeps the batch in its first step, the upload, while the page is destroyed.
    FakeResponse slowUpload = FakeResponse::envelope(Json{{"url", "https://cdn/u1"}});
    slowUpload.delayMs = 300;
    backend.respond("POST", QStringLiteral("/im/messages/upload"), slowUpload);
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({{1, QStringLiteral("早")}}));
    auto state = makeState(inputs());
    state->start();
    EVENTUALLY_TRUE(!state->loading() && state->messages().size() == 1, 3000);
    state->addPendingAttachments({{QStringLiteral("a.pdf"), 3, QString(), QByteArray("pdf")}});
    state->composerDocument().setPlainText(QStringLiteral("附件说明"));
    state->sendFromComposer();
    // The loaded message is at index 0, so the batch's attachment is at 1 and its text at 2.
    ASSERT_EQ(state->messages().size(), 3);
    const QString attachment = state->messages()[1].clientMsgNo;
    const QString text = state->messages()[2].clientMsgNo;
    state.reset();  // while the attachment uploads; the text never starts

    auto reopened = makeState(inputs());
    reopened->start();
    // Gives an empty optional when the message is missing, so a lost message fails the comparison
    // instead of passing unnoticed.
    const auto statusOf = [&](const QString &clientMsgNo) {
        for (const ChatMessage &message : reopened->messages())
            if (message.clientMsgNo == clientMsgNo)
                return std::optional(message.deliveryStatus);
        return std::optional<MessageDeliveryStatus>();
    };
    // The text was waiting behind the attachment and no request for it is under way, so it is
    // failed as soon as the page reopens. Left as "sending" it would wait for an answer that
    // cannot come.
    EXPECT_EQ(statusOf(text), MessageDeliveryStatus::failed);
    EXPECT_EQ(statusOf(attachment), MessageDeliveryStatus::sending);
    // The upload ends, but with its page gone the attachment is not sent: it fails too.
    EVENTUALLY_EQ(statusOf(attachment), std::optional(MessageDeliveryStatus::failed), 3000);
    // The send path would have answered with success, so the empty list shows that neither the
    // attachment nor the text was posted.
    EXPECT_TRUE(sentBodies().isEmpty());
}
