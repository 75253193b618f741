// The streamed reply over a real loopback server whose answer the test writes: the request, the
// head and error statuses, split, slow, cut, reset and stalled bodies, a flood while the window is
// busy, and stopping a reply.
#include "support/loopback_timeouts.h"
#include "app/assistant/ai_reply_stream.h"
#include "app/backend/api_exception.h"
#include "fakes/fake_ai_backend.h"
#include "fakes/flooding_http_server.h"
#include "support/eventually.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kestrin;
using namespace kestrin::assistant;
using fakes::FakeAiBackend;
using Json = nlohmann::ordered_json;

namespace {

// The coroutines below and the test share one of these through a shared_ptr, so it stays valid
// when a test leaves early on a failed ASSERT while the coroutine still waits. A test reads error
// and stream after it has seen finished.
struct Outcome {
    bool finished = false;
    std::exception_ptr error;
    AiReplyStreamPtr stream;
};

// Runs as a started, unawaited coroutine: QCoro runs it up to its first suspension and then
// returns to the caller. All parameters are taken by value because they must live in the
// coroutine's own frame; a reference to a caller's local would dangle once the caller moves on.
QCoro::Task<> openInto(std::shared_ptr<Outcome> out, backend::ApiClientPtr client, AiStreamCallback callback,
                       AiSendRequest request, AiStreamLimits limits)
{
    try {
        out->stream = co_await openAiReplyStream(*client, std::move(callback), std::move(request), limits);
    } catch (...) {
        // The task is dropped by its caller, so an exception left to escape would be seen by
        // nobody. It is kept here for the test to inspect.
        out->error = std::current_exception();
    }
    // Set last, on the success path and the error path alike, so a wait for finished also
    // guarantees that stream or error has its final value.
    out->finished = true;
}

// Waits for the end of the reply body in the same unawaited way as openInto. A reply that ends
// normally and one that is cancelled both finish with a null error; the tests tell them apart by
// what they did to the stream.
QCoro::Task<> doneInto(std::shared_ptr<Outcome> out, AiReplyStreamPtr stream)
{
    try {
        co_await stream->done();
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
}

// An exception_ptr can only be looked into by throwing it again. The result is empty both for no
// error and for an error of another type, so a test that expects a foreign exception has to check
// the pointer itself as well.
std::optional<backend::ApiException> apiErrorOf(std::exception_ptr error)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, hence the check.
        if (error)
            std::rethrow_exception(error);
    } catch (const backend::ApiException &apiError) {
        return apiError;
    } catch (...) {
    }
    return std::nullopt;
}

// The members depend on their order: ai is built on server, and client needs the server's address,
// so server has to come first. GoogleTest builds a new fixture for each TEST_F, so changed limits
// and recorded events don't leak from one test into the next.
struct AiReplyStreamTest : ::testing::Test {
    fakes::FakeBackend server;
    FakeAiBackend ai{server};
    // The blanks around the token are deliberate: the first test expects the header to carry "tok"
    // without them.
    backend::ApiClientPtr client = kestrin::testing::loopbackClient(server.baseUrl(), QStringLiteral(" tok "), QStringLiteral("t-9"));
    QList<AiStreamEvent> events;
    // Copied into the coroutine when a reply is opened, so a test must lower a limit before it
    // calls open(); a later change does not reach a stream already opened.
    AiStreamLimits limits{45000, 30000};
    // Replaced with a new Outcome before each further open in the same test. Reusing the old one
    // would leave finished at true and let the next wait pass at once.
    std::shared_ptr<Outcome> opening = std::make_shared<Outcome>();

    // The conversation 42 shows up again in the request path, and clientMsgNo is sent as the
    // traceId of the body.
    AiSendRequest question(QString clientMsgNo = QStringLiteral("app-ai-1"))
    {
        AiSendRequest request;
        request.conversationId = 42;
        request.message = QStringLiteral("查预算");
        request.clientMsgNo = std::move(clientMsgNo);
        return request;
    }
    // Returns without waiting for the server. The callback appends to the fixture's events, and
    // the coroutine keeps its own copy of the opening pointer, so replacing that member later does
    // not disturb an attempt under way.
    void open(AiSendRequest request)
    {
        openInto(opening, client, [this](const AiStreamEvent &event) { events.append(event); }, std::move(request), limits);
    }
    // Opens with a success head written and returns the stream once it is open.
    AiReplyStreamPtr openStreaming()
    {
        // Tests that open several replies already have older streams on the server. Waiting for a
        // count above this one makes sure that ai.stream() is the new connection before the head
        // is written to it.
        const int before = ai.streamCount();
        open(question());
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() > before && ai.stream()->isAttached(); }, 3000));
        ai.stream()->writeHead();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return opening->finished; }, 3000));
        // Null when the opening failed. The EXPECTs above don't stop the test, so callers check
        // the pointer with an ASSERT before using it.
        return opening->stream;
    }
    // Turns each event into "type=text", such as "message_delta=预算", so that one comparison covers
    // order, types and texts. An event without a message or content gives an empty text after the
    // sign.
    QStringList contents() const
    {
        QStringList texts;
        for (const AiStreamEvent &event : events)
            texts.append(event.type + u'=' + event.message.value_or(AiMessage{}).content.value_or(QString()));
        return texts;
    }
};

}  // namespace

TEST_F(AiReplyStreamTest, PostsTheQuestionWithOnlyItsOwnHeaders)
{
    // Same token and tenant as the fixture's client, plus an extra header configured on the
    // client. The stream request must leave that one out, as the x-extra check below shows.
    client = kestrin::testing::loopbackClient(server.baseUrl(), QStringLiteral(" tok "), QStringLiteral("t-9"),
                                   {{QStringLiteral("X-Extra"), QStringLiteral("no")}});
    open(question(QStringLiteral(" app-ai-5 ")));
    EVENTUALLY_EQ(ai.streamCount(), 1, 3000);
    const fakes::FakeRequest sent = ai.streamRequests().value(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/harbor/ai/conversations/42/messages/stream");
    // Compared byte for byte, so the key order and the lack of spaces count too. The blanks around
    // " app-ai-5 " are gone.
    EXPECT_EQ(sent.body, QStringLiteral(R"({"message":"查预算","traceId":"app-ai-5"})").toUtf8());
    EXPECT_EQ(sent.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(sent.header("accept"), "text/event-stream");
    EXPECT_EQ(sent.header("authorization"), "tok");
    EXPECT_EQ(sent.header("x-tenant-id"), "t-9");
    EXPECT_FALSE(sent.header("x-client-source").isEmpty());
    EXPECT_TRUE(sent.header("x-extra").isEmpty());
    // The answer's content does not matter here. It lets the opening finish, so that no request is
    // still pending when the client is replaced.
    ai.stream()->writeWhole(500, "");
    EVENTUALLY_TRUE(opening->finished, 3000);

    // Blank token, tenant and number are left out.
    client = kestrin::testing::loopbackClient(server.baseUrl(), QStringLiteral("  "), QStringLiteral(" "));
    opening = std::make_shared<Outcome>();
    open(question(QStringLiteral("  ")));
    EVENTUALLY_EQ(ai.streamCount(), 2, 3000);
    const fakes::FakeRequest bare = ai.streamRequests().value(1);
    EXPECT_EQ(bare.body, QStringLiteral(R"({"message":"查预算"})").toUtf8());
    // Looks for the header's absence, not for an empty value: a header sent with an empty value
    // would fail here.
    EXPECT_FALSE(bare.headers.contains("authorization"));
    EXPECT_FALSE(bare.headers.contains("x-tenant-id"));
    ai.stream()->writeWhole(500, "");
    EVENTUALLY_TRUE(opening->finished, 3000);
}

TEST_F(AiReplyStreamTest, RequestsWithoutConversationOrTextFailBeforeSending)
{
    AiSendRequest noConversation = question();
    noConversation.conversationId = 0;
    open(noConversation);
    EVENTUALLY_TRUE(opening->finished, 1000);
    EXPECT_EQ(apiErrorOf(opening->error)->message(), "缺少有效的 AI 会话");
    opening = std::make_shared<Outcome>();
    AiSendRequest noText = question();
    // question() fills in neither a display text nor an action, so without the message there is
    // nothing left to fall back to.
    noText.message.reset();
    open(noText);
    EVENTUALLY_TRUE(opening->finished, 1000);
    EXPECT_EQ(apiErrorOf(opening->error)->message(), "缺少可发送的 AI 消息");
    // Both failures came from checks made before the request, so the server has seen no stream at
    // all.
    EXPECT_EQ(ai.streamCount(), 0);
}

TEST_F(AiReplyStreamTest, ADeltaSplitMidEventAndMidCharacterArrivesWhole)
{
    const AiReplyStreamPtr stream = openStreaming();
    ASSERT_TRUE(stream);
    const QByteArray wire = FakeAiBackend::event("delta", Json{{"delta", "预算"}});
    // The index finds the first of the character's three UTF-8 bytes; adding one puts the cut
    // right after it. The second chunk therefore ends inside "算", and the third begins with its
    // two remaining bytes.
    const qsizetype midCharacter = wire.indexOf(QStringLiteral("算").toUtf8()) + 1;
    ai.stream()->writeChunk(wire.left(10));
    // The chunks arrive apart, and a line cut short gives no event.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_TRUE(events.isEmpty());
    ai.stream()->writeChunk(wire.mid(10, midCharacter - 10));
    kestrin::testing::waitToRuleOut(400);
    EXPECT_TRUE(events.isEmpty());
    ai.stream()->writeChunk(wire.mid(midCharacter));
    EVENTUALLY_EQ(contents(), QStringList{QStringLiteral("message_delta=预算")}, 3000);
    // CRLF lines, a comment, a retry line and a frame of two data lines, then "done" without its text.
    ai.stream()->writeChunk(": keep-alive\r\nretry: 3000\r\nid: 4\r\n\r\nevent: delta\r\ndata: {\"delta\":\r\ndata: \" 执行\"}\r\n\r");
    // The line feed at the start completes the blank line whose carriage return ended the chunk
    // before. The "done" frame has no blank line after it, so it stays pending: the count below
    // reaches two events, not three, until the body ends.
    ai.stream()->writeChunk("\nevent: done\r\ndata: {\"messageId\": 31}");
    EVENTUALLY_EQ(events.size(), 2, 3000);
    const auto done = std::make_shared<Outcome>();
    doneInto(done, stream);
    kestrin::testing::waitToRuleOut(100);
    EXPECT_FALSE(done->finished);  // "done" does not end the reply: the end of the body does
    ai.stream()->end();
    EVENTUALLY_TRUE(done->finished, 3000);
    EXPECT_FALSE(done->error);
    // Each event carries the whole reply so far, not just the new piece, and the leading space of
    // " 执行" is dropped. "done" came without a text, so it repeats the text collected from the
    // deltas.
    EXPECT_EQ(contents(), (QStringList{QStringLiteral("message_delta=预算"), QStringLiteral("message_delta=预算执行"),
                                       QStringLiteral("message_done=预算执行")}));
    EXPECT_EQ(events.last().message->id, 31);
}

TEST_F(AiReplyStreamTest, HeadAndStatusFailures)
{
    // One row per way an opening can fail. An empty status means that no HTTP status was received,
    // and it also selects the short head limit in the loop below.
    struct Case {
        const char *name;
        std::function<void(fakes::HeldResponse &)> answer;
        QString message;
        std::optional<int> status;
        bool retryable;
    };
    // An empty error body falls back to the fixed text, while a text body becomes the message with
    // its outer blanks removed. Retrying is offered for the stall and the 503, but not for the 400
    // and 401, which the same request would meet again.
    const Case cases[] = {
        {"stall before the head", [](fakes::HeldResponse &) {}, kAiHeadTimeoutText, std::nullopt, true},
        {"503 empty", [](fakes::HeldResponse &held) { held.writeWhole(503, ""); }, QStringLiteral("AI 对话请求失败"), 503, true},
        {"400 text", [](fakes::HeldResponse &held) { held.writeWhole(400, " 问题太长 "); }, QStringLiteral("问题太长"), 400, false},
        {"401", [](fakes::HeldResponse &held) { held.writeWhole(401, "unauthorized"); }, QStringLiteral("unauthorized"), 401, false},
    };
    int expired = 0;
    // Only counts its calls. The 401 row would raise the counter if the stream passed its status
    // on to the session handling.
    backend::setAuthExpiredHandler([&expired]() -> QCoro::Task<> {
        ++expired;
        co_return;
    });
    for (const Case &c : cases) {
        opening = std::make_shared<Outcome>();
        limits.headMs = c.status ? 45000 : 300;  // only the stall waits for the head's limit
        const int before = ai.streamCount();
        open(question());
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == before + 1 && ai.stream()->isAttached(); }, 3000)) << c.name;
        c.answer(*ai.stream());
        EVENTUALLY_TRUE(opening->finished, 3000);
        const auto error = apiErrorOf(opening->error);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->message(), c.message) << c.name;
        EXPECT_EQ(error->statusCode(), c.status) << c.name;
        EXPECT_EQ(error->retryable(), c.retryable) << c.name;
    }
    backend::clearAuthExpiredHandler();
    EXPECT_EQ(expired, 0);  // a 401 of the stream leaves the session alone
}

TEST_F(AiReplyStreamTest, AnUndecodableErrorBodyFailsWithTheDecodingError)
{
    open(question());
    EVENTUALLY_TRUE(ai.stream() && ai.stream()->isAttached(), 3000);
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. The explicit length of 6 covers these
    // two and " bad", without the literal's closing zero.
    ai.stream()->writeWhole(500, QByteArray("\xff\xfe bad", 6));
    EVENTUALLY_TRUE(opening->finished, 3000);
    ASSERT_TRUE(opening->error);
    // The error that comes out is the decoder's own and not an ApiException, so it carries no
    // status 500. mapAiStreamError is what turns it into a text for the user.
    EXPECT_FALSE(apiErrorOf(opening->error).has_value());
    EXPECT_EQ(mapAiStreamError(opening->error).message(), "AI响应中断，请稍后重试");
}

TEST_F(AiReplyStreamTest, CancelDuringAStallEndsQuietlyAndClosesTheConnection)
{
    const AiReplyStreamPtr stream = openStreaming();
    ASSERT_TRUE(stream);
    // One complete frame and the beginning of a second one. The first proves that the stream is
    // being read; the second leaves it stalled in the middle of a frame.
    ai.stream()->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "一"}}) + "event: delta\ndata: {\"de");
    EVENTUALLY_EQ(events.size(), 1, 3000);
    kestrin::testing::waitToRuleOut(300);  // silence after the head has no limit
    const auto done = std::make_shared<Outcome>();
    doneInto(done, stream);
    EXPECT_FALSE(done->finished);
    stream->cancel();
    EVENTUALLY_TRUE(done->finished, 1000);
    EXPECT_FALSE(done->error);
    EVENTUALLY_TRUE(ai.stream()->clientClosed(), 3000);
    // Would complete the frame begun above. If the cancelled stream still read or parsed its
    // input, a second event would appear.
    ai.stream()->writeChunk("lta\":\"二\"}\n\n");
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(events.size(), 1);
    stream->cancel();  // a second stop changes nothing
    EXPECT_TRUE(stream->isCompleted());
}

TEST_F(AiReplyStreamTest, BodyFailuresEndTheReplyWithTheirTexts)
{
    struct Case {
        const char *name;
        std::function<void(fakes::HeldResponse &)> fail;
        QString message;
    };
    // The first two rows break the connection and share one text. In the third the body ends
    // properly, so its error can come only from decoding the 0xFF byte, and it gets the text for
    // an interrupted answer.
    const Case cases[] = {
        {"chunked body cut", [](fakes::HeldResponse &held) { held.cut(); }, kAiConnectionBrokenText},
        {"connection reset", [](fakes::HeldResponse &held) { held.reset(); }, kAiConnectionBrokenText},
        {"malformed UTF-8",
         [](fakes::HeldResponse &held) {
             held.writeChunk(QByteArray("event: delta\ndata: {\"delta\":\"\xff\"}\n\n"));
             held.end();
         },
         QStringLiteral("AI响应中断，请稍后重试")},
    };
    for (const Case &c : cases) {
        events.clear();
        opening = std::make_shared<Outcome>();
        const AiReplyStreamPtr stream = openStreaming();
        ASSERT_TRUE(stream) << c.name;
        ai.stream()->writeChunk(FakeAiBackend::event("delta", Json{{"delta", "前"}}));
        EVENTUALLY_EQ(events.size(), 1, 3000);
        const auto done = std::make_shared<Outcome>();
        // Started before the failure is triggered, so the waiting coroutine has to be woken by it.
        doneInto(done, stream);
        c.fail(*ai.stream());
        EVENTUALLY_TRUE(done->finished, 3000);
        const auto error = apiErrorOf(done->error);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->message(), c.message) << c.name;
        // The piece received before the failure stays, and the failure is reported through done()
        // alone, with no event of its own.
        EXPECT_EQ(events.size(), 1) << c.name;
    }
}

TEST_F(AiReplyStreamTest, AReplyOfManyReadChunksArrivesWhole)
{
    // About 1 MB of deltas, read 64 KiB at a time: frames and characters split across the reads.
    ASSERT_EQ(limits.readChunkBytes, 64 << 10);
    QByteArray body;
    QString expected;
    for (int i = 0; i < 700; ++i) {
        // The four characters repeated 125 times take 500 × 3 = 1,500 bytes, so 700 deltas hold at
        // least 1,050,000 bytes, just over the 1,048,576 asserted below. The number in front makes
        // a lost or swapped delta visible in the final text.
        const QString delta = QString::number(i) + QStringLiteral("预算执行").repeated(125);
        expected += delta;
        body += FakeAiBackend::event("delta", Json{{"delta", delta.toStdString()}});
    }
    body += FakeAiBackend::event("done", Json{{"messageId", 31}});
    ASSERT_GT(body.size(), 1 << 20);
    for (const bool withLength : {false, true}) {
        SCOPED_TRACE(withLength ? "Content-Length" : "chunked");
        int deltas = 0;
        std::optional<AiStreamEvent> last;
        opening = std::make_shared<Outcome>();
        const int before = ai.streamCount();
        // Uses its own callback instead of the fixture's list: with the whole text so far in each
        // event, keeping 700 of them would hold hundreds of copies of a growing reply. It refers
        // to locals of this loop pass, so the reply has to be finished before the pass ends.
        openInto(opening, client, [&](const AiStreamEvent &event) {
                deltas += event.type == QLatin1String("message_delta");
                last = event;
            }, question(), limits);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() > before && ai.stream()->isAttached(); }, 3000));
        if (withLength) {
            ai.stream()->writeWhole(200, body, "text/event-stream; charset=utf-8");
        } else {
            ai.stream()->writeHead();
            ai.stream()->writeChunk(body);
            ai.stream()->end();
        }
        EVENTUALLY_TRUE(opening->finished, 3000);
        ASSERT_TRUE(opening->stream);
        const auto done = std::make_shared<Outcome>();
        doneInto(done, opening->stream);
        // Over a megabyte is read and decoded event by event: the wait lasts while the deltas come.
        EVENTUALLY_TRUE_WHILE_PROGRESSING(done->finished, deltas, 701);
        EXPECT_FALSE(done->error);
        EXPECT_EQ(deltas, 700);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->type, "message_done");
        EXPECT_EQ(last->message.value_or(AiMessage{}).content.value_or(QString()), expected);
    }
}

TEST_F(AiReplyStreamTest, AStreamPastItsLimitsEndsWithAClearError)
{
    limits.maxPendingChars = 2000;
    limits.maxReplyChars = 100;
    struct Case {
        const char *name;
        QByteArray body;
        int eventsKept;
    };
    // The text is 40 characters long, which makes the reply limit of 100 easy to follow: 40 and 80
    // fit, 120 does not.
    const QByteArray delta40 = FakeAiBackend::event("delta", Json{{"delta", std::string(40, 'x')}});
    // In the first row the complete delta is delivered, then more than 3,000 characters without a
    // blank line exceed the 2,000 allowed to wait. In the second row the third delta would bring
    // the text to 120, so two events are kept and the fourth frame is not delivered either.
    const Case cases[] = {
        {"a tail that never ends its frame", delta40 + "event: delta\ndata: {\"delta\":\"" + QByteArray(3000, 'y'), 1},
        {"a reply text past its limit", delta40 + delta40 + delta40 + delta40, 2},
    };
    for (const Case &c : cases) {
        events.clear();
        opening = std::make_shared<Outcome>();
        const AiReplyStreamPtr stream = openStreaming();
        ASSERT_TRUE(stream) << c.name;
        const auto done = std::make_shared<Outcome>();
        doneInto(done, stream);
        ai.stream()->writeChunk(c.body);
        EVENTUALLY_TRUE(done->finished, 3000);
        const auto error = apiErrorOf(done->error);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->message(), kAiReplyTooLargeText) << c.name;
        EXPECT_FALSE(error->retryable()) << c.name;
        EXPECT_EQ(events.size(), c.eventsKept) << c.name;
        // The server never ended the body, so the close has to come from the client.
        EVENTUALLY_TRUE(ai.stream()->clientClosed(), 3000);
    }

    // An error body past its limit is not read as the message.
    limits.maxErrorBodyBytes = 1000;
    opening = std::make_shared<Outcome>();
    open(question());
    // The two rows above opened one stream each, which makes this the third.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return ai.streamCount() == 3 && ai.stream()->isAttached(); }, 3000));
    ai.stream()->writeWhole(500, QByteArray(4000, 'e'));
    EVENTUALLY_TRUE(opening->finished, 3000);
    const auto error = apiErrorOf(opening->error);
    ASSERT_TRUE(error.has_value());
    // The 4,000 bytes exceed the limit of 1,000, so the fixed text takes the place of the body
    // while the status is still reported.
    EXPECT_EQ(error->message(), "AI 对话请求失败");
    EXPECT_EQ(error->statusCode(), 500);
}

TEST_F(AiReplyStreamTest, AFloodWhileTheWindowIsBusyIsNotTakenInFarPastTheCap)
{
    // The server writes without end while this thread is busy and reads nothing: all it can write
    // is what the client's side buffers. Far past the cap means the client took the burst in.
    constexpr qint64 kFarPastTheCap = 48 << 20;
    limits.maxPendingChars = 1 << 20;
    limits.maxErrorBodyBytes = 64 << 10;
    // Sleeps without running the event loop, so nothing that the client handles on this thread can
    // make progress. The loop also ends at a time ceiling; the EXPECT_LT after each call checks
    // that it did not end because the server got far past the cap.
    const auto busyWhileTheServerWrites = [](const fakes::FloodingHttpServer &flood) {
        // Busy until the server's writes wait for the client to read, or it has written far past
        // the cap.
        QElapsedTimer ceiling;
        ceiling.start();
        while (flood.bodyBytesWritten() < kFarPastTheCap && !flood.writesBlocked()
               && !ceiling.hasExpired(kestrin::testing::kWaitCeilingMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Contains no blank line, and none arises when blocks follow each other: the last 'y' is
    // followed directly by the next "event:".
    const QByteArray unframedTail = "event: delta\ndata: {\"delta\":\"" + QByteArray(64 << 10, 'y');

    // A reply stream whose text never ends its frame.
    {
        // With neither a length nor chunked encoding, an HTTP/1.1 body lasts until the connection
        // closes, so the client cannot know its size beforehand.
        fakes::FloodingHttpServer flood("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close",
                                        unframedTail);
        client = kestrin::testing::loopbackClient(flood.baseUrl().toString(), QStringLiteral("tok"), QStringLiteral("t-9"));
        open(question());
        EVENTUALLY_TRUE(opening->finished, 3000);
        ASSERT_TRUE(opening->stream);
        const auto done = std::make_shared<Outcome>();
        doneInto(done, opening->stream);
        flood.flood();
        busyWhileTheServerWrites(flood);
        EXPECT_LT(flood.bodyBytesWritten(), kFarPastTheCap);
        EVENTUALLY_TRUE(done->finished, 3000);
        const auto error = apiErrorOf(done->error);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(), kAiReplyTooLargeText);
        EVENTUALLY_TRUE(flood.clientClosed(), 3000);
        // Checked again after the close, because the client read on once the event loop ran and
        // could have let the server write much more.
        EXPECT_LT(flood.bodyBytesWritten(), kFarPastTheCap);
    }

    // An error status whose body never ends.
    {
        fakes::FloodingHttpServer flood("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nConnection: close",
                                        QByteArray(64 << 10, 'e'));
        client = kestrin::testing::loopbackClient(flood.baseUrl().toString(), QStringLiteral("tok"), QStringLiteral("t-9"));
        opening = std::make_shared<Outcome>();
        open(question());
        // Waits for the head and not for opening->finished as above: with an error status the
        // opening also reads the body for its message, so it can't finish before the flood has
        // started.
        EVENTUALLY_TRUE(flood.headWritten(), 3000);
        flood.flood();
        busyWhileTheServerWrites(flood);
        EXPECT_LT(flood.bodyBytesWritten(), kFarPastTheCap);
        EVENTUALLY_TRUE(opening->finished, 3000);
        const auto error = apiErrorOf(opening->error);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(), "AI 对话请求失败");
        EXPECT_EQ(error->statusCode(), 500);
        EVENTUALLY_TRUE(flood.clientClosed(), 3000);
    }
}
