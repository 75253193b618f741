// The AI pane's flows against the fake conversation service: sending with local messages and the
// streamed reply, its failures, stopping, loads that answer out of order, older pages, and the
// conversation changes.
#include "ai_assistant_fixture.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "support/lost_answers.h"

using namespace kestrin;
using namespace kestrin::assistant;
using fakes::FakeAiBackend;
using fakes::FakeResponse;
using Json = nlohmann::ordered_json;

// Adds a view of the change ledger to the fixture. The tests about lost answers use it to see
// whether a change is still held back from being sent again.
class AiControllerTest : public kestrin::testing::AiAssistantFixture
{
protected:
    // Goes through the controller's own repository to reach the ledger its calls write to. An
    // empty text means the key is not held, so a test waits for emptiness to know that the change
    // may be sent again.
    QString heldText(const QString &key) const { return controller->repository()->apiClient().changes()->heldText(key); }
};

// Follows one exchange from typed text to the service's stored copies, then sends a second
// question to check that the conversation is reused and the local numbering goes on.
TEST_F(AiControllerTest, FirstSendCreatesAConversationAndStreamsTheReplyIntoItsPlaceholder)
{
    run(controller->refreshAiAssistant(true));
    ASSERT_TRUE(pane().conversations.isEmpty());
    controller->setInputText(QStringLiteral("  查预算  "));
    controller->sendAiChatText();  // completes once the reply's head is in
    fakes::HeldResponse *held = openedStream();
    EXPECT_EQ(conversationIds(), QList<qint64>{1001});
    EXPECT_EQ(pane().currentConversationId, 1001);
    // Messages not yet known to the service get negative ids counting down, which keeps them apart
    // from service ids: the question is -1, the reply's placeholder -2.
    EXPECT_EQ(messageIds(), (QList<qint64>{-1, -2}));
    EXPECT_EQ(pane().messages[0].content, "查预算");
    EXPECT_EQ(pane().messages[0].role, "USER");
    // The same value goes out as the request's traceId, which ties the streamed reply to its
    // placeholder.
    const QString exchange = pane().messages[1].clientMsgNo.value_or(QString());
    EXPECT_EQ(exchange, "app-ai-1700000000000000");
    EXPECT_TRUE(pane().sending);
    EXPECT_TRUE(controller->inputText().isEmpty());
    EXPECT_EQ(ai.streamRequests().value(0).json().value("traceId", ""), exchange.toStdString());
    // Both events travel in one chunk, so the reader has to split them. Their texts are appended
    // in order to the placeholder, 预算 and 正常 becoming 预算正常, and no further message is made.
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "预算"}}) + FakeAiBackend::event("delta", Json{{"delta", "正常"}}));
    EVENTUALLY_EQ(pane().messages[1].content.value_or(QString()), QStringLiteral("预算正常"), 3000);
    EXPECT_EQ(pane().messages.size(), 2);
    // The service keeps the exchange; the reload after the end brings its copies.
    ai.setMessages(1001, Json::parse(R"([{"id": 501, "conversationId": 1001, "role": "USER", "content": "查预算"},
                                        {"id": 502, "conversationId": 1001, "role": 1, "content": "预算正常。"}])"));
    // The stored copies have to be in place before the reply ends, because the end sets off the
    // reload that replaces -1 and -2 by 501 and 502. The copies also carry a role once as a name
    // and once as a number.
    held->writeChunk(FakeAiBackend::event("done", Json{{"messageId", 502}, {"replyText", "预算正常。"}}));
    held->end();
    EVENTUALLY_EQ(messageIds(), (QList<qint64>{501, 502}), 3000);
    EXPECT_FALSE(pane().sending);
    EXPECT_FALSE(controller->hasRunningReply());
    EXPECT_FALSE(pane().noticeText.has_value());

    controller->setInputText(QStringLiteral("再查合同"));
    controller->sendAiChatText();
    fakes::HeldResponse *second = openedStream(2);
    // The local numbering runs on over the controller's life, so the second exchange gets -3 and
    // -4 and cannot be mistaken for the first one's messages.
    EXPECT_EQ(messageIds(), (QList<qint64>{501, 502, -3, -4}));
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1);
    second->end();
    EVENTUALLY_TRUE(!pane().sending, 3000);
}

// Covers the time between the start of a send and its reply's end, when the conversation does not
// exist yet and a second send could create another one.
TEST_F(AiControllerTest, ASendBlocksFurtherSendsFromItsStart)
{
    // Keeps the create unanswered long enough for the calls below to arrive while it is out.
    ai.delayCall(QStringLiteral("create"), 300);
    controller->setInputText(QStringLiteral("第一问"));
    auto first = controller->sendAiChatText();
    // While the conversation is still being created: a chip, a typed question, a new conversation.
    run(controller->sendAiQuickPrompt(QStringLiteral("帮我看一下当前项目风险。")));
    // A refused quick prompt is not lost: its text goes into the composer, which the first send
    // has emptied.
    EXPECT_EQ(controller->inputText(), "帮我看一下当前项目风险。");
    run(controller->createAiConversation());
    openedStream()->end();
    // The task is finished only after its stream was opened and ended, since the send waits for
    // the reply's head.
    run(std::move(first));
    EVENTUALLY_TRUE(!pane().sending, 3000);
    // One create and one stream prove that neither the chip nor the call for a new conversation
    // reached the service.
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).size(), 1);
    EXPECT_EQ(ai.streamCount(), 1);
    // The chip's prompt stayed in the composer and goes with the next send.
    controller->sendAiChatText();
    openedStream(2)->end();
    EXPECT_EQ(ai.streamRequests()[1].json().value("message", ""), "帮我看一下当前项目风险。");
    EVENTUALLY_TRUE(!pane().sending, 3000);
}

// The question needs a conversation first. When the create is refused, everything the send did on
// the pane has to be taken back, and no stream may be opened.
TEST_F(AiControllerTest, AQuestionThatFindsNoConversationGoesBackToTheComposer)
{
    ai.answerNext(QStringLiteral("create"), FakeResponse::envelope(nullptr, 500, QStringLiteral("服务忙")));
    controller->setInputText(QStringLiteral(" 查待审批 "));
    run(controller->sendAiChatText());
    // The text returns exactly as typed, with its outer blanks, although a question that is sent
    // gets trimmed.
    EXPECT_EQ(controller->inputText(), " 查待审批 ");
    EXPECT_FALSE(pane().sending);
    EXPECT_TRUE(pane().messages.isEmpty());
    EXPECT_EQ(ai.streamCount(), 0);
    EXPECT_TRUE(snacks.takeShown("暂时无法创建 AI 会话")) << snacks.shownList().toStdString();
}

// Runs each failure on the same conversation and checks the same result: the error text stands in
// the placeholder as content and as errorText, and in the banner, and the pane can send again.
// Failures before and after the head take different ways, so the table has both.
TEST_F(AiControllerTest, ReplyFailuresShowTheirTextInTheBannerAndThePlaceholder)
{
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    struct Case {
        const char *name;
        std::function<void(fakes::HeldResponse &)> answer;
        bool headFirst;
        QString text;
        // Short only where the head never comes; it holds the connection too, so it leaves a busy
        // machine the time to connect and send.
        int headLimitMs = kestrin::testing::kWaitCeilingMs;
    };
    // The status and body decide the text before the head: an empty 503 and a 502 whose body
    // cannot be decoded give different ones. After the head, a cut and a reset are told alike, as
    // a broken connection.
    const Case cases[] = {
        {"503 empty", [](fakes::HeldResponse &held) { held.writeWhole(503, ""); }, false, QStringLiteral("AI 对话请求失败")},
        {"stall before the head", [](fakes::HeldResponse &) {}, false, QStringLiteral("AI服务响应超时，请稍后重试"), 3000},
        {"cut after the head", [](fakes::HeldResponse &held) { held.cut(); }, true, QStringLiteral("AI连接已中断，请检查网络后重试")},
        {"reset after the head", [](fakes::HeldResponse &held) { held.reset(); }, true, QStringLiteral("AI连接已中断，请检查网络后重试")},
        {"error body not UTF-8", [](fakes::HeldResponse &held) { held.writeWhole(502, QByteArray("\xff", 1)); }, false,
         QStringLiteral("发起 AI 会话失败，请稍后重试")},
    };
    int streams = 0;
    for (const Case &c : cases) {
        ai.setMessages(7, Json::array());  // the quiet reload after the end shows what the service kept
        // Only the head limit varies. The other limit stays at the ceiling, so it cannot end a
        // reply before the case's own failure does.
        controller->setStreamLimits({c.headLimitMs, kestrin::testing::kWaitCeilingMs});
        controller->setInputText(QStringLiteral("问题"));
        // Loads the empty list before asking, which clears what the previous case left. The checks
        // below rely on it: index 0 is this case's question and index 1 its placeholder.
        run(controller->loadAiMessages(7));
        // The task is kept instead of run here: it completes with the head or a failure, and
        // neither comes before the test answers the held stream.
        auto sending = controller->sendAiChatText();
        ++streams;
        // Both conditions are needed before the stream can be written to. The count tells that
        // this case's request came, not the previous one's.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == streams && ai.stream()->isAttached(); }, 3000)) << c.name;
        // Here the failure must hit a reply that is already running and shows some text. The
        // partial 半 is waited for, so the check below proves that the error text replaces it.
        if (c.headFirst) {
            ai.stream()->writeHead();
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return controller->hasRunningReply(); }, 3000)) << c.name;
            ai.stream()->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "半"}}));
            EVENTUALLY_EQ(pane().messages.value(1).content.value_or(QString()), QStringLiteral("半"), 3000);
            ai.delayCall(QStringLiteral("list"), 400);  // keep the failed placeholder in sight for a moment
        }
        c.answer(*ai.stream());
        run(std::move(sending));  // after the head (or the failure before it)
        EVENTUALLY_EQ(pane().messages.value(1).errorText.value_or(QString()), c.text, 3000);
        EXPECT_EQ(pane().messages[0].content, "问题") << c.name;
        EXPECT_EQ(pane().messages[1].content, c.text) << c.name;
        EXPECT_FALSE(pane().sending) << c.name;
        // Lifts the delay again, so that the next case's reload is not slowed.
        ai.delayCall(QStringLiteral("list"), 0);
        if (c.headFirst)  // the quiet reload brings the service's copies
            EVENTUALLY_TRUE(pane().messages.isEmpty(), 3000);
        // The banner tells why the reply stopped, also after the reload.
        EVENTUALLY_EQ(pane().noticeText.value_or(QString()), c.text, 3000);
        // A failed reply must also be released, or the controller would still count it as running
        // when the next case sends.
        EXPECT_FALSE(controller->hasRunningReply()) << c.name;
    }
}

// The service holds the stream open and never ends it, so the pane's recovery and the closed
// connection can come only from the stop.
TEST_F(AiControllerTest, StoppingAStalledReplyLeavesNoNoticeReloadsAndClosesTheConnection)
{
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    controller->setInputText(QStringLiteral("问题"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "进行中"}}));
    EVENTUALLY_EQ(pane().messages.value(1).content.value_or(QString()), QStringLiteral("进行中"), 3000);
    // Opening the pane has already loaded messages, so the reload is recognised by a rise over
    // this count.
    const int loadsBefore = int(ai.requestsOf(QStringLiteral("messages")).size());
    controller->stopAiReply();
    // Checked without waiting: the stop frees the composer at once and does not depend on an
    // answer from the service.
    EXPECT_FALSE(pane().sending);
    EVENTUALLY_TRUE(held->clientClosed(), 3000);
    EVENTUALLY_TRUE(ai.requestsOf(QStringLiteral("messages")).size() > loadsBefore, 3000);
    EVENTUALLY_TRUE(pane().messages.isEmpty(), 3000);  // the service kept nothing of the exchange
    EXPECT_FALSE(pane().noticeText.has_value());
}

// Two flows overlap: the quiet reload after the first reply is still waiting for its list when the
// second question is sent and fails. The late list may update the conversations, but the reload
// must not go on to load messages, which would wipe the second question and its error.
TEST_F(AiControllerTest, AQuestionSentDuringTheReloadAfterAReplyKeepsItsOwnOutcome)
{
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    // Has to outlast the whole second exchange. With a quick list the reload would be over before
    // the second question and nothing would overlap.
    ai.delayCall(QStringLiteral("list"), 800);
    controller->setInputText(QStringLiteral("第一问"));
    controller->sendAiChatText();
    openedStream()->end();
    EVENTUALLY_TRUE(!pane().sending, 3000);  // the quiet reload now waits for the list
    ai.addConversation(8, QStringLiteral("别处新建"));  // shows when that reload's list answers
    controller->setInputText(QStringLiteral("第二问"));
    controller->sendAiChatText();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == 2 && ai.stream()->isAttached(); }, 3000));
    ai.stream()->writeWhole(503, "");
    EVENTUALLY_EQ(pane().noticeText.value_or(QString()), QStringLiteral("AI 对话请求失败"), 3000);
    // Conversation 8 was added after the reload began, so seeing it proves that the late list was
    // taken in and the checks below look at the state after it.
    EVENTUALLY_TRUE(conversationIds().contains(8), 3000);
    kestrin::testing::waitToRuleOut(300);  // a message load of that reload would have answered by now
    // The second exchange is addressed from the end of the list, because messages of the first one
    // may still stand before it.
    ASSERT_GE(pane().messages.size(), 2);
    EXPECT_EQ(pane().messages[pane().messages.size() - 2].content, "第二问");
    EXPECT_EQ(pane().messages.last().errorText, "AI 对话请求失败");
    EXPECT_EQ(pane().noticeText, "AI 对话请求失败");
    // A conversation that appears in the list is not opened by itself.
    EXPECT_EQ(pane().currentConversationId, 7);
}

// Checks where an event of type message_done or message_error lands when its keys do not fit the
// local messages, and that a session id in the event moves the pane along.
TEST_F(AiControllerTest, StreamEventsFollowTheirConversationAndKeys)
{
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    controller->setInputText(QStringLiteral("问题"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    // Longer than the waits below, so the list held here cannot replace the messages under test.
    ai.delayCall(QStringLiteral("list"), 5000);  // no reload interferes
    // The event names session 77 while 7 is shown, so the pane moves on to 77. The blank line at
    // the end closes the event in the stream's format; without it the event would stay incomplete.
    held->writeChunk("event: frame\ndata: {\"type\": \"message_done\", \"sessionId\": 77, \"clientMessageId\": \"other\", "
                     "\"message\": {\"messageId\": 900, \"summaryText\": \"另一个\", \"serverState\": {\"sessionId\": 77}}}\n\n");
    EVENTUALLY_EQ(pane().currentConversationId, std::optional<qint64>(77), 3000);
    // No message by id 900 or exchange "other": it replaces the last local reply.
    EXPECT_EQ(messageIds(), (QList<qint64>{-1, 900}));
    // An error without a key, and then one with an unknown key, must not be pinned on message 900,
    // which belongs to a finished reply.
    held->writeChunk("event: frame\ndata: {\"type\": \"message_error\"}\n\n");
    EVENTUALLY_EQ(pane().messages.value(1).content.value_or(QString()), QStringLiteral("另一个"), 3000);
    held->writeChunk("event: frame\ndata: {\"type\": \"message_error\", \"clientMessageId\": \"x\"}\n\n");
    // Placeholder -2 has already given way to 900, so message 901 finds nothing to replace and is
    // added at the end.
    held->writeChunk("event: frame\ndata: {\"type\": \"message_done\", \"message\": {\"messageId\": 901, \"role\": \"assistant\", "
                     "\"summaryText\": \"追加\"}}\n\n");
    EVENTUALLY_EQ(messageIds(), (QList<qint64>{-1, 900, 901}), 3000);
    // The held stream was not ended by the service, so the reply is stopped before the test
    // leaves.
    controller->stopAiReply();
}

// Opens conversation 1 and then 2, with the first load answering last. The late answer must be
// dropped, or the pane would show the messages of 1 under conversation 2.
TEST_F(AiControllerTest, MessageLoadsAnsweringInReverseOrderKeepTheLatest)
{
    ai.addConversation(1, QStringLiteral("一"));
    ai.addConversation(2, QStringLiteral("二"));
    // The two conversations get separate id ranges, from 10 and from 20, so the ids alone tell
    // whose messages are shown.
    ai.setMessages(1, FakeAiBackend::numberedMessages(1, 3, 10));
    ai.setMessages(2, FakeAiBackend::numberedMessages(2, 2, 20));
    ai.delayCall(QStringLiteral("messages"), 400, 1);
    auto first = controller->openAiConversation(1);
    auto second = controller->openAiConversation(2);
    run(std::move(second));
    EXPECT_EQ(pane().currentConversationId, 2);
    // The first load is still out here. The loading flag follows the latest load only, so it is
    // already down, and the late answer must not change it either.
    EXPECT_FALSE(pane().loadingMessages);
    run(std::move(first));
    EXPECT_EQ(pane().currentConversationId, 2);
    EXPECT_EQ(messageIds(), (QList<qint64>{20, 21}));
    EXPECT_FALSE(pane().loadingMessages);
}

// The same race as for messages, on the conversation list: the older load brings only conversation
// 1 and answers after the newer one, which brought 1 and 2.
TEST_F(AiControllerTest, AnOlderListAnsweringLastDoesNotUndoANewerOne)
{
    ai.addConversation(1, QStringLiteral("一"));
    // The answer is fixed now, before conversation 2 exists, and held for 400 ms. This makes it
    // stale by the time it arrives.
    ai.answerNext(QStringLiteral("list"), [] {
        FakeResponse old = FakeResponse::envelope(Json::parse(R"([{"id": 1, "title": "一"}])"));
        old.delayMs = 400;
        return old;
    }());
    // The wait below counts from here, so that a list call made earlier by the set-up is not taken
    // for the older load's.
    const qsizetype listsBefore = ai.requestsOf(QStringLiteral("list")).size();
    auto older = controller->loadAiConversations(false, false);
    // The older load takes the slow answer: it is out before the newer one.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.requestsOf(QStringLiteral("list")).size() == listsBefore + 1; }));
    ai.addConversation(2, QStringLiteral("二"));
    run(controller->loadAiConversations(true, false));
    EXPECT_EQ(conversationIds(), (QList<qint64>{1, 2}));
    EXPECT_FALSE(pane().loadingConversations);
    run(std::move(older));
    EXPECT_EQ(conversationIds(), (QList<qint64>{1, 2}));
}

// Pages are counted from the newest message, so messages that arrive between two loads shift the
// next page. The page then overlaps what is shown, and its duplicates must be left out.
TEST_F(AiControllerTest, AnOverlappingOlderPageAddsOnlyNewMessages)
{
    ai.addConversation(3, QStringLiteral("长会话"));
    ai.setMessages(3, FakeAiBackend::numberedMessages(3, 45));
    run(controller->refreshAiAssistant(true));
    // Of 45 messages the first page holds the newest 20, which are 26 to 45.
    EXPECT_EQ(messageIds().first(), 26);
    EXPECT_TRUE(pane().hasOlderMessages);
    ai.setMessages(3, FakeAiBackend::numberedMessages(3, 50));  // five more arrived meanwhile
    run(controller->loadOlderAiMessages());
    // With 50 messages the second page is 11 to 30. Of these, 26 to 30 are already shown, so 11 to
    // 25 go in front. The new 46 to 50 are on neither page and stay out until a reload.
    QList<qint64> expected;
    for (qint64 id = 11; id <= 45; ++id)
        expected.append(id);
    EXPECT_EQ(messageIds(), expected);
    EXPECT_EQ(pane().loadedMessagePage, 2);
    EXPECT_TRUE(pane().hasOlderMessages);
    // Two failures are queued, so the load fails even if it asks a second time.
    ai.answerNext(QStringLiteral("messages"), FakeResponse::text("boom", 500));
    ai.answerNext(QStringLiteral("messages"), FakeResponse::text("boom", 500));
    run(controller->loadOlderAiMessages());
    EXPECT_EQ(pane().noticeText.value_or(QString()).isEmpty(), false);
    // A failed older page only sets the notice. What was loaded stays, and the loading flag goes
    // down so the page can be asked for again.
    EXPECT_EQ(messageIds(), expected);
    EXPECT_FALSE(pane().loadingOlderMessages);
}

// Deletes the three conversations in an order that meets each situation once: one that is not
// shown, the shown one with another left to move to, and the last one.
TEST_F(AiControllerTest, DeletingCurrentOtherAndLastConversations)
{
    for (qint64 id : {1, 2, 3})
        ai.addConversation(id, QStringLiteral("会话") + QString::number(id));
    // One message each, with ids 100, 200 and 300, so the id shows which conversation's messages
    // are on the pane.
    for (qint64 id : {1, 2, 3})
        ai.setMessages(id, FakeAiBackend::numberedMessages(id, 1, id * 100));
    run(controller->refreshAiAssistant(true));
    ASSERT_EQ(pane().currentConversationId, 1);

    run(controller->deleteAiConversation(pane().conversations[1]));  // another one
    EXPECT_EQ(conversationIds(), (QList<qint64>{1, 3}));
    EXPECT_EQ(pane().currentConversationId, 1);
    EXPECT_EQ(messageIds(), QList<qint64>{100});

    // The delay opens a gap between the switch to conversation 3 and its messages, in which the
    // checks below look at the pane.
    ai.delayCall(QStringLiteral("messages"), 300);
    auto deleting = controller->deleteAiConversation(pane().conversations[0]);  // the current one
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return pane().currentConversationId == 3; }, 3000));
    EXPECT_TRUE(pane().messages.isEmpty());  // at once, before the next conversation's messages
    // The load for the next conversation is already under way but runs without raising the loading
    // flag.
    EXPECT_FALSE(pane().loadingMessages);
    run(std::move(deleting));
    EXPECT_EQ(messageIds(), QList<qint64>{300});
    ai.delayCall(QStringLiteral("messages"), 0);

    // Nothing is left to move to, so the current id must become unset instead of keeping the
    // deleted conversation's.
    run(controller->deleteAiConversation(pane().conversations[0]));  // the last one
    EXPECT_TRUE(pane().conversations.isEmpty());
    EXPECT_FALSE(pane().currentConversationId.has_value());
    EXPECT_TRUE(pane().messages.isEmpty());
}

// The answer is trimmed before it is compared and sent. A title that then equals the old one or is
// empty changes nothing, so no request goes out.
TEST_F(AiControllerTest, RenameSendsNothingForTheSameOrABlankTitle)
{
    ai.addConversation(5, QStringLiteral("旧名"));
    run(controller->refreshAiAssistant(true));
    // A copy, so the calls below compare with 旧名 whatever happens to the list meanwhile.
    const AiConversation conversation = pane().conversations[0];
    // The null text counts as blank too, and must not clear the title.
    for (const QString &answer : {QStringLiteral("旧名"), QStringLiteral(" 旧名 "), QStringLiteral("   "), QString()})
        run(controller->renameAiConversation(conversation, answer));
    EXPECT_TRUE(ai.requestsOf(QStringLiteral("rename")).isEmpty());
    run(controller->renameAiConversation(conversation, QStringLiteral("  新名字 ")));
    ASSERT_EQ(ai.requestsOf(QStringLiteral("rename")).size(), 1);
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename"))[0].body, QByteArray(R"({"title":"新名字"})"));
    EXPECT_EQ(pane().conversations[0].title, "新名字");
    // The repository itself refuses a blank title as well, for callers that do not come through
    // the controller. It throws before sending, which the unchanged count shows.
    EXPECT_THROW(fakes::finishTask(AiRepository(centre->repository()).renameAiConversation(5, QStringLiteral(" "))),
                 backend::ApiException);
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename")).size(), 1);
}

// Pins what goes over the wire, by calling the repository directly so that no controller logic
// adds or drops a request.
TEST_F(AiControllerTest, TheFiveCallsUseTheirPathsQueriesAndBodies)
{
    ai.addConversation(5, QStringLiteral("一"));
    // Built on the centre's repository, so its calls reach the same fake service that records
    // them.
    const AiRepository repository(centre->repository());
    run(repository.fetchAiConversations());
    run(repository.postAiConversation());
    run(repository.renameAiConversation(5, QStringLiteral("名")));
    run(repository.fetchAiMessages(5, 2));
    run(repository.deleteAiConversation(5));
    const auto list = ai.requestsOf(QStringLiteral("list")).value(0);
    EXPECT_EQ(list.rawTarget, "/harbor/ai/conversations/page?pageNumber=0&pageSize=100&sceneCode=OA_TOP_ASSISTANT");
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).value(0).body, QByteArray(R"({"sceneCode":"OA_TOP_ASSISTANT"})"));
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename")).value(0).rawTarget, "/harbor/ai/conversations/5");
    // Page 2 was asked for, yet the target carries no page: the request is for the conversation's
    // messages as a whole.
    EXPECT_EQ(ai.requestsOf(QStringLiteral("messages")).value(0).rawTarget, "/harbor/ai/conversations/5/messages");
    EXPECT_EQ(ai.requestsOf(QStringLiteral("delete")).value(0).rawTarget, "/harbor/ai/conversations/5");
    // The envelope reports success, but an id of 0 cannot name a conversation. Such an answer has
    // to count as a failed create, or later calls would use 0 in their paths.
    ai.answerNext(QStringLiteral("create"), FakeResponse::envelope(Json{{"id", 0}}));
    try {
        run(repository.postAiConversation());
        // Reached only when nothing was thrown; without it the test would pass without checking
        // the message.
        FAIL() << "an invalid conversation";
    } catch (const backend::ApiException &error) {
        EXPECT_EQ(error.message(), "AI 会话创建失败");
    }
}

// Both set-ups leave the assistant without data, but only a missing repository is an error to
// show. In a personal space the refresh does nothing and stays silent.
TEST_F(AiControllerTest, RefreshWithoutRepositoryOrInAPersonalSpace)
{
    makeCentre(message_centre::CentreSession{});
    run(controller->refreshAiAssistant(true));
    EXPECT_EQ(pane().errorText, kAiUnavailableText);

    makeCentre(kestrin::testing::aiTestSession(server, QStringLiteral("PERSONAL")));
    run(controller->refreshAiAssistant(true));
    EXPECT_FALSE(pane().errorText.has_value());
    EXPECT_FALSE(pane().conversationsLoaded);
    // The fake has counted since the start of the test, so this covers both set-ups.
    EXPECT_TRUE(ai.requestsOf(QStringLiteral("list")).isEmpty());
}

// A running reply belongs to the session that asked. The test ends that session in two ways, by a
// switch to another space and by destroying the centre, and each time the service must see its
// connection close.
TEST_F(AiControllerTest, ANewSessionAndTheStatesEndCancelTheRunningReply)
{
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    controller->setInputText(QStringLiteral("问题"));
    controller->sendAiChatText();
    fakes::HeldResponse *first = openedStream();
    // A draft is typed during the reply to check that unsent text does not move into the other
    // space either.
    controller->setInputText(QStringLiteral("草稿"));
    centre->setSession(kestrin::testing::aiTestSession(server, QStringLiteral("standard")));  // another space
    // Checked straight after the switch, without waiting: the reply and the pane are cleared
    // within setSession itself, so nothing of the old space is left to be seen or added to.
    EXPECT_FALSE(controller->hasRunningReply());
    EXPECT_FALSE(pane().sending);
    EXPECT_TRUE(pane().messages.isEmpty());
    EXPECT_TRUE(controller->inputText().isEmpty());
    EVENTUALLY_TRUE(first->clientClosed(), 3000);
    EVENTUALLY_TRUE(pane().conversationsLoaded, 3000);  // the AI-only page was on the AI tab: reloaded

    controller->setInputText(QStringLiteral("问题"));
    controller->sendAiChatText();
    fakes::HeldResponse *second = openedStream(2);
    // From here on only the service's side is looked at, since the state that held the reply is
    // gone.
    centre.reset();
    EVENTUALLY_TRUE(second->clientClosed(), 3000);
}

// The first visit to the tab loads the list, and coming back finds it loaded and asks for nothing.
TEST_F(AiControllerTest, SelectingTheAiTabLoadsTheListOnce)
{
    makeCentre(kestrin::testing::aiTestSession(server), false);
    ai.addConversation(4, QStringLiteral("一"));
    centre->selectMessageCentreTab(3, false);
    EVENTUALLY_TRUE(pane().conversationsLoaded, 3000);
    centre->selectMessageCentreTab(0, false);
    centre->selectMessageCentreTab(3, false);
    // A second list request would come a little after the tab change, so it gets time to show
    // before the count is read.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(ai.requestsOf(QStringLiteral("list")).size(), 1);
}

// The reply belongs to conversation 7, but the pane moves to 6 while it streams. Later text must
// not land among the messages of 6, and the end of the reply must not bring 7 back into view.
TEST_F(AiControllerTest, AStreamingReplyStaysInItsConversationWhenAnotherIsOpened)
{
    ai.addConversation(7, QStringLiteral("预算"));
    ai.addConversation(6, QStringLiteral("合同"));
    ai.setMessages(6, FakeAiBackend::numberedMessages(6, 2, 60));
    run(controller->refreshAiAssistant(true));
    ASSERT_EQ(pane().currentConversationId, 7);
    controller->setInputText(QStringLiteral("问题"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "第一段"}}));
    EVENTUALLY_EQ(pane().messages.value(1).content.value_or(QString()), QStringLiteral("第一段"), 3000);
    run(controller->openAiConversation(6));
    ASSERT_EQ(messageIds(), (QList<qint64>{60, 61}));
    // Taken after conversation 6 has loaded, so exactly one more load is the reload after the
    // reply.
    const int loadsOfSix = int(ai.requestsOf(QStringLiteral("messages")).size());
    // Arrives while 6 is shown. The final check on ids 60 and 61 would fail if this text made a
    // message there.
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "第一段第二段"}}));
    held->end();
    EVENTUALLY_TRUE(!pane().sending, 3000);
    // The reload after the reply is of the conversation shown.
    EVENTUALLY_EQ(ai.requestsOf(QStringLiteral("messages")).size(), loadsOfSix + 1, 3000);
    EXPECT_EQ(ai.requestsOf(QStringLiteral("messages")).last().rawTarget, "/harbor/ai/conversations/6/messages");
    EXPECT_EQ(pane().currentConversationId, 6);
    EXPECT_EQ(messageIds(), (QList<qint64>{60, 61}));
}

// A reply that fails while another conversation is shown does not put its error on that one's banner:
// the error is the asking conversation's, which is not shown.
TEST_F(AiControllerTest, AReplyFailingWhileAnotherConversationIsShownLeavesThatOnesBannerAlone)
{
    ai.addConversation(7, QStringLiteral("预算"));
    ai.addConversation(6, QStringLiteral("合同"));
    ai.setMessages(6, FakeAiBackend::numberedMessages(6, 2, 60));
    run(controller->refreshAiAssistant(true));
    struct Case {
        const char *name;
        bool headFirst;
        std::function<void(fakes::HeldResponse &)> answer;
    };
    // Before the head, the failure comes out of the send itself; after it, out of the running
    // reply. Both ways could write to the banner, so both are tried.
    const Case cases[] = {
        {"fails to open", false, [](fakes::HeldResponse &held) { held.writeWhole(503, ""); }},
        {"cut after the head", true, [](fakes::HeldResponse &held) { held.cut(); }},
    };
    int streams = 0;
    for (const Case &c : cases) {
        // Goes back to 7 for each case, since the previous one ended with 6 shown and the question
        // has to be asked from 7.
        run(controller->openAiConversation(7));
        ASSERT_EQ(pane().currentConversationId, 7) << c.name;
        controller->setInputText(QStringLiteral("问题"));
        auto sending = controller->sendAiChatText();
        ++streams;
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == streams && ai.stream()->isAttached(); }, 3000)) << c.name;
        if (c.headFirst) {
            ai.stream()->writeHead();
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return controller->hasRunningReply(); }, 3000)) << c.name;
        }
        // The switch must be complete before the failure is released. Otherwise the error would
        // meet its own conversation and rightly show there.
        run(controller->openAiConversation(6));
        ASSERT_EQ(messageIds(), (QList<qint64>{60, 61})) << c.name;
        const int loads = int(ai.requestsOf(QStringLiteral("messages")).size());
        c.answer(*ai.stream());
        // Runs only after the answer: in the first case no head ever comes, so the send would have
        // nothing to complete it earlier.
        run(std::move(sending));
        EVENTUALLY_TRUE(!pane().sending, 3000);
        if (c.headFirst)  // the reload after the reply, of the conversation shown
            EVENTUALLY_EQ(ai.requestsOf(QStringLiteral("messages")).size(), loads + 1, 3000);
        // Gives a wrongly placed notice time to appear, since its absence cannot be waited for.
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(pane().currentConversationId, 6) << c.name;
        EXPECT_EQ(pane().noticeText.value_or(QString()), QString()) << c.name;
        EXPECT_EQ(messageIds(), (QList<qint64>{60, 61})) << c.name;
    }
}

// The create was started in one space and answers when another is shown. Its conversation must not
// enter the new space's list, and a question waiting for it must not be asked. Both ways to start
// a create are tried.
TEST_F(AiControllerTest, ACreateAnsweredAfterASpaceSwitchChangesNothingInTheNewSpace)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<>()> start;
    };
    const Case cases[] = {
        {"新建", [this] { return controller->createAiConversation(); }},
        {"a first question",
         [this] {
             controller->setInputText(QStringLiteral("问题"));
             return controller->sendAiChatText();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeCentre(kestrin::testing::aiTestSession(server));
        // An empty list leaves no current conversation, so the question in the second case has to
        // create one first.
        ai.answerNext(QStringLiteral("list"), FakeResponse::envelope(Json::array()));
        run(controller->refreshAiAssistant(true));
        ai.delayCall(QStringLiteral("create"), 800);
        // The requests add up over the cases, so each compares with its own start.
        const int creates = int(ai.requestsOf(QStringLiteral("create")).size());
        auto creating = c.start();
        // The create has to be out before the space changes; otherwise it would not be an answer
        // from the old space that arrives late.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.requestsOf(QStringLiteral("create")).size() > creates; }, 3000));
        // Queued only now, after the first refresh has used its own answer, so that it goes to the
        // list load set off by the switch.
        ai.answerNext(QStringLiteral("list"), FakeResponse::envelope(Json::parse(R"([{"id": 50, "title": "新空间"}])")));
        centre->setSession(kestrin::testing::aiTestSession(server, QStringLiteral("standard")));
        EVENTUALLY_TRUE(pane().conversationsLoaded, 3000);  // the new space's list answers first
        run(std::move(creating));
        EXPECT_EQ(conversationIds(), QList<qint64>{50});
        EXPECT_EQ(pane().currentConversationId, 50);
        // The question is dropped with its space and is not streamed to conversation 50.
        EXPECT_EQ(ai.streamCount(), 0);
        ai.delayCall(QStringLiteral("create"), 0);
    }
}

// Stopping during the create gives the question back but leaves the request running. Its answer
// comes when another conversation is already shown, and may add the new one to the list but not
// open it.
TEST_F(AiControllerTest, AStoppedCreateLeavesTheShownConversationAndItsMessages)
{
    // Done before conversation 7 is added, so the pane has no conversation and the send has to
    // create one.
    run(controller->refreshAiAssistant(true));
    ai.addConversation(7, QStringLiteral("预算"));
    ai.setMessages(7, FakeAiBackend::numberedMessages(7, 2, 70));
    ai.delayCall(QStringLiteral("create"), 800);
    controller->setInputText(QStringLiteral("问题"));
    auto sending = controller->sendAiChatText();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.requestsOf(QStringLiteral("create")).size() == 1; }, 3000));
    controller->stopAiReply();
    // Given back at the stop, without waiting for the create to answer.
    EXPECT_EQ(controller->inputText(), "问题");
    // The empty view's pull to refresh shows conversation 7 while the create still runs.
    ai.answerNext(QStringLiteral("list"), FakeResponse::envelope(Json::parse(R"([{"id": 7, "title": "预算"}])")));
    run(controller->refreshAiAssistant(true));
    ASSERT_EQ(pane().currentConversationId, 7);
    run(std::move(sending));  // the create has answered
    EXPECT_EQ(pane().currentConversationId, 7);
    EXPECT_EQ(messageIds(), (QList<qint64>{70, 71}));
    EXPECT_TRUE(conversationIds().contains(1001));  // made on the service, listed, not shown
    // The late answer neither takes the question out of the composer nor sends it.
    EXPECT_EQ(controller->inputText(), "问题");
    // The next question goes to the conversation shown.
    controller->sendAiChatText();
    openedStream()->end();
    EXPECT_EQ(ai.streamRequests().value(0).rawTarget, "/harbor/ai/conversations/7/messages/stream");
    EVENTUALLY_TRUE(!pane().sending, 3000);
}

// When both the reply and the reload after it fail, the reload's error must not push out the
// reason the reply stopped.
TEST_F(AiControllerTest, AFailingReloadAfterAFailedReplyKeepsTheReplysOwnError)
{
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    controller->setInputText(QStringLiteral("问题"));
    controller->sendAiChatText();
    fakes::HeldResponse *held = openedStream();
    // The service is down: the reload's list and messages both fail.
    for (const QString &call : {QStringLiteral("list"), QStringLiteral("messages")}) {
        // Each failing answer starts its message with the name of its call, so the banner shows
        // which error it holds. The HTTP status is set besides the envelope's code.
        FakeResponse failing = FakeResponse::envelope(nullptr, 500, call + QStringLiteral("服务忙"));
        failing.status = 500;
        ai.answerNext(call, failing);
    }
    const int loads = int(ai.requestsOf(QStringLiteral("messages")).size());
    // The failing answers are queued before this, because the cut sets off the reload that uses
    // them.
    held->cut();
    EVENTUALLY_EQ(ai.requestsOf(QStringLiteral("messages")).size(), loads + 1, 3000);
    // Once the reload's error is in the banner, the check for the reply's text below proves that
    // both stand there together.
    EVENTUALLY_TRUE(pane().noticeText.value_or(QString()).contains(QStringLiteral("messages服务忙")), 3000);
    EXPECT_TRUE(pane().noticeText.value_or(QString()).contains(kAiConnectionBrokenText)) << pane().noticeText.value_or(QString()).toStdString();
    EXPECT_FALSE(pane().sending);
}

// When a reply is stopped before its head, it is not known whether the service took the question.
// The reload tells: a question that was kept stays out of the composer, and one that was not comes
// back, unless something newer has been typed.
TEST_F(AiControllerTest, StopBeforeTheHeadReturnsAQuestionTheServiceDidNotKeep)
{
    struct Case {
        const char *name;
        Json kept;
        QString typedMeanwhile;
        QString composer;
    };
    const Case cases[] = {
        {"nothing kept", Json::array(), QString(), QStringLiteral("问题")},
        {"the question kept", Json::parse(R"([{"id": 5, "conversationId": 7, "role": "USER", "content": "问题"}])"), QString(),
         QString()},
        {"a newer text typed", Json::array(), QStringLiteral("另一个"), QStringLiteral("另一个")},
    };
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    int streams = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Decides what the reload after the stop will find, so it is set before the question is
        // sent.
        ai.setMessages(7, c.kept);
        controller->setInputText(QStringLiteral("问题"));
        controller->sendAiChatText();
        ++streams;
        // Waits for the request without writing a head, since the stop has to come before it.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == streams && ai.stream()->isAttached(); }, 3000));
        const int loads = int(ai.requestsOf(QStringLiteral("messages")).size());
        controller->stopAiReply();
        if (!c.typedMeanwhile.isEmpty())
            controller->setInputText(c.typedMeanwhile);
        // The reload shows what the service kept; the local messages are gone with it.
        EVENTUALLY_TRUE(ai.requestsOf(QStringLiteral("messages")).size() > loads && !messageIds().contains(-1 - 2 * (streams - 1)), 3000);
        // Read only after the reload has replaced the local messages. Each round uses two local
        // ids, so the question to wait for is -1, then -3, then -5.
        EXPECT_EQ(controller->inputText(), c.composer);
        // Empties the composer, so that a text given back in one case cannot count as newer text
        // in the next.
        controller->setInputText(QString());
    }
}

// The first question was already given back when its create was stopped. It must not be remembered
// after that, or stopping a later send would put 第一问 back into a composer the user has emptied.
TEST_F(AiControllerTest, AQuestionStoppedBeforeItWasAskedIsNotGivenBackByALaterSend)
{
    ai.delayCall(QStringLiteral("create"), 300);
    controller->setInputText(QStringLiteral("第一问"));
    auto sending = controller->sendAiChatText();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.requestsOf(QStringLiteral("create")).size() == 1; }, 3000));
    controller->stopAiReply();
    EXPECT_EQ(controller->inputText(), "第一问");
    // Lets the stopped send finish first, so that only the card's question is under way below.
    run(std::move(sending));
    controller->setInputText(QString());  // the user let it go
    // A card's question, stopped before its reply's head: it was never typed, nothing comes back.
    AiSendRequest request;
    // Sent through sendAiMessage with a request of its own and not from the composer, so there is
    // no typed text to return.
    request.inputType = QStringLiteral("UI_ACTION");
    request.message = QStringLiteral("卡片提问");
    controller->sendAiMessage(QStringLiteral("卡片提问"), request);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == 1 && ai.stream()->isAttached(); }, 3000));
    const int loads = int(ai.requestsOf(QStringLiteral("messages")).size());
    controller->stopAiReply();
    // The card's question has id -1, which shows that the question stopped during its create had
    // taken no local id.
    EVENTUALLY_TRUE(ai.requestsOf(QStringLiteral("messages")).size() > loads && !messageIds().contains(-1), 3000);
    EXPECT_TRUE(controller->inputText().isEmpty());
}

// The first question's create answers while a list load started before it (the empty view's pull to
// refresh or 重试) is still out: that load answers later without the new conversation, and must not
// take it, the question or its streaming reply out of view.
TEST_F(AiControllerTest, AListLoadStartedBeforeTheFirstCreateNeverTakesItsConversationAway)
{
    // Starts with an empty pane, so that the first question needs a create.
    run(controller->refreshAiAssistant(true));
    // Together with the list's 700 ms this fixes the order: the create goes out first, the list
    // load starts while it runs, the create answers and the list comes last.
    ai.delayCall(QStringLiteral("create"), 200);
    controller->setInputText(QStringLiteral("第一问"));
    auto sending = controller->sendAiChatText();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.requestsOf(QStringLiteral("create")).size() == 1; }, 3000));
    // Set only once the create is out. The empty answer queued next is what the service would have
    // listed before the conversation existed.
    ai.delayCall(QStringLiteral("list"), 700);
    ai.answerNext(QStringLiteral("list"), FakeResponse::envelope(Json::array()));
    auto refreshing = controller->refreshAiAssistant(true);
    fakes::HeldResponse *held = openedStream();
    run(std::move(refreshing));
    // The stale list does not name 1001, yet it stays listed and shown with both local messages,
    // as it was created after that load began.
    EXPECT_EQ(pane().currentConversationId, 1001);
    EXPECT_TRUE(conversationIds().contains(1001));
    ASSERT_EQ(messageIds(), (QList<qint64>{-1, -2}));
    // Shows that the reply still finds its placeholder after the stale list was taken in.
    held->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "好的"}}));
    EVENTUALLY_EQ(pane().messages.value(1).content.value_or(QString()), QStringLiteral("好的"), 3000);
    // Lifted before the reply ends, so that the reload after it is not held up.
    ai.delayCall(QStringLiteral("list"), 0);
    held->end();
    run(std::move(sending));
    EVENTUALLY_TRUE(!pane().sending, 3000);
}

// A create or a delete whose answer was lost may have happened: it is told as unknown, never as a
// failure; the list reloads; the same change is not sent again until a list read after it shows it.
TEST_F(AiControllerTest, ALostCreateOrDeleteIsToldAsUnknownAndHeldUntilTheListIsRead)
{
    // Goes through a lost delete whose reload fails, then a lost create whose reload succeeds, to
    // show that only a list that was really read lifts the hold.
    ai.addConversation(7, QStringLiteral("预算"));
    run(controller->refreshAiAssistant(true));
    FakeResponse dropped;
    // The connection closes without an answer, so the client cannot know whether the service
    // carried out the change.
    dropped.closeWithoutResponse = true;

    ai.answerNext(QStringLiteral("delete"), dropped);
    // Makes the reload after the lost delete fail too, so nothing has settled the outcome and the
    // second delete below must be kept back.
    ai.answerNext(QStringLiteral("list"), FakeResponse::envelope(nullptr, 500, QStringLiteral("服务忙")));
    run(controller->deleteAiConversation(*controller->currentAiConversation()));
    EVENTUALLY_TRUE(snacks.takeShown(backend::kAnswerLostNotice), 3000) << snacks.shownList().toStdString();
    // The notice of a lost answer takes the place of the failure text; showing both would
    // contradict it.
    EXPECT_FALSE(snacks.shown().contains(QStringLiteral("删除失败，请稍后重试")));
    EXPECT_EQ(heldText(QStringLiteral("ai-conversation:7")), backend::kChangeOutcomeUnknownText);
    run(controller->deleteAiConversation(*controller->currentAiConversation()));  // the reload failed: still held
    EXPECT_EQ(ai.requestsOf(QStringLiteral("delete")).size(), 1);
    run(controller->refreshAiAssistant(true));  // the user's reload: 7 is still listed, so it was not deleted
    EXPECT_TRUE(heldText(QStringLiteral("ai-conversation:7")).isEmpty());
    run(controller->deleteAiConversation(*controller->currentAiConversation()));
    // Two requests in all: the lost one and this one. The attempt made in between, while the
    // change was held, was not sent.
    EXPECT_EQ(ai.requestsOf(QStringLiteral("delete")).size(), 2);

    ai.answerNext(QStringLiteral("create"), dropped);
    // A create has no id to be held by, so it is held under the key ai-conversation:new.
    run(controller->createAiConversation());
    EVENTUALLY_TRUE(snacks.takeShown(backend::kAnswerLostNotice), 3000) << snacks.shownList().toStdString();
    EXPECT_FALSE(snacks.shown().contains(QStringLiteral("新建 AI 会话失败")));
    // The list read after it settles it (here it shows no new conversation); 新建 works again.
    EVENTUALLY_TRUE(heldText(QStringLiteral("ai-conversation:new")).isEmpty(), 3000);
    run(controller->createAiConversation());
    EXPECT_EQ(ai.requestsOf(QStringLiteral("create")).size(), 2);
}

// A rename whose answer was lost is no failure: it is told as unknown, and the list read again
// settles it, so the rename can be saved again.
TEST_F(AiControllerTest, ARenameWhoseAnswerWasLostIsToldAsUnknownAndTheListReadFreesIt)
{
    ai.addConversation(2, QStringLiteral("合同"));
    run(controller->refreshAiAssistant(true));
    ai.answerNext(QStringLiteral("rename"), kestrin::testing::lostAnswer("dropped"));
    // Taken before the rename, so that the wait below can tell the reload it causes from the load
    // above.
    const auto lists = ai.requestsOf(QStringLiteral("list")).size();
    // The result is false although no failure is shown: the caller only learns that the rename is
    // not confirmed.
    EXPECT_FALSE(run(controller->renameAiConversation(pane().conversations[0], QStringLiteral("新合同"))));
    EVENTUALLY_TRUE(snacks.takeShown(backend::kAnswerLostNotice), 3000) << snacks.shownList().toStdString();
    // Both are waited for: a new list request, and the release that comes once its answer is read.
    // Renaming before that would be held back.
    EVENTUALLY_TRUE(ai.requestsOf(QStringLiteral("list")).size() > lists && heldText(aiConversationKey(2)).isEmpty(), 3000);
    EXPECT_TRUE(run(controller->renameAiConversation(pane().conversations[0], QStringLiteral("新合同"))));
    // The second rename really went to the service and was not answered from the held state.
    EXPECT_EQ(ai.requestsOf(QStringLiteral("rename")).size(), 2);
    EXPECT_EQ(pane().conversations[0].title, "新合同");
}
