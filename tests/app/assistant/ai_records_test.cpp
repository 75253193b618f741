// The AI records read from the service's JSON and written back, and the client-side message pages.
#include "app/assistant/ai_records.h"

#include <gtest/gtest.h>

using namespace kestrin::assistant;
using Json = nlohmann::ordered_json;

TEST(AiRecords, ConversationsKeepServiceOrderAndDropEntriesWithoutPositiveId)
{
    // Ids come as "sessionId" or "id", as text or as a number, and 7.9 is cut to 7, not rounded.
    // The entries with zero, a negative id or no object at all are dropped, which leaves two. A
    // blank title falls back to "新会话", and "lastMessage" supplies the preview.
    const Json data = Json::parse(R"([
        {"sessionId": "12", "title": "  "},
        {"id": 0, "title": "零"},
        {"id": -3},
        "not a map",
        {"id": 7.9, "title": "预算", "lastMessage": "上次", "messageCount": "4", "lastMessageAt": "2026-03-01 10:00:00"}
    ])");
    const QList<AiConversation> list = parseAiConversationList(data);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, 12);
    EXPECT_EQ(list[0].title, "新会话");
    EXPECT_EQ(list[1].id, 7);
    EXPECT_EQ(list[1].lastMessagePreview, "上次");
    EXPECT_EQ(list[1].messageCount, 4);
    // An object where a list is expected gives an empty list, not an error.
    EXPECT_TRUE(parseAiConversationList(Json::object()).isEmpty());
}

TEST(AiRecords, RolesAndErrorValues)
{
    // Each value goes through both functions, which judge it independently: 3 is the role TOOL and
    // also an error value, while "tool" is the same role but no error, and "error" is an error but
    // no known role.
    struct Case {
        const char *json;
        const char *role;
        bool error;
    };
    // A value may be bare or wrapped in an object with a "code", and digits count the same as
    // text. Null, the unknown 7 and words that name no role end up as ASSISTANT.
    const Case cases[] = {
        {R"({"code": 2})", "SYSTEM", false}, {R"(7)", "ASSISTANT", false},   {R"("用户")", "USER", false},
        {R"(null)", "ASSISTANT", false},     {R"("tool")", "TOOL", false},   {R"({"code": "3"})", "TOOL", true},
        {R"(0)", "USER", false},             {R"("error")", "ASSISTANT", true}, {R"("错误")", "ASSISTANT", true},
        {R"("2")", "SYSTEM", false},         {R"(3)", "TOOL", true},
    };
    for (const Case &c : cases) {
        const Json value = Json::parse(c.json);
        EXPECT_EQ(normalizeAiRole(value), c.role) << c.json;
        EXPECT_EQ(isAiErrorValue(value), c.error) << c.json;
    }
}

TEST(AiRecords, MessageFieldsCardsAndErrorText)
{
    // With a usable card present, the reply JSON is built from the cards and the message's own
    // contentJson is ignored. The empty array and the empty object give no block, and the action
    // with a blank label is dropped. Content type 3 marks an error, so the trimmed text is also
    // copied to errorText.
    const auto withCards = parseAiMessage(Json::parse(R"({
        "messageId": 5, "sessionId": 9, "contentText": " 好的 ", "role": 1, "contentType": 3,
        "contentJson": "{\"ignored\":true}", "status": "DONE", "clientMsgNo": "app-ai-1",
        "cards": [{"title": "审批", "content": "两条", "data": {"items": [{"id": 1}], "total": 2},
                   "actions": [{"actionCode": "open", "label": "打开", "payload": {"x": 1}},
                               {"actionCode": "skip", "label": "  "}]},
                  [], {}]
    })"));
    ASSERT_TRUE(withCards.has_value());
    EXPECT_EQ(withCards->id, 5);
    EXPECT_EQ(withCards->conversationId, 9);
    EXPECT_EQ(withCards->content, "好的");
    EXPECT_EQ(withCards->errorText, "好的");
    // Compared as text, so the key order counts as well. "DONE" becomes "COMPLETED", the card's
    // content becomes the subtitle, its data appears as items and again whole as meta, and its
    // action moves up to the reply. That action has no type, so its code "open" fills both id and
    // type.
    EXPECT_EQ(withCards->contentJson,
              R"({"messageId":5,"role":"ASSISTANT","status":"COMPLETED","kind":"AI_REPLY","summaryText":"好的",)"
              R"("blocks":[{"type":"CARD","title":"审批","subtitle":"两条","items":[{"id":1}],"meta":{"items":[{"id":1}],"total":2}}],)"
              R"("actions":[{"id":"open","type":"open","label":"打开","payload":{"x":1}}],"serverState":{"sessionId":9}})");

    // An empty card list does not replace the message's own contentJson, which is kept with the
    // outer white space trimmed. Content type "2" is no error, and a missing role reads as
    // ASSISTANT.
    const auto emptyCards = parseAiMessage(Json::parse(R"({"id": 1, "conversationId": 2, "cards": [], "contentJson": " {\"a\":1} ", "contentType": "2"})"));
    ASSERT_TRUE(emptyCards.has_value());
    EXPECT_EQ(emptyCards->contentJson, "{\"a\":1}");
    EXPECT_FALSE(emptyCards->errorText.has_value());
    EXPECT_EQ(emptyCards->role, "ASSISTANT");

    // A message needs both its own id and that of its conversation; either one alone gives
    // nothing.
    EXPECT_FALSE(parseAiMessage(Json::parse(R"({"id": 1})")).has_value());
    EXPECT_FALSE(parseAiMessage(Json::parse(R"({"conversationId": 1})")).has_value());
}

TEST(AiRecords, ReplyContentReadsAndWritesInKeyOrder)
{
    // The keys stand in reverse on purpose, so the expected text below shows that writing follows
    // a fixed order and not the order read. Blank or empty values (status, style, payload, meta)
    // are left out. The block without a type, the action with a blank type and the item 1, which
    // is no object, are dropped.
    const Json value = Json::parse(R"({
        "serverState": {"sessionId": 3}, "actions": [{"id": "a", "type": "copy_text", "label": "复制", "style": " ", "payload": {}},
                                                     {"id": "b", "type": " ", "label": "x"}],
        "blocks": [{"type": "CARD", "items": [1, {"k": "v"}], "meta": {}}, {"title": "no type"}],
        "showSummaryText": " TRUE ", "summaryText": "总结", "kind": "AI_REPLY", "status": "", "role": "ASSISTANT", "messageId": "8"
    })");
    const auto content = parseAiReplyContent(value);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->messageId, 8);
    EXPECT_EQ(content->showSummaryText, true);
    EXPECT_FALSE(content->status.has_value());
    ASSERT_EQ(content->blocks.size(), 1);
    EXPECT_EQ(content->blocks[0].items.size(), 1);
    ASSERT_EQ(content->actions.size(), 1);
    EXPECT_EQ(compactJsonText(aiReplyContentJson(*content)),
              R"({"messageId":8,"role":"ASSISTANT","kind":"AI_REPLY","summaryText":"总结","showSummaryText":true,)"
              R"("blocks":[{"type":"CARD","items":[{"k":"v"}]}],"actions":[{"id":"a","type":"copy_text","label":"复制"}],)"
              R"("serverState":{"sessionId":3}})");

    // "0" and false both mean false, while the unknown word "no" leaves the flag unset. The
    // comparison includes quotes because the text is JSON source.
    for (const char *text : {R"("0")", R"("no")", R"(false)"}) {
        Json flag = value;
        flag["showSummaryText"] = Json::parse(text);
        const auto read = parseAiReplyContent(flag);
        EXPECT_EQ(read->showSummaryText, std::string(text) == "\"no\"" ? std::nullopt : std::optional(false)) << text;
    }
    EXPECT_FALSE(parseAiReplyContent(Json::object()).has_value());
    EXPECT_FALSE(parseAiReplyContent(Json::array()).has_value());
}

TEST(AiRecords, ContentJsonThatIsNoObjectGivesNoReply)
{
    // Blank text, broken JSON, values of another kind and an empty object all give no reply, and
    // none of them may throw.
    for (const char *text : {"", "   ", "not json", "[1,2]", "\"text\"", "{}", "{\"summaryText\":"}) {
        AiMessage message;
        message.contentJson = QString::fromUtf8(text);
        EXPECT_FALSE(aiReplyContentOf(message).has_value()) << text;
    }
    AiMessage message;
    // White space around a valid object does no harm.
    message.contentJson = QStringLiteral(R"( {"summaryText":"在"} )");
    EXPECT_EQ(aiReplyContentOf(message)->summaryText, "在");
}

TEST(AiRecords, PagesCountFromTheNewestAndEndEmpty)
{
    Json data = Json::array();
    // The ids run from 45 down to 1, while the expected pages ascend, so the pages must be sorted.
    for (int id = 45; id >= 1; --id)  // out of order on purpose
        data.push_back(Json{{"id", id}, {"conversationId", 1}});
    // If it were kept, it would lead the first page as the highest id and raise the total to 46.
    data.push_back(Json{{"id", 99}});  // no conversation: dropped
    const auto ids = [](const AiMessagePage &page) {
        QList<qint64> list;
        for (const AiMessage &message : page.messages)
            list.append(message.id);
        return list;
    };
    // Both ends are included, so range(26, 45) holds 20 ids.
    const auto range = [](qint64 from, qint64 to) {
        QList<qint64> list;
        for (qint64 id = from; id <= to; ++id)
            list.append(id);
        return list;
    };
    struct Case {
        int page;
        QList<qint64> expected;
    };
    // Page 1 holds the newest 20 of 45, page 2 the 20 before them and page 3 the remaining five.
    // Page 4 is past the end and empty, yet still reports the total of 45. Page 0 is treated as
    // page 1.
    const Case cases[] = {{1, range(26, 45)}, {2, range(6, 25)}, {3, range(1, 5)}, {4, {}}, {0, range(26, 45)}};
    for (const Case &c : cases) {
        const AiMessagePage page = pageAiMessages(data, c.page);
        EXPECT_EQ(ids(page), c.expected) << c.page;
        EXPECT_EQ(page.total, 45);
        EXPECT_EQ(page.pageSize, 20);
    }
    EXPECT_EQ(pageAiMessages(Json::object(), 1).total, 0);
}
