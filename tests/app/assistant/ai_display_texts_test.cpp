// What the AI views show: conversation titles, subtitles and search, message texts, dividers,
// visible cards and bubble widths.
#include "app/assistant/ai_display_texts.h"
#include "app/ui/format/clock.h"

#include <gtest/gtest.h>

using namespace kestrin::assistant;
using Json = nlohmann::ordered_json;

namespace {

// Builds a conversation with the id fixed at 1. The parameters put the preview before the time,
// while the aggregate takes the time first, so the two swap places in the initializer. Both are
// optional strings, so a mix-up would compile.
AiConversation conversation(QString title, std::optional<QString> preview, std::optional<QString> at = std::nullopt,
                            std::optional<qint64> count = std::nullopt)
{
    return AiConversation{1, std::move(title), std::move(at), std::move(preview), count};
}

// The reply JSON is stored as text in contentJson, so aiBubbleText has to read the actions back
// out of the message instead of being handed them.
AiMessage reply(const QString &content, const Json &replyJson)
{
    AiMessage message;
    message.id = 3;
    message.role = QStringLiteral("ASSISTANT");
    message.content = content;
    message.contentJson = compactJsonText(replyJson);
    return message;
}

}  // namespace

TEST(AiDisplayTexts, TitlesAndSubtitles)
{
    // Pins the current time to 15:00 on 10 March 2026. Without it the expected "09:05" and "昨天"
    // would hold on one day only.
    const kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    struct Case {
        const char *name;
        AiConversation conversation;
        QString title;
        QString subtitle;
    };
    // A generic title gives way to the preview with its white space collapsed, and the subtitle
    // then leaves the preview out. The sample preview is shown as the question it belongs to. With
    // neither time nor count the subtitle is "-". A conversation with its own title keeps it,
    // moves the preview into the subtitle and drops a count of zero.
    const Case cases[] = {
        {"generic title, preview with runs of white space", conversation(QStringLiteral("企业AI助手"), QStringLiteral("预算\n  执行  情况"),
                                                                         QStringLiteral("2026-03-10 09:05:00"), 3),
         QStringLiteral("预算 执行 情况"), QStringLiteral("09:05 · 3 条消息")},
        {"sample preview", conversation(QStringLiteral("新会话"), QStringLiteral("销售部门预算执行率 87%，研发费用超支 12%。")),
         QStringLiteral("帮我看一下当前预算执行情况。"), QStringLiteral("-")},
        {"nothing at all", conversation(QStringLiteral("新会话"), std::nullopt), QStringLiteral("新会话"), QStringLiteral("-")},
        {"own title with preview and a zero count", conversation(QStringLiteral("合同回款"), QStringLiteral("XX 已回款"),
                                                                 QStringLiteral("2026-03-09 10:00:00"), 0),
         QStringLiteral("合同回款"), QStringLiteral("XX 已回款 · 昨天")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(aiConversationTitle(c.conversation), c.title) << c.name;
        EXPECT_EQ(aiConversationSubtitle(c.conversation), c.subtitle) << c.name;
    }
    // Reads the last case by index, so a case inserted before it changes what is checked here.
    // Unlike the subtitle, the header leaves out the preview and does print the count of zero.
    EXPECT_EQ(aiHeaderSubtitle(cases[3].conversation, QStringLiteral("星河")), "昨天 · 0 条消息");
    EXPECT_EQ(aiHeaderSubtitle(std::nullopt, QStringLiteral("星河")), "企业空间 · 星河");
    // The search ignores case, and the next check finds a word that stands only in the preview.
    EXPECT_TRUE(matchesAiHistoryQuery(conversation(QStringLiteral("BUDGET Review"), std::nullopt), QStringLiteral("budget")));
    EXPECT_TRUE(matchesAiHistoryQuery(conversation(QStringLiteral("新会话"), QStringLiteral("XX 已回款")), QStringLiteral("回款")));
    EXPECT_FALSE(matchesAiHistoryQuery(conversation(QStringLiteral("预算"), std::nullopt), QStringLiteral("合同")));
}

TEST(AiDisplayTexts, DividersAndTheirLabels)
{
    AiMessage first;
    first.createTime = QStringLiteral("2026-03-10 09:00:00");
    // The limit is five minutes, inclusive: 09:04:59 is 299 seconds after the first message and
    // gets no divider, 09:05:00 is 300 seconds after it and gets one.
    AiMessage almost = first;
    almost.createTime = QStringLiteral("2026-03-10 09:04:59");
    AiMessage five = first;
    five.createTime = QStringLiteral("2026-03-10 09:05:00");
    // Has no creation time. A missing time on either side of the pair forces a divider, since no
    // gap can be worked out.
    AiMessage untimed;
    EXPECT_TRUE(needsAiTimeDivider(nullptr, first));
    EXPECT_FALSE(needsAiTimeDivider(&first, almost));
    EXPECT_TRUE(needsAiTimeDivider(&first, five));
    EXPECT_FALSE(needsAiTimeDivider(&five, first));  // earlier than the one before
    EXPECT_TRUE(needsAiTimeDivider(&first, untimed));
    EXPECT_TRUE(needsAiTimeDivider(&untimed, first));

    // The labels take the current time as an argument, so this test needs no clock override.
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
    const auto millis = [](QDate day, QTime time) { return QDateTime(day, time).toMSecsSinceEpoch(); };
    // Zero milliseconds stands for an unknown time and reads as "just now", not as a date in 1970.
    EXPECT_EQ(aiTimeDividerLabel(0, now), "刚刚");
    EXPECT_EQ(aiTimeDividerLabel(millis(QDate(2026, 3, 10), QTime(9, 5)), now), "09:05");
    EXPECT_EQ(aiTimeDividerLabel(millis(QDate(2026, 3, 9), QTime(23, 59)), now), "昨天 23:59");
    // Anything before yesterday shows month and day with the time, but no year.
    EXPECT_EQ(aiTimeDividerLabel(millis(QDate(2026, 1, 2), QTime(8, 1)), now), "01-02 08:01");
}

TEST(AiDisplayTexts, BubbleTextCutsTheLeadInOnlyWithActions)
{
    // The labels 甲 and 乙 are the options that the text below lists after its lead-in, so the chips
    // would repeat them.
    const Json actions = Json::parse(R"({"actions": [{"id": "a", "type": "x", "label": "甲"}, {"id": "b", "type": "x", "label": "乙"}]})");
    const QString text = QStringLiteral("找到两个流程。 可参考以下候选：甲、乙");
    EXPECT_EQ(aiBubbleText(reply(text, actions)), "找到两个流程。");
    // The same text stays whole when the reply JSON holds no actions, because no chips would then
    // show the options.
    EXPECT_EQ(aiBubbleText(reply(text, Json{{"summaryText", "s"}})), text);
    // Here the lead-in opens the text, so cutting it would leave an empty bubble; the text is kept
    // whole.
    EXPECT_EQ(aiBubbleText(reply(QStringLiteral("参考以下候选：甲"), actions)), "参考以下候选：甲");
    // Only the role changes here: a user's own words are not cut, even with the same actions
    // attached.
    AiMessage user = reply(text, actions);
    user.role = QStringLiteral("USER");
    EXPECT_EQ(aiBubbleText(user), text);

    // The content is empty, so the text comes from summaryText in the JSON.
    AiMessage placeholder;
    placeholder.role = QStringLiteral("ASSISTANT");
    placeholder.contentJson = QStringLiteral(R"({"role":"ASSISTANT","status":"STREAMING","summaryText":"AI 正在处理中..."})");
    EXPECT_EQ(aiMessageText(placeholder), "AI 正在处理中...");
    // With neither content nor JSON, the error text is used, trimmed. Once that is reset as well,
    // the result is an empty string.
    AiMessage failed;
    failed.errorText = QStringLiteral(" 出错 ");
    EXPECT_EQ(aiMessageText(failed), "出错");
    failed.role = QStringLiteral("user");
    failed.errorText.reset();
    EXPECT_EQ(aiMessageText(failed), "");
}

TEST(AiDisplayTexts, CardsRepeatedByChipsAreHidden)
{
    const auto actions = [](QStringList labels) {
        QList<AiCardAction> list;
        for (const QString &label : labels)
            list.append(AiCardAction{label, QStringLiteral("x"), label, std::nullopt, std::nullopt});
        return list;
    };
    // This card has no items to compare. Its title alone marks it as a list of candidates, so one
    // chip is enough to hide it, while without chips it stays.
    AiCardBlock candidates{QStringLiteral("CARD"), QStringLiteral("候选流程"), std::nullopt, std::nullopt, {}, std::nullopt};
    EXPECT_TRUE(isCardRepeatedByChips(candidates, actions({QStringLiteral("甲")})));
    EXPECT_FALSE(isCardRepeatedByChips(candidates, {}));
    // The names to compare are 差旅报销, 采购申请 and Leave, taken from both the "name" and the "code" of
    // the items.
    AiCardBlock templates{QStringLiteral("CARD"), QStringLiteral("流程模板"), std::nullopt, std::nullopt,
                          {Json{{"name", "差旅报销"}, {"code", "采购申请"}}, Json{{"name", "Leave"}}}, std::nullopt};
    // One of three chips matches an item, which is too few to hide the card. In the next line two
    // of three match, and that is enough.
    EXPECT_FALSE(isCardRepeatedByChips(templates, actions({QStringLiteral("差旅报销"), QStringLiteral("付款"), QStringLiteral("用印")})));
    EXPECT_TRUE(isCardRepeatedByChips(templates, actions({QStringLiteral("差旅报销"), QStringLiteral("采购申请"), QStringLiteral("用印")})));
    // Labels are compared without regard to case. The blank label after it matches nothing.
    EXPECT_TRUE(isCardRepeatedByChips(templates, actions({QStringLiteral("leave")})));
    EXPECT_FALSE(isCardRepeatedByChips(templates, actions({QStringLiteral("  ")})));

    AiReplyContent content;
    content.blocks = {candidates, templates};
    // The single chip hides the candidate card but matches no template, so just the second card is
    // left.
    content.actions = actions({QStringLiteral("用印")});
    const QList<AiCardBlock> visible = visibleAiCardBlocks(content);
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible[0].title, "流程模板");
}

TEST(AiDisplayTexts, BubbleWidths)
{
    // At 1000 px the limits are 66% and 64% of the width. The same shares of 250 would be 165 and
    // 160, but the results are 154 and 146, which is 96 and 104 px less than the full width.
    EXPECT_EQ(aiBubbleMaxWidth(1000, true), 660);
    EXPECT_EQ(aiBubbleMaxWidth(1000, false), 640);
    EXPECT_EQ(aiBubbleMaxWidth(250, true), 154);
    EXPECT_EQ(aiBubbleMaxWidth(250, false), 146);
}
