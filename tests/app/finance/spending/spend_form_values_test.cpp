// How the spend forms read typed amounts, counts, months and draft numbers, and how categories
// are recognised.
#include "app/finance/spending/expense_lines.h"
#include "app/finance/spending/reimbursement_categories.h"
#include "app/finance/spending/spend_form_values.h"

#include <gtest/gtest.h>

namespace spend_form_values_test_scope {
using namespace kestrin::finance;

namespace spend_form_values_test {

// The optional result is flattened to text, "null" standing for no value, so one table covers both
// figures that read and text that is refused. Empty text reads as 0, not as a refusal; a third
// decimal (12.345) or broken grouping (1,2,3) is refused.
TEST(SpendFormValues, TypedAmountsKeepTheExactDecimal)
{
    struct Case { const char *typed; const char *json; };
    const Case cases[] = {
        {"1,200.50", "1200.5"}, {" 5000 ", "5000.0"}, {"abc", "null"},  {"", "0.0"}, {"0.1", "0.1"},
        {"1,2,3", "null"},      {"-8", "-8.0"},        {"12元", "null"}, {"99999999999999999999999", "null"},
        {"１２．５", "12.5"},     {"12.345", "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto amount = typedSpendAmount(QString::fromUtf8(c.typed));
        // Comparing the dumped text rather than a double shows a lost digit. A whole amount keeps
        // one decimal: 5000 dumps as 5000.0.
        EXPECT_EQ(amount ? amountJson(*amount).dump() : std::string("null"), c.json);
        // The field marks what does not read, and a negative too: no spend figure is below 0.
        EXPECT_EQ(typedFigureProblem(QString::fromUtf8(c.typed), kestrin::ui::NumberKind::amount).has_value(),
                  !amount || amount->isNegative());
    }
}

// The two functions part only on null and blank text, where one gives "0" and the other an empty
// field. Text that is no number, such as "x", gives "0" from both.
TEST(SpendFormValues, NumbersBackIntoFields)
{
    struct Case { const char *json; const char *text; const char *orBlank; };
    const Case cases[] = {
        {"5000", "5000", "5000"}, {"1234.5", "1234.5", "1234.5"}, {"5000.0", "5000", "5000"}, {R"("12.50")", "12.5", "12.5"},
        {"null", "0", ""},        {R"("  ")", "0", ""},           {R"("x")", "0", "0"},      {"0", "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json value = Json::parse(c.json);
        EXPECT_EQ(numberInputText(value), QString::fromUtf8(c.text));
        EXPECT_EQ(numberTextOrBlank(value), QString::fromUtf8(c.orBlank));
    }
}

TEST(SpendFormValues, CountsAndDecimalsOfLineFields)
{
    struct Case { const char *typed; std::optional<qint64> count; const char *decimal; };
    const Case cases[] = {
        {"2", 2, "2.0"},     {"2.5", std::nullopt, "2.5"}, {"1,000", 1000, "1000.0"}, {"", std::nullopt, "null"},
        {" 0 ", 0, "0.0"},   {"两晚", std::nullopt, "null"}, {"2.0", 2, "2.0"},  // zeros after the point are no part
        {"1,5", std::nullopt, "null"},  {"-1", std::nullopt, "-1.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        // Only a whole figure of 0 or more is a count: 2.0 gives 2, while 2.5 and -1 give none.
        EXPECT_EQ(countOrNull(typed), c.count);
        // parseCountInput folds "no count" into 0, so only countOrNull tells an empty field from a
        // typed 0.
        EXPECT_EQ(parseCountInput(typed), c.count.value_or(0));
        // Unlike typedSpendAmount, an empty field gives no decimal here, not 0.
        const auto decimal = decimalOrNull(typed, kestrin::ui::NumberKind::quantity);
        EXPECT_EQ(decimal ? amountJson(*decimal).dump() : std::string("null"), c.decimal);
    }
}

TEST(SpendFormValues, FeeMonthIsFourDigitsAndAMonth)
{
    for (const char *month : {"2026-04", " 2026-04 ", "1999-12", "2026-01"})
        EXPECT_TRUE(isValidFeeMonth(QString::fromUtf8(month))) << month;
    // Full-width digits are refused here, although the amount fields accept them.
    for (const char *month : {"2026-4", "2026-13", "2026-00", "26-04", "2026/04", "２０２６-04", ""})
        EXPECT_FALSE(isValidFeeMonth(QString::fromUtf8(month))) << month;
}

TEST(SpendFormValues, PickAllowedOptionFallsBackToTheFirst)
{
    const QStringList options = {QStringLiteral("差旅借支"), QStringLiteral("项目备用金")};
    // The stored value is trimmed before it is matched; the option itself is returned.
    EXPECT_EQ(pickAllowedOption(options, Json(" 项目备用金 ")), "项目备用金");
    // A value outside the options, like a null one below, selects the first option.
    EXPECT_EQ(pickAllowedOption(options, Json("项目借支")), "差旅借支");
    EXPECT_EQ(pickAllowedOption(options, Json()), "差旅借支");
}

TEST(SpendFormValues, PurchaseAmountIsTheProductRoundedOnceToCents)
{
    // An exact half cent goes up: 1.5 × 12.35 = 18.525 gives 18.53.
    EXPECT_EQ(purchaseAmountText(QStringLiteral("1.5"), QStringLiteral("12.35")), "18.53");  // 18.525
    // 3 × 2.675 = 8.025 gives 8.03. Rounding the price first would give 3 × 2.68 = 8.04.
    EXPECT_EQ(purchaseAmountText(QStringLiteral("3"), QStringLiteral("2.675")), "8.03");
    // 0.00333 rounds to no cents, and trailing zeros are dropped, so the text is "0" and not
    // "0.00".
    EXPECT_EQ(purchaseAmountText(QStringLiteral("0.333"), QStringLiteral("0.01")), "0");
    EXPECT_EQ(purchaseAmountText(QStringLiteral("3"), QStringLiteral("1.1")), "3.3");
    EXPECT_EQ(purchaseAmountText(QStringLiteral("2"), QStringLiteral("50")), "100");
    EXPECT_EQ(purchaseAmountText(QStringLiteral("0.1"), QStringLiteral("0.2")), "0.02");
    EXPECT_EQ(purchaseAmountText(QStringLiteral("1,000"), QStringLiteral("x")), "0");
}

// Aliases and surrounding spaces are resolved for both functions, so a stored alias still finds
// its code. A code is not a name: "EXP02" comes back unchanged and has no code of its own.
TEST(SpendFormValues, CategoriesByNameOrAlias)
{
    struct Case { const char *stored; const char *normalized; const char *code; };
    const Case cases[] = {
        {"业务招待费用报销", "业务招待费报销", "EXP03"}, {" 会议费用报销 ", "培训/会议费报销", "EXP06"},
        {"采购费用报销", "采购类费用报销", "EXP08"},     {"差旅费用报销", "差旅费用报销", "EXP02"},
        {"EXP02", "EXP02", ""},                          {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(normalizeReimbursementCategory(QString::fromUtf8(c.stored)), QString::fromUtf8(c.normalized));
        EXPECT_EQ(reimbursementCategoryCode(QString::fromUtf8(c.stored)), QString::fromUtf8(c.code));
    }
}

TEST(SpendFormValues, DraftLinesGiveDateSpanAndRoutes)
{
    const Json lines = Json::parse(
        R"([{"occurrenceDate":"2026-04-19","route":"A → B"},{"occurrenceDate":" 2026-04-18 ","route":" "},"x",{"route":"B → C"}])");
    // The span runs from the earliest to the latest date whatever the line order. Entries that are
    // not objects and blank routes are skipped.
    EXPECT_EQ(lineDateSpan(lines), "2026-04-18 至 2026-04-19");
    EXPECT_EQ(lineRouteSummary(lines), "A → B；B → C");
    EXPECT_EQ(lineDateSpan(Json::parse(R"([{"occurrenceDate":"2026-04-19"}])")), "2026-04-19");
    // Anything but an array of lines gives an empty span.
    EXPECT_EQ(lineDateSpan(Json::object()), "");
}

TEST(SpendFormValues, LineToJsonCarriesAllTwelveKeys)
{
    ExpenseLineDraft line = newExpenseLineDraft();
    line.item = QStringLiteral(" 住宿 ");
    line.amount = QStringLiteral("1,200.50");
    // Half a night is no whole count, so nights is written as null, while quantity 3 is a decimal
    // and is written as 3.0.
    line.nights = QStringLiteral("2.5");
    line.quantity = QStringLiteral("3");
    line.unitPrice = QStringLiteral("1.1");
    line.occurrenceDate = QDateTime(QDate(2026, 4, 8), QTime(9, 0));
    // Comparing the whole dump fixes the key order and the nulls too: a field left empty keeps its
    // key. The time of day is dropped from the date.
    EXPECT_EQ(expenseLineToJson(line, QStringLiteral("研发部")).dump(),
              R"({"category":"住宿","occurrenceDate":"2026-04-08","amount":1200.5,"invoiceRequired":true,)"
              R"("department":"研发部","projectName":null,"route":null,"nights":null,"transportMode":null,)"
              R"("quantity":3.0,"unitPrice":1.1,"remark":null})");
    const ExpenseLineDraft read = expenseLineFromJson(Json::parse(R"({"category":"机票","amount":800,"nights":0,"occurrenceDate":"2026-04-18"})"));
    EXPECT_EQ(read.item, "机票");
    EXPECT_EQ(read.amount, "800");
    // A stored 0 comes back as "0" and a missing quantity as "", so the form keeps the two apart.
    EXPECT_EQ(read.nights, "0");
    EXPECT_EQ(read.quantity, "");
    EXPECT_EQ(read.occurrenceDate.date(), QDate(2026, 4, 18));
}

}  // namespace spend_form_values_test

}  // namespace spend_form_values_test_scope
