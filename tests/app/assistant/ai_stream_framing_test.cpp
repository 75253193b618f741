// Cutting the reply's event stream into frames and reading the frames, fed in pieces.
#include "app/assistant/ai_stream_framing.h"
#include "app/backend/api_exception.h"

#include <gtest/gtest.h>

using namespace kestrin::assistant;
using Json = nlohmann::ordered_json;

namespace {

// replyText is handed to the parser by reference for each frame and collects the deltas, so events
// depend on the frames being read in order.
struct FramingRun {
    QList<AiStreamEvent> events;
    QString replyText;
};

// Feeds the pieces one after another, then ends the body, reading every frame into an event.
FramingRun runFrames(const QStringList &pieces, bool final = true)
{
    // A new framer and an empty reply text for each run, so runs with different piece sizes can be
    // compared with each other.
    AiSseFramer framer;
    FramingRun run;
    // Frames that give no event, such as comments or unknown event names, are passed over here
    // without a trace.
    const auto read = [&](const QStringList &frames) {
        for (const QString &frame : frames)
            if (auto event = parseAiStreamFrame(frame, QStringLiteral("app-ai-7"), 42, run.replyText))
                run.events.append(*event);
    };
    for (const QString &piece : pieces)
        read(framer.feed(piece));
    // Without this step a last frame that lacks its blank line stays in the framer. Passing false
    // shows which frames the fed text alone completes.
    if (final)
        read(framer.finish());
    return run;
}

QStringList deltasOf(const FramingRun &run)
{
    QStringList texts;
    for (const AiStreamEvent &event : run.events)
        texts.append(event.type + u'=' + event.message.value_or(AiMessage{}).content.value_or(QString()));
    return texts;
}

}  // namespace

TEST(AiStreamFraming, AFrameIsDeliveredWhenItsBlankLineArrivesAndTheTailWaits)
{
    AiSseFramer framer;
    QString reply;
    // The blank line completes the first frame, while "event: del" has no line end yet and stays
    // pending.
    const QStringList first = framer.feed(QStringLiteral("event: delta\ndata: {\"delta\":\"你好\"}\n\nevent: del"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(framer.pending(), "event: del");
    const auto event = parseAiStreamFrame(first[0], QStringLiteral("app-ai-7"), 42, reply);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->type, "message_delta");
    EXPECT_EQ(event->conversationId, 42);
    EXPECT_EQ(event->clientMessageId, "app-ai-7");
    // A delta names no message id, conversation or client number. The id stays 0, and the other
    // two come from the arguments given to the parser.
    EXPECT_EQ(event->message->id, 0);
    EXPECT_EQ(event->message->role, "ASSISTANT");
    EXPECT_EQ(event->message->clientMsgNo, "app-ai-7");
    EXPECT_EQ(event->message->content, "你好");
}

TEST(AiStreamFraming, SplitsAnywhereGiveTheSameEvents)
{
    // Only three of these frames give an event. The blanks around "一" are dropped, and the two
    // data lines are joined into one JSON text. The comment with retry and id, the unknown event,
    // the invalid JSON, the delta without data and the blank delta give nothing, nor do the extra
    // blank lines. The final "done" has no blank line and comes out when the body ends.
    const QString lf = QStringLiteral("event: delta\ndata: {\"delta\":\" 一 \"}\n\n: comment\nretry: 100\nid: 3\n\n"
                                      "event: delta\ndata: {\"delta\":\n"
                                      "data: \"二\"}\n\n\n\nevent: other\ndata: {\"delta\":\"x\"}\n\nevent: delta\ndata: not json\n\n"
                                      "event: delta\n\nevent: delta\ndata: {\"delta\":\"   \"}\n\n"
                                      "event: done\ndata: {\"messageId\": 77, \"cards\": []}");
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QStringList expected{QStringLiteral("message_delta=一"), QStringLiteral("message_delta=一二"),
                               QStringLiteral("message_done=一二")};
    for (const QString &whole : {lf, crlf}) {
        // Size 1 separates every carriage return from its line feed, the sizes up to 64 cut at
        // shifting places, and 100000 exceeds the text and feeds it whole.
        for (int size : {1, 2, 3, 7, 64, 100000}) {
            QStringList pieces;
            for (int at = 0; at < whole.size(); at += size)
                pieces.append(whole.mid(at, size));
            const FramingRun run = runFrames(pieces);
            EXPECT_EQ(deltasOf(run), expected) << "piece size " << size << (whole == crlf ? " crlf" : " lf");
            ASSERT_EQ(run.events.size(), 3);
            EXPECT_EQ(run.events[2].message->id, 77);
            // The "done" frame has an empty list of cards, which counts as having no structured
            // content.
            EXPECT_FALSE(run.events[2].message->contentJson.has_value());
        }
    }
}

TEST(AiStreamFraming, ACarriageReturnEndingOneReadJoinsTheNextLineFeed)
{
    // Both frames end in a blank line whose carriage return and line feed arrive in different
    // pieces; the last piece is that line feed alone. The body is not ended, so both events must
    // come from feed().
    const FramingRun run = runFrames({QStringLiteral("event: delta\r\ndata: {\"delta\":\"a\"}\r\n\r"),
                                      QStringLiteral("\nevent: delta\r\ndata: {\"delta\":\"b\"}\r\n\r"), QStringLiteral("\n")},
                                     false);
    EXPECT_EQ(deltasOf(run), (QStringList{QStringLiteral("message_delta=a"), QStringLiteral("message_delta=ab")}));
}

TEST(AiStreamFraming, DoneErrorAndFrameEvents)
{
    // conversation, content and error are compared as optionals, so an empty one means that the
    // field must be unset. Rows leave out hasMessage unless they expect an event without a
    // message.
    struct Case {
        const char *name;
        QString frame;
        QString type;
        std::optional<qint64> conversation;
        std::optional<QString> content;
        std::optional<QString> error;
        bool hasMessage = true;
    };
    // The conversation 42 passed to the parser is a fallback: "done" replaces it with its own 5,
    // and the errors without one keep it. A "frame" event does not use it: with sessionId 8 it
    // gives 8, and with empty data it gives none. In the error reply summaryText serves as both
    // content and error text.
    const Case cases[] = {
        {"done with text and cards", QStringLiteral(R"(event: done
data: {"messageId": "9", "replyText": " 最终 ", "conversationId": 5, "cards": [{"title": "t"}]})"),
         QStringLiteral("message_done"), 5, QStringLiteral("最终"), std::nullopt},
        {"error with message", QStringLiteral("event: error\ndata: {\"message\": \"超时\"}"), QStringLiteral("message_error"), 42,
         QStringLiteral("超时"), QStringLiteral("超时")},
        {"error without message", QStringLiteral("event: error\ndata: {}"), QStringLiteral("message_error"), 42,
         QStringLiteral("AI 处理失败，请稍后重试"), QStringLiteral("AI 处理失败，请稍后重试")},
        {"frame without type or message", QStringLiteral("event: frame\ndata: {}"), QStringLiteral("message_error"), std::nullopt,
         std::nullopt, std::nullopt, false},
        {"frame with an error reply", QStringLiteral(R"(event: frame
data: {"type": "message_done", "sessionId": 8, "clientMessageId": "c1", "message": {"status": "error", "summaryText": "失败了", "serverState": {"sessionId": "8"}}})"),
         QStringLiteral("message_done"), 8, QStringLiteral("失败了"), QStringLiteral("失败了")},
        {"later event line wins", QStringLiteral("event: delta\nevent: error\ndata: {\"message\":\"m\"}"), QStringLiteral("message_error"), 42,
         QStringLiteral("m"), QStringLiteral("m")},
    };
    for (const Case &c : cases) {
        // Empty for each row, so that no text collected by one row can turn up in the next.
        QString reply;
        const auto event = parseAiStreamFrame(c.frame, QStringLiteral("app-ai-7"), 42, reply);
        ASSERT_TRUE(event.has_value()) << c.name;
        EXPECT_EQ(event->type, c.type) << c.name;
        EXPECT_EQ(event->conversationId, c.conversation) << c.name;
        ASSERT_EQ(event->message.has_value(), c.hasMessage) << c.name;
        if (c.hasMessage) {
            EXPECT_EQ(event->message->content, c.content) << c.name;
            EXPECT_EQ(event->message->errorText, c.error) << c.name;
        }
    }
    QString reply;
    // Refers to the rows by position, here and at cases[4] below, so a row inserted in the table
    // would shift what these checks look at.
    const auto done = parseAiStreamFrame(cases[0].frame, QStringLiteral("x"), 42, reply);
    const auto content = aiReplyContentOf(*done->message);
    ASSERT_TRUE(content.has_value());
    // The id arrived as the string "9" and is read as a number; the single card becomes the single
    // block.
    EXPECT_EQ(content->messageId, 9);
    EXPECT_EQ(content->blocks.size(), 1);
    const auto frame = parseAiStreamFrame(cases[4].frame, QStringLiteral("x"), 42, reply);
    EXPECT_EQ(frame->clientMessageId, "c1");
    EXPECT_EQ(frame->message->conversationId, 8);
    // The frame's message names no role, so the parser fills it in.
    EXPECT_EQ(frame->message->role, "ASSISTANT");
}

TEST(AiStreamFraming, Utf8SplitAcrossReadsCompletesAndMalformedBytesFail)
{
    const QByteArray bytes = QStringLiteral("预算执行").toUtf8();
    // Four characters of three bytes each give 12 bytes, so the cuts run from 1 to 11. Those at 3,
    // 6 and 9 fall between characters, the others inside one.
    for (int cut = 1; cut < bytes.size(); ++cut) {
        Utf8StreamDecoder decoder;
        const QString text = decoder.decode(bytes.left(cut)) + decoder.decode(bytes.mid(cut));
        EXPECT_EQ(text, "预算执行") << cut;
        EXPECT_NO_THROW(decoder.finish());
    }
    // Four bytes are the first character and one byte of the second. decode() returns the complete
    // character and holds the rest back, and only finish() can tell that the missing bytes will
    // not come.
    Utf8StreamDecoder cutShort;
    EXPECT_EQ(cutShort.decode(bytes.left(4)), "预");
    EXPECT_THROW(cutShort.finish(), std::runtime_error);
    Utf8StreamDecoder malformed;
    // These bytes can't begin any character, so decode() fails at once instead of waiting for more
    // input.
    EXPECT_THROW(malformed.decode(QByteArray("ok\xff\xfe", 4)), std::runtime_error);
}

TEST(AiStreamFraming, PromptTextFallsBackToTheDisplayTextAndThePayload)
{
    AiSendRequest request;
    // A text of blanks counts as missing, so the display text is used, without its outer blanks.
    request.message = QStringLiteral("  ");
    request.displayMessage = QStringLiteral(" 展示 ");
    EXPECT_EQ(aiPromptText(request), "展示");
    request.displayMessage.reset();
    // With both texts gone the payload is searched: the blank prompt is skipped, and the number 12
    // is taken as text before "content" gets its turn.
    request.uiAction = AiUiAction{QStringLiteral("SUBMIT_PROMPT"), QStringLiteral("a"), std::nullopt,
                                  Json{{"prompt", " "}, {"message", 12}, {"content", "c"}}};
    EXPECT_EQ(aiPromptText(request), "12");
    request.uiAction->payload = Json::object();
    try {
        aiPromptText(request);
        // Reached only when no exception was thrown; without it the test would pass in that case.
        FAIL() << "no text to send";
    } catch (const kestrin::backend::ApiException &error) {
        EXPECT_EQ(error.message(), "缺少可发送的 AI 消息");
        // Sending the same request again would fail in the same way, so no retry is offered.
        EXPECT_FALSE(error.retryable());
    }
}
