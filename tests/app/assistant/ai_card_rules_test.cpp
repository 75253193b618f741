// Reading result cards: their kind, amounts, rates and action types.
#include "app/assistant/ai_card_rules.h"

#include <gtest/gtest.h>

using namespace kestrin::assistant;
using Json = nlohmann::ordered_json;

namespace {

// The defaults let a case give only the part that should decide its kind. A title or meta left out
// stays nullopt, which differs from an empty text.
AiCardBlock block(QString type, std::optional<QString> title = std::nullopt, QList<Json> items = {}, std::optional<Json> meta = std::nullopt)
{
    AiCardBlock made;
    made.type = std::move(type);
    made.title = std::move(title);
    made.items = std::move(items);
    made.meta = std::move(meta);
    return made;
}

}  // namespace

TEST(AiCardRules, KindFromTextsThenFromItemKeys)
{
    struct Case {
        const char *name;
        AiCardBlock block;
        AiCardKind kind;
    };
    // 合同审批 holds the words of two kinds and must read as approval, which fixes the precedence.
    // Cases without a title leave the decision to an item key or a meta value, where the capital
    // in "Contract" does not hinder the match.
    const Case cases[] = {
        {"budget title", block(QStringLiteral("CARD"), QStringLiteral("部门预算")), AiCardKind::budget},
        {"plan date key", block(QStringLiteral("CARD"), std::nullopt, {Json{{"planDate", "2026-03-01"}}}), AiCardKind::receivable},
        {"contract and approval", block(QStringLiteral("CARD"), QStringLiteral("合同审批")), AiCardKind::approval},
        {"meta value", block(QStringLiteral("CARD"), std::nullopt, {}, Json{{"scene", "Contract"}}), AiCardKind::contract},
        {"payment risk", block(QStringLiteral("CARD"), QStringLiteral("付款风险")), AiCardKind::receivable},
        {"assignee key", block(QStringLiteral("LIST"), std::nullopt, {Json{{"currentAssigneeName", "李"}}}), AiCardKind::approval},
        {"remain key", block(QStringLiteral("LIST"), std::nullopt, {Json{{"remainAmount", 1}}}), AiCardKind::budget},
        {"sign date key", block(QStringLiteral("LIST"), std::nullopt, {Json{{"signDate", "x"}}}), AiCardKind::contract},
        {"nothing", block(QStringLiteral("LIST"), QStringLiteral("结果"), {Json{{"name", "x"}}}), AiCardKind::generic},
    };
    for (const Case &c : cases)
        EXPECT_EQ(aiCardKind(c.block), c.kind) << c.name;
}

TEST(AiCardRules, NumbersAndAmounts)
{
    struct Case {
        Json value;
        std::optional<double> number;
    };
    // Currency sign, separators, unit and blanks are dropped, so " ¥1,234.50元 " becomes 1234.5. A
    // percent sign goes too, but without scaling: "-3.5%" is -3.5 here. A minus between digits
    // makes the text no number.
    const Case numbers[] = {
        {Json(" ¥1,234.50元 "), 1234.5}, {Json("-"), std::nullopt}, {Json("--"), std::nullopt}, {Json("."), std::nullopt},
        {Json("abc"), std::nullopt},     {Json(12), 12},            {Json("1-2"), std::nullopt}, {Json(nullptr), std::nullopt},
        {Json("-3.5%"), -3.5},
    };
    for (const Case &c : numbers)
        EXPECT_EQ(parseAiNumber(c.value), c.number) << c.value.dump();

    // At most two decimals stay, halves go away from zero and trailing zeros fall off. 1.005 must
    // give 1.01 although its nearest double lies just below it, so rounding value * 100 directly
    // would give 1. A value that rounds to zero loses its minus.
    const std::pair<double, const char *> amounts[] = {
        {1234567, "1,234,567"}, {1234.5, "1,234.5"}, {-0.125, "-0.13"}, {1000.001, "1,000"}, {1.005, "1.01"},
        {0.5, "0.5"},          {-1234.5, "-1,234.5"}, {999.999, "1,000"}, {-0.001, "0"}, {100, "100"},
    };
    for (const auto &[value, text] : amounts)
        EXPECT_EQ(formatAiAmount(value), text) << value;

    // The first key with a text wins even when that text is no number: " -- " comes back trimmed
    // and applyAmount's 3 is not reached.
    const Json item = Json::parse(R"({"amount": " -- ", "totalAmount": "待定", "applyAmount": 3, "x": "¥1,234.50元"})");
    EXPECT_EQ(readAiAmountText(item, {QStringLiteral("amount"), QStringLiteral("applyAmount")}), "--");
    EXPECT_EQ(readAiAmountText(item, {QStringLiteral("missing"), QStringLiteral("totalAmount")}), "待定");
    EXPECT_EQ(readAiAmountText(item, {QStringLiteral("x")}), "1,234.5");
    EXPECT_FALSE(readAiAmountText(item, {QStringLiteral("missing")}).has_value());
}

TEST(AiCardRules, RatesAndTheirPercentText)
{
    // A percent sign divides by 100, so "0.5%" is 0.005. Without one, 85 counts as percent while
    // 0.85 is taken as the ratio itself.
    const Json item = Json::parse(R"({"a": "85%", "b": 85, "c": 0.85, "d": "0.5%", "e": "  ", "f": "x", "g": "105%"})");
    const std::pair<const char *, std::optional<double>> rates[] = {
        {"a", 0.85}, {"b", 0.85}, {"c", 0.85}, {"d", 0.005}, {"e", std::nullopt}, {"f", std::nullopt}, {"g", 1.05}};
    for (const auto &[key, rate] : rates) {
        const auto read = readAiRate(item, {QString::fromLatin1(key)});
        ASSERT_EQ(read.has_value(), rate.has_value()) << key;
        if (rate)
            EXPECT_NEAR(*read, *rate, 1e-12) << key;
    }
    // Blank and non-numeric entries are passed over here, unlike in readAiAmountText, so the third
    // key supplies the rate.
    EXPECT_NEAR(*readAiRate(item, {QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("b")}), 0.85, 1e-12);
    // 12.5 is rounded to a whole 13%, while 2.5 keeps its decimal.
    const std::pair<double, const char *> percents[] = {{0.75, "75%"}, {0.125, "13%"}, {0.025, "2.5%"}, {1.05, "105%"}, {0.5, "50%"}, {0.03, "3%"}};
    for (const auto &[rate, text] : percents)
        EXPECT_EQ(aiRatePercentText(rate), text) << rate;
}

TEST(AiCardRules, ActionTypesAndFirstTexts)
{
    // Hyphens are accepted for SUBMIT-PROMPT and invoke-action but not for open-url, so this is no
    // general swap of hyphen and underscore.
    const std::pair<const char *, std::optional<QString>> types[] = {
        {" submit_prompt ", QStringLiteral("SUBMIT_PROMPT")}, {"SUBMIT-PROMPT", QStringLiteral("SUBMIT_PROMPT")},
        {"invoke-action", QStringLiteral("INVOKE_ACTION")},   {"open_url", QStringLiteral("OPEN_URL")},
        {"copy_text", QStringLiteral("COPY_TEXT")},           {"navigate", QStringLiteral("NAVIGATE")},
        {"open-url", std::nullopt},                           {"  ", std::nullopt},
    };
    for (const auto &[text, type] : types)
        EXPECT_EQ(parseAiActionType(QString::fromLatin1(text)), type) << text;
    // Null and blank entries are skipped, and a number counts as text.
    EXPECT_EQ(firstAiText({Json(nullptr), Json("  "), Json(7), Json("x")}), "7");
    EXPECT_FALSE(firstAiText({Json(" ")}).has_value());
}
