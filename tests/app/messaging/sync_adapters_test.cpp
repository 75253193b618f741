// The translation of the backend's IM JSON into the client's sync records, and the two callbacks
// against the fake backend.
#include "support/loopback_timeouts.h"
#include "messaging_test_support.h"

#include "app/messaging/im_sync_adapters.h"

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

// Each row is parsed with fallback channel "dflt" and fallback type 1. In bad_type_uses_default,
// channelType 0 gives way to 1 and the message has no id, so its client number is built from type,
// channel and sequence: server-1-dflt-1. With an id the number is "server-" plus that id, and a
// non-blank messageIdStr is preferred to messageId.
TEST(SyncAdaptersTest, MessagesAreDroppedOrFilledAsTheRulesSay)
{
    struct Case {
        const char *name;
        const char *json;
        // When this is false the parser returns no message, and the two expected values below are
        // not compared.
        bool kept;
        QString clientMsgNo;
        // Expected in seconds. A value in milliseconds is cut down, so 1700000000123 becomes
        // 1700000000, while a value already in seconds is kept even when it arrives as a string.
        qint64 timestamp;
    };
    const std::vector<Case> cases = {
        {"no_sequence", R"({"messageSeq": 0, "channelId": "c"})", false, {}, 0},
        {"bad_type_uses_default", R"({"messageSeq": 1, "channelType": 0})", true, "server-1-dflt-1", 0},
        {"id_str_gives_client_no", R"({"messageSeq": 2, "messageIdStr": " 77 ", "messageId": 5})", true, "server-77", 0},
        {"message_id_fallback", R"({"messageSeq": 2, "messageId": 5})", true, "server-5", 0},
        {"own_client_no", R"({"messageSeq": 2, "clientMsgNo": " app-1 ", "timestamp": 1700000000123})", true, "app-1",
         1700000000},
        {"seconds_stay", R"({"messageSeq": 2, "timestamp": "1700000000"})", true, "server-1-dflt-2", 1700000000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = parseSyncMessage(Json::parse(c.json), QStringLiteral("dflt"), 1);
        // An ASSERT ends the whole test at the first mismatch, so later rows do not run. The trace
        // above names the row that failed.
        ASSERT_EQ(message.has_value(), c.kept);
        if (message) {
            EXPECT_EQ(message->clientMsgNo, c.clientMsgNo);
            EXPECT_EQ(message->timestamp, c.timestamp);
        }
    }
    // A blank channelId is trimmed to nothing and the fallback is tried. With an empty fallback
    // too, the message belongs to no channel and is dropped.
    EXPECT_FALSE(parseSyncMessage(Json::parse(R"({"messageSeq": 1, "channelId": "  "})"), QString(), 1).has_value());
    EXPECT_EQ(parseSyncMessage(Json::parse(R"({"messageSeq": 1, "channelId": "  "})"), "dflt", 1)->channelId, "dflt");
    // A blank fromUid does not count as present, so the reader moves on to the other spelling,
    // fromUID. The message names no channelType, so it takes the 2 passed in.
    const auto fromUpper = parseSyncMessage(Json::parse(R"({"messageSeq": 1, "fromUid": " ", "fromUID": "u9"})"), "c", 2);
    EXPECT_EQ(fromUpper->fromUid, QStringLiteral("u9"));
    EXPECT_EQ(fromUpper->channelType, 2);
}

TEST(SyncAdaptersTest, NumbersThatDoNotFitReadAsAbsent)
{
    // Fractions are cut towards zero and numeric strings are trimmed first. 9223372036854775807 is
    // the largest qint64 and is kept; one more reads as 0 instead of wrapping to a negative
    // number.
    const std::pair<const char *, qint64> integers[] = {
        {"42", 42}, {"42.9", 42}, {"\" 42 \"", 42}, {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", 0}, {"18446744073709551615", 0}, {"1e19", 0}, {"-1e19", 0}, {"1.5e300", 0},
        {"-1.5e300", 0}, {"\"1e19\"", 0}, {"\"NaN\"", 0}, {"\"99999999999999999999\"", 0},
    };
    for (const auto &[json, value] : integers) {
        SCOPED_TRACE(json);
        EXPECT_EQ(readSyncInt(Json::parse(json)), value);
    }
    // 4294967297 is 2^32 + 1. A plain narrowing cast would give 1, so 0 shows that the range is
    // checked before the value is narrowed.
    EXPECT_EQ(readSyncInt32(Json(4294967297LL)), 0);
    EXPECT_EQ(readSyncInt32(Json(-7)), -7);

    // A content type that does not fit counts as absent (a text message); a channel type or setting
    // that does not fit int takes its default.
    for (const char *type : {"1e19", "-1e19", "1.5e300", "18446744073709551615"}) {
        SCOPED_TRACE(type);
        // The type is spliced in without quotes so that the JSON parser meets a real number,
        // either a double or an unsigned 64-bit integer, not a string.
        const std::string json = std::string(R"({"messageSeq": 3, "channelType": 4294967298, "setting": 1e10, "type": )")
                                 + type + R"(, "contentObject": " hi "})";
        const auto message = parseSyncMessage(Json::parse(json), QStringLiteral("c"), 2);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->channelType, 2);
        // 1e10 is above the int maximum of 2147483647, so the setting falls back to 0.
        EXPECT_EQ(message->setting, 0);
        // There is no "text" key here, unlike the case below where the message itself says type 1.
        // The content is still trimmed from " hi " to "hi".
        EXPECT_EQ(message->payload, Json::parse(R"({"content": "hi", "type": 1})"));
    }
}

TEST(SyncAdaptersTest, ContentIsNormalisedPerKind)
{
    struct Case {
        const char *name;
        const char *message;
        // The whole normalised content, so a key left over from the input fails the case just as a
        // missing one does.
        const char *expected;
    };
    // For an image, the map under "content" is lifted to the top level and its siblings, such as
    // "w", stay. For a file, a "type" inside the content is a MIME type: it moves to mimeType
    // unless one is already there, and the message's own number takes its place. In
    // file_mime_kept, "a/b" is therefore discarded and "c/d" stays.
    const std::vector<Case> cases = {
        {"text_from_plain_content", R"({"type": 1, "contentObject": "  hi  "})", R"({"content": "hi", "text": "hi", "type": 1})"},
        {"text_from_map", R"({"type": 1, "contentObject": {"text": " yo ", "x": 1}})",
         R"({"text": "yo", "x": 1, "content": "yo", "type": 1})"},
        {"message_text_wins", R"({"type": 1, "text": "top", "contentObject": "inner"})",
         R"({"content": "top", "text": "top", "type": 1})"},
        {"image_flattened", R"({"type": 2, "contentObject": {"type": 2, "content": {"url": "http://x/a.png"}, "w": 3}})",
         R"({"w": 3, "url": "http://x/a.png", "type": 2})"},
        {"file_mime_from_type", R"({"type": 8, "contentObject": {"type": "application/pdf", "name": "a.pdf"}})",
         R"({"type": 8, "name": "a.pdf", "mimeType": "application/pdf"})"},
        {"file_mime_kept", R"({"type": 8, "contentObject": {"type": "a/b", "mimeType": "c/d"}})",
         R"({"type": 8, "mimeType": "c/d"})"},
        {"other_plain_content", R"({"type": 9, "contentObject": " raw "})", R"({"content": "raw", "type": 9})"},
        {"type_zero_is_text", R"({"type": 0, "contentObject": {"a": 1}})", R"({"a": 1, "type": 1})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json result = normalizeSyncContent(Json::parse(c.message));
        const Json expected = Json::parse(c.expected);
        // Key order does not matter to the store; compare as unordered maps.
        EXPECT_EQ(nlohmann::json::parse(result.dump()), nlohmann::json::parse(expected.dump())) << result.dump();
    }
}

TEST(SyncAdaptersTest, ConversationsTakeTheirRecentsAndLastClientNumber)
{
    // Four conversations go in and two come out: the one with an empty channelId and the one with
    // channelType 0 are dropped. The string "2" still counts as a channel type.
    const auto result = parseConversationSync(Json::parse(R"({"data": {"conversations": [
        {"channelId": " g1 ", "channelType": "2", "lastMsgSeq": 9, "timestamp": 1700000000999, "unread": 2, "version": 5,
         "recents": [{"messageSeq": 9, "clientMsgNo": "c9"}, {"messageSeq": 0}]},
        {"channelId": "", "channelType": 1},
        {"channelId": "u3", "channelType": 0},
        {"channelId": "u4", "channelType": 1, "lastClientMsgNo": "own"}
    ]}})"));
    ASSERT_EQ(result.conversations.size(), 2);
    const auto &group = result.conversations[0];
    EXPECT_EQ(group.channelId, QStringLiteral("g1"));
    EXPECT_EQ(group.channelType, 2);
    EXPECT_EQ(group.timestamp, 1700000000);
    // Recents pass through the same rule as synced messages, so the one with sequence 0 is gone.
    ASSERT_EQ(group.recents.size(), 1);
    // The recent names no channel and inherits the trimmed id of its conversation, "g1" and not "
    // g1 ".
    EXPECT_EQ(group.recents[0].channelId, QStringLiteral("g1"));
    // The conversation sent no lastClientMsgNo, so it comes from its recents. The last
    // conversation has its own, and that one is kept.
    EXPECT_EQ(group.lastClientMsgNo, QStringLiteral("c9"));
    EXPECT_EQ(result.conversations[1].lastClientMsgNo, QStringLiteral("own"));
}

// waitForTask lets a task's exception through to the test, so each failed call below that yields
// an empty result also shows that the callback caught the error itself.
TEST(SyncAdaptersTest, CallbacksPostExactBodiesAndNeverThrow)
{
    FakeBackend backend;
    backend.envelope("POST", QStringLiteral("/im/messages/sync"),
                     Json::parse(R"({"pageInfo": {"more": "1"}, "messages": [{"messageSeq": 4}, {"messageSeq": 0}]})"));
    auto client = kestrin::testing::loopbackClient(backend.baseUrl(), QStringLiteral("t"));
    const auto page = waitForTask(syncChannelFromServer(client, QStringLiteral("c1"), 2, 10, 0, 30, 1));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->more, 1);
    ASSERT_EQ(page->messages.size(), 1);
    EXPECT_EQ(page->messages[0].channelId, QStringLiteral("c1"));
    // The whole body is compared, so an additional key would fail too. The arguments 2, 10, 0, 30,
    // 1 land in channelType, startSeq, endSeq, limit and direction, in that order.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/sync")).first().json(),
              Json::parse(R"({"channelId": "c1", "channelType": 2, "startSeq": 10, "endSeq": 0, "limit": 30, "direction": 1})"));

    backend.envelope("POST", QStringLiteral("/im/conversations/sync"), Json{{"conversations", Json::array()}});
    // The user id does not travel in the body, and msgCount 10 is added by the callback, as no
    // argument carries it.
    kestrin::fakes::finishTask(syncConversationsFromServer(client, QStringLiteral("u1"), QStringLiteral("a:1:2|b:2:3"), 8));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/conversations/sync")).first().json(),
              Json::parse(R"({"version": 8, "lastMsgSeqs": "a:1:2|b:2:3", "msgCount": 10})"));

    // The same path now answers 500, which replaces the earlier envelope. A failed channel sync
    // gives no page at all, while a failed conversation sync gives a result with an empty list.
    backend.respond("POST", QStringLiteral("/im/messages/sync"), FakeResponse::text("boom", 500));
    EXPECT_FALSE(waitForTask(syncChannelFromServer(client, QStringLiteral("c1"), 2, 0, 0, 20, 0)).has_value());
    backend.respond("POST", QStringLiteral("/im/conversations/sync"), FakeResponse::text("boom", 500));
    EXPECT_TRUE(waitForTask(syncConversationsFromServer(client, QStringLiteral("u1"), {}, 0)).conversations.isEmpty());
    // Without a session nothing is asked.
    const int before = backend.requestCount();
    EXPECT_FALSE(waitForTask(syncChannelFromServer(nullptr, QStringLiteral("c1"), 2, 0, 0, 20, 0)).has_value());
    // The client is usable here, but an empty user id alone is enough to stop the call before it
    // is sent.
    EXPECT_TRUE(waitForTask(syncConversationsFromServer(client, QString(), {}, 0)).conversations.isEmpty());
    EXPECT_EQ(backend.requestCount(), before);
}
