// The shared text functions of the finance report screens, as tables of backend values.
#include "app/finance/reports/analysis_rules.h"
#include "app/finance/reports/report_display.h"
#include "app/finance/reports/report_style.h"

#include <gtest/gtest.h>


namespace report_display_test {

using namespace kestrin::finance::reports;

Json parsed(const char *text) { return Json::parse(text); }

TEST(FinanceReportText, AmountsSignedAmountsAndRates)
{
    struct Case
    {
        // Kept as JSON text so that one table can hold numbers, quoted strings and null, which the
        // functions treat differently.
        const char *value;  // JSON
        const char *amount;
        const char *signedAmount;
        const char *rate;
    };
    // A rate from -1 to 1 is taken as a fraction and multiplied by 100, beyond that as a
    // percentage already: 1 gives +100.0% but 1.5 gives +1.5%. Text with a thousands separator
    // still reads as an amount but has no rate. Text that is no number is shown unchanged as an
    // amount, and its rate is empty. Zero carries no plus sign.
    const Case cases[] = {
        {"1234.5", "1,234.50", "+1,234.50", "+1234.5%"},
        {R"("1,234.5")", "1,234.50", "+1,234.50", ""},
        {R"("12万")", "12万", "12万", ""},
        {R"("  ")", "-", "-", ""},
        {"null", "-", "-", ""},
        {"-8", "-8.00", "-8.00", "-8.0%"},
        {"0", "0.00", "0.00", "0.0%"},
        {"0.5", "0.50", "+0.50", "+50.0%"},
        {"-1", "-1.00", "-1.00", "-100.0%"},
        {"1.5", "1.50", "+1.50", "+1.5%"},
        {"0.125", "0.13", "+0.13", "+12.5%"},
        {"12.5", "12.50", "+12.50", "+12.5%"},
        {"-0.03", "-0.03", "-0.03", "-3.0%"},
        {"-0.05", "-0.05", "-0.05", "-5.0%"},
        {"1", "1.00", "+1.00", "+100.0%"},
        {R"(" 0.125 ")", "0.13", "+0.13", "+12.5%"},
        {R"("abc")", "abc", "abc", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const Json value = parsed(c.value);
        EXPECT_EQ(formatAmountText(value), QString::fromUtf8(c.amount));
        EXPECT_EQ(formatSignedAmount(value), QString::fromUtf8(c.signedAmount));
        EXPECT_EQ(formatRateText(value), QString::fromUtf8(c.rate));
    }
    // The second argument replaces the "-" shown for an empty value.
    EXPECT_EQ(formatAmountText(Json(""), QStringLiteral("—")), QStringLiteral("—"));
    // Beyond the range of an amount: the number's own text, never a made-up figure.
    EXPECT_EQ(formatAmountText(parsed("1e300")), QStringLiteral("1e+300"));
    EXPECT_EQ(formatSignedAmount(parsed("-1e300")), QStringLiteral("-1e+300"));
}

TEST(FinanceReportText, ValuesByKind)
{
    struct Case
    {
        const char *value;
        const char *kind;
        const char *text;
    };
    // Unlike formatRateText, the percent kind does not scale fractions: 0.95 gives 1.0%, not
    // 95.0%. Halves round by the decimal digits as written; 0.95 and 2.675 lie slightly below the
    // half in binary, so plain formatting of the double would give 0.9 and 2.67. Kinds are
    // case-sensitive, and an unknown one such as "Percent" is formatted as an amount. Unreadable
    // text under percent counts as 0.
    const Case cases[] = {
        {"12.345", "percent", "12.3%"},    {"1.5", "ratio", "1.50"},
        {"45", "days", "45.0 天"},          {R"("7")", "count", "7"},
        {R"("1234567.8")", "other", "1,234,567.80"}, {R"("1234567.8")", "", "1,234,567.80"},
        {R"("  ")", "text", "-"},          {R"(" 稳健 ")", "text", "稳健"},
        {R"("x")", "percent", "0.0%"},     {"1234.5", "Percent", "1,234.50"},
        {"0.95", "percent", "1.0%"},       {"9.995", "ratio", "10.00"},
        {"-0.04", "percent", "-0.0%"},     {"2.675", "ratio", "2.68"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.kind);
        EXPECT_EQ(formatValueByKind(parsed(c.value), QString::fromUtf8(c.kind)), QString::fromUtf8(c.text));
    }
}

TEST(FinanceReportText, CategoryAndAnalysisColours)
{
    EXPECT_EQ(financeCategoryColor("cash"), QColor("#3B82F6"));
    EXPECT_EQ(financeCategoryColor("Asset"), QColor("#667085"));
    EXPECT_EQ(financeCategoryColor("liability"), QColor("#8B5CF6"));
    EXPECT_EQ(financeCategoryColor("revenue"), QColor("#16A34A"));
    EXPECT_EQ(financeCategoryColor("profit"), QColor("#D97706"));

    // This name also contains 管理, which gives the next case another colour, so changing the order
    // of the rules would recolour it.
    EXPECT_EQ(expenseCategoryColor(" 人员管理 "), QColor("#5FA36A"));  // the first rule wins
    EXPECT_EQ(expenseCategoryColor("管理费用"), QColor("#6D8FE5"));
    EXPECT_EQ(expenseCategoryColor("外包服务"), QColor("#C98B44"));
    EXPECT_EQ(expenseCategoryColor("市场推广"), QColor("#E3B35A"));
    EXPECT_EQ(expenseCategoryColor("差旅"), QColor("#3B82F6"));

    EXPECT_EQ(agingColor("#22C55E"), QColor("#22C55E"));
    // Eight digits are read with alpha first: 80 is the alpha and 22C55E the colour.
    EXPECT_EQ(agingColor(" #8022C55E "), QColor::fromRgba(0x8022C55E));
    // Qt knows teal as a colour name, but here a name gets the default colour just as an empty
    // string does.
    EXPECT_EQ(agingColor("teal"), QColor("#5B8FF9"));
    EXPECT_EQ(agingColor(""), QColor("#5B8FF9"));

    EXPECT_EQ(comparisonLabel("YOY"), QStringLiteral("较去年同期"));
    EXPECT_EQ(comparisonLabel("BUDGET"), QStringLiteral("较预算"));
    EXPECT_EQ(comparisonLabel("MOM"), QStringLiteral("较上期"));
    // The codes are case-sensitive, and one that is not recognised reads as the comparison with
    // the previous period.
    EXPECT_EQ(comparisonLabel("budget"), QStringLiteral("较上期"));

    EXPECT_EQ(riskLabel(" high "), QStringLiteral("高风险"));
    EXPECT_EQ(riskLabel("medium"), QStringLiteral("中风险"));
    EXPECT_EQ(riskLabel("low"), QStringLiteral("低风险"));
    // Levels are trimmed but not folded to lower case, so "High" falls to the general label.
    // riskColor takes such a label, not the backend's level.
    EXPECT_EQ(riskLabel("High"), QStringLiteral("关注"));
    EXPECT_EQ(riskColor(QStringLiteral("关注")), style::kAmber);

    // A blank priority counts as missing and becomes P2.
    EXPECT_EQ(actionPriority(parsed(R"({"priority":" "})")), QStringLiteral("P2"));
    EXPECT_EQ(actionPriorityColor("P2"), QColor("#B54708"));
    EXPECT_EQ(actionPriorityColor("P1"), QColor("#B42318"));
    EXPECT_EQ(actionPriorityColor("P3"), QColor("#475467"));
}

}  // namespace report_display_test
