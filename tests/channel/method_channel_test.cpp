/*
 * Exercises method calls between the two messengers of one in-process engine. A MethodChannel on
 * the host side and one on the app side share a channel name, so a call made on one reaches the
 * handler set on the other, and the answer travels back as a MethodResponse. Tests usually set the
 * handler first, then call and wait, because the handler does not run inside the call itself. Two
 * tests put raw bytes on a messenger to reach the decoding failures. The later ones cover
 * lifetimes: a channel, an engine or a result that goes away while a call is open.
 */
#include "channel/engine.h"
#include "channel/method_channel.h"
#include "fakes/wait_for_task.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::channel;

namespace {

class MethodChannelTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so both channels go before the engine whose
    // messengers they were built on. Keep the engine declared first.
    Engine engine{EngineProject{}};
    MethodChannel host{engine.hostMessenger(), "test/channel"};
    MethodChannel app{engine.appMessenger(), "test/channel"};

    MethodResponse callFromHost(const std::string &method, const EncodableValue &arguments = {})
    {
        return kestrin::fakes::waitForTask(host.call(method, arguments));
    }
};

} // namespace

TEST_F(MethodChannelTest, AnswersSuccessErrorAndNotImplemented)
{
    std::vector<std::string> received;
    app.setMethodCallHandler([&](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        received.push_back(call.method);
        if (call.method == "echo")
            result->success(call.arguments);
        else if (call.method == "fail")
            result->error("BAD", "坏了", EncodableMap{{"why", "test"}});
        else
            result->notImplemented();
    });

    // 1 << 40 does not fit in 32 bits, so the echo also shows that a wide integer, a double and a
    // nested list survive both directions.
    const EncodableValue arguments = EncodableMap{{"n", int64_t(1) << 40}, {"list", EncodableList{1.5, "x"}}};
    const auto ok = callFromHost("echo", arguments);
    EXPECT_TRUE(ok.ok());
    EXPECT_TRUE(ok.result == arguments);

    const auto failed = callFromHost("fail");
    EXPECT_EQ(failed.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(failed.error.code, "BAD");
    EXPECT_EQ(failed.error.message, "坏了");
    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_NE(findKey(failed.error.details, "why"), nullptr);
    EXPECT_TRUE(*findKey(failed.error.details, "why") == EncodableValue("test"));

    EXPECT_EQ(callFromHost("other").kind, MethodResponse::Kind::NotImplemented);
    // Each call is waited for before the next is made, so the order is fixed.
    EXPECT_EQ(received, (std::vector<std::string>{"echo", "fail", "other"}));
}

TEST_F(MethodChannelTest, WithoutHandlerTheCallIsNotImplemented)
{
    // No handler has been set yet. The call must still be answered, or this wait would not get its
    // response.
    EXPECT_EQ(callFromHost("anything").kind, MethodResponse::Kind::NotImplemented);

    app.setMethodCallHandler([](const MethodCall &, std::unique_ptr<MethodResult> result) { result->success(1); });
    EXPECT_TRUE(callFromHost("x").ok());
    // An empty handler takes the channel back to its initial state: the same call that succeeded a
    // line earlier is now not implemented.
    app.setMethodCallHandler({});
    EXPECT_EQ(callFromHost("x").kind, MethodResponse::Kind::NotImplemented);
}

TEST_F(MethodChannelTest, DeliversCallsAndRepliesOnLaterTurns)
{
    bool handled = false;
    app.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<MethodResult> result) {
        handled = true;
        result->success("done");
    });
    std::optional<MethodResponse> response;
    host.invokeMethod("go", {}, [&](MethodResponse r) { response = std::move(r); });
    // Checked with no wait since invokeMethod. Neither the handler nor the response callback may
    // run inside that call, so a caller can finish its own setup first.
    EXPECT_FALSE(handled);
    EXPECT_FALSE(response.has_value());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return response.has_value(); }));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(response->result == EncodableValue("done"));
}

TEST_F(MethodChannelTest, ResultAnswersOnlyOnce)
{
    app.setMethodCallHandler([](const MethodCall &, std::unique_ptr<MethodResult> result) {
        result->success(1);
        EXPECT_TRUE(result->answered());
        // The first answer has settled the call, so these two must have no effect. If either got
        // through, the callback below would run twice or see a response that is not ok.
        result->error("LATE");
        result->notImplemented();
    });
    int replies = 0;
    host.invokeMethod("x", {}, [&](MethodResponse r) {
        ++replies;
        EXPECT_TRUE(r.ok());
    });
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (replies) == (1); }));
    // The wait above ends at the first reply and would miss a second one, so this leaves time for
    // it to show up.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(replies, 1);
}

TEST_F(MethodChannelTest, AnswersLaterFromAKeptResult)
{
    // The handler moves its result out here and returns without answering. The call stays open as
    // long as this pointer holds the result; destroying it unanswered would end the call with
    // "NO_ANSWER".
    std::unique_ptr<MethodResult> kept;
    app.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<MethodResult> result) { kept = std::move(result); });
    auto task = host.call("slow");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return kept != nullptr; }));
    kept->success("later");
    const auto response = kestrin::fakes::waitForTask(std::move(task));
    EXPECT_TRUE(response.result == EncodableValue("later"));
}

TEST_F(MethodChannelTest, UndecodableCallIsAnsweredWithInvalidCall)
{
    bool handled = false;
    app.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<MethodResult>) { handled = true; });
    std::optional<ByteBuffer> reply;
    // Type byte 3 announces an int32, here 1, and the last 0 is a null. A call must begin with a
    // string for the method name, so decoding fails before any handler is chosen.
    engine.hostMessenger().send("test/channel", ByteBuffer{3, 1, 0, 0, 0, 0},
                                [&](std::optional<ByteBuffer> bytes) { reply = std::move(bytes); });
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return reply.has_value(); }));
    EXPECT_FALSE(handled);
    // The refusal comes back as an ordinary error envelope, which the calling side can decode like
    // any other error.
    const auto envelope = StandardCodec::decodeEnvelope(*reply);
    EXPECT_TRUE(envelope.isError);
    EXPECT_EQ(envelope.error.code, "INVALID_CALL");
}

TEST_F(MethodChannelTest, UndecodableReplyIsDecodeFailed)
{
    // Set on the messenger itself, so the reply bytes are written by hand. The leading 0 marks a
    // success envelope, but 99 is no known value type, so the calling side cannot decode the
    // result.
    engine.appMessenger().setHandler("test/channel", [](const ByteBuffer &, BinaryMessenger::Reply reply) {
        reply(ByteBuffer{0, 99});
    });
    const auto response = callFromHost("x");
    EXPECT_EQ(response.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(response.error.code, "DECODE_FAILED");
}

TEST_F(MethodChannelTest, AppCallsHostToo)
{
    host.setMethodCallHandler([](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        result->success(call.method == "ping" ? "pong" : "?");
    });
    const auto response = kestrin::fakes::waitForTask(app.call("ping"));
    EXPECT_TRUE(response.result == EncodableValue("pong"));
}

TEST(MethodChannel, CallSurvivesTheChannelBeingDestroyed)
{
    Engine engine{EngineProject{}};
    MethodChannel app{engine.appMessenger(), "c"};
    app.setMethodCallHandler([](const MethodCall &, std::unique_ptr<MethodResult> result) { result->success(42); });
    auto channel = std::make_unique<MethodChannel>(engine.hostMessenger(), "c");
    auto task = channel->call("x");
    // The call is under way but unanswered when its channel goes. The task must still complete
    // without reaching back into the channel.
    channel.reset();
    const auto response = kestrin::fakes::waitForTask(std::move(task));
    EXPECT_TRUE(response.result == EncodableValue(42));
}

TEST(MethodChannel, DestroyingTheChannelRemovesItsHandler)
{
    Engine engine{EngineProject{}};
    MethodChannel host{engine.hostMessenger(), "c"};
    {
        // The inner scope ends this channel while the engine lives on. A handler left behind on
        // the messenger would answer the call below with success.
        MethodChannel app{engine.appMessenger(), "c"};
        app.setMethodCallHandler([](const MethodCall &, std::unique_ptr<MethodResult> result) { result->success(1); });
    }
    EXPECT_EQ(kestrin::fakes::waitForTask(host.call("x")).kind, MethodResponse::Kind::NotImplemented);
}

// The call is never handled, and the caller is told so at once: nothing is left waiting.
TEST(MethodChannel, EngineDestroyedWithPendingMessagesDropsThemAndAnswersNoAnswer)
{
    // Declared outside the scope because the callbacks write to them while the engine is being
    // torn down.
    bool handled = false;
    std::vector<MethodResponse> replies;
    {
        Engine engine{EngineProject{}};
        MethodChannel app{engine.appMessenger(), "c"};
        app.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<MethodResult> result) {
            handled = true;
            result->success(1);
        });
        MethodChannel host{engine.hostMessenger(), "c"};
        // Nothing waits between this call and the end of the scope, so the message is still
        // undelivered when host, app and then engine are destroyed, in that order.
        host.invokeMethod("x", {}, [&](MethodResponse response) { replies.push_back(std::move(response)); });
    }
    kestrin::testing::waitToRuleOut(20);
    EXPECT_FALSE(handled);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].kind, MethodResponse::Kind::Error);
    EXPECT_EQ(replies[0].error.code, "NO_ANSWER");
}

// A handler that lets its result go unanswered ends the waiting coroutine with "NO_ANSWER"; an answer that
// did arrive is not followed by a second one.
TEST_F(MethodChannelTest, AResultDroppedUnansweredEndsTheCallWithNoAnswer)
{
    // For other methods the result is destroyed unanswered as the lambda returns, and that
    // destruction produces the error. After success(7) the same destruction must stay silent.
    app.setMethodCallHandler([](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        if (call.method == "answered")
            result->success(7);
    });
    const MethodResponse dropped = callFromHost("dropped");
    EXPECT_EQ(dropped.kind, MethodResponse::Kind::Error);
    EXPECT_EQ(dropped.error.code, "NO_ANSWER");

    int replies = 0;
    host.invokeMethod("answered", {}, [&](MethodResponse response) {
        ++replies;
        EXPECT_TRUE(response.result == EncodableValue(7));
    });
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return replies == 1; }));
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(replies, 1);
}
