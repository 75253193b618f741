// The statements page's rules: the metric index, the catalogue of the three statements, the
// detail tab choice and the texts of party and detail rows.
#include "app/finance/reports/statement_rules.h"

#include <gtest/gtest.h>


namespace statement_rules_test {

using namespace kestrin::finance::reports;

// Json::parse throws on malformed text, so a typing slip in a fixture stops the test at once and
// is not carried on as an empty value.
Json parsed(const char *text) { return Json::parse(text); }

// Flattens a section so that one list comparison checks labels, amounts, order and grouping
// together. A "|" closes each group: "货币资金=1,000.00", "|", "应付账款=200.00", "|" means two groups of
// one metric each, and a group without metrics would leave a lone "|".
QStringList labelsAndValues(const StatementSection &section)
{
    QStringList texts;
    for (const StatementGroup &group : section.groups) {
        for (const Json &metric : group.metrics)
            texts.append(trimmedOr(metric.value("label", Json()), "-") + "=" + formatAmountText(metric.value("value", Json())));
        texts.append("|");
    }
    return texts;
}

TEST(StatementMetricIndex, NormalisesNamesAndFindsKeysBeforeLabels)
{
    EXPECT_EQ(normalizeMetricName("Bank_Deposit"), QStringLiteral("bankdeposit"));
    EXPECT_EQ(normalizeMetricName("bank deposit"), QStringLiteral("bankdeposit"));
    EXPECT_EQ(normalizeMetricName("货币资金（期末）"), QStringLiteral("货币资金期末"));
    EXPECT_EQ(normalizeMetricName("a·b/c-d(e)"), QStringLiteral("abcde"));

    // "Bank-Deposit" and "bankDeposit" normalise to the same name, so that key stands in both
    // sources with different values, 1 and 3. The value returned therefore tells which source was
    // searched first.
    const Json dashboard = parsed(R"({
        "reportSections":[{"metrics":[{"key":"Bank-Deposit","label":"存款","value":1},
                                      {"label":"银行存款","value":2},
                                      {"key":"x","label":"x","value":9}]}],
        "fieldCatalogGroups":[{"metrics":[{"key":"bankDeposit","label":"目录存款","value":3},
                                          {"key":"cash","value":4}]}]})");
    const MetricIndex index(dashboard);
    // Value 1 settles two orders at once: 2 would mean the label 银行存款 was tried before the keys,
    // and 3 would mean the catalogue groups came before the report sections.
    const auto byKey = index.findMetric({"bankDeposit", "cash"}, {"银行存款"});
    ASSERT_TRUE(byKey);
    EXPECT_EQ((*byKey)["label"], "存款");  // report sections first, own label kept
    EXPECT_EQ((*byKey)["value"], 1);
    // No key matches and the first label is unknown, so the search has to go on to the second
    // label instead of giving up.
    const auto byLabel = index.findMetric({"missing"}, {"不存在", "银行存款"});
    ASSERT_TRUE(byLabel);
    EXPECT_EQ((*byLabel)["label"], "银行存款");
    EXPECT_EQ((*byLabel)["value"], 2);
    EXPECT_FALSE(index.findMetric({"none"}, {"无"}));
    // A copy: the dashboard is untouched.
    EXPECT_EQ(dashboard["reportSections"][0]["metrics"][1].value("label", ""), "银行存款");
}

TEST(StatementCatalogue, BuildsTheThreeStatementsWithPeriodExpense)
{
    // The input section's own title 自定义 appears in none of the results: once catalogue metrics are
    // found, their keys decide which of the three statements they land in. The cash amount is text
    // with a thousands separator and must still read as 1000.
    const Json dashboard = parsed(R"({"reportSections":[{"title":"自定义","metrics":[
        {"key":"cash","label":"货币资金","value":"1,000"},
        {"key":"accountsPayable","label":"应付账款","value":200},
        {"key":"salesExpense","label":"销售费用","value":100},
        {"key":"adminExpense","label":"管理费用","value":50.5},
        {"key":"endingCash","label":"期末现金","value":700}]}]})");
    const QList<StatementSection> sections = statementSections(dashboard);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, QStringLiteral("资产负债表"));
    EXPECT_EQ(labelsAndValues(sections[0]), (QStringList{"货币资金=1,000.00", "|", "应付账款=200.00", "|"}));
    EXPECT_EQ(sections[1].title, QStringLiteral("利润表"));
    // The two expenses are not listed one by one. They are replaced by a single derived metric,
    // 100 + 50.5 = 150.50.
    EXPECT_EQ(labelsAndValues(sections[1]), (QStringList{"期间费用=150.50", "|"}));
    EXPECT_EQ(sections[2].title, QStringLiteral("现金流量表"));
    EXPECT_EQ(labelsAndValues(sections[2]), (QStringList{"期末现金=700.00", "|"}));
}

TEST(StatementCatalogue, PeriodExpenseSumsExactlyOrTakesTheDirectMetric)
{
    const auto expense = [](const char *text) { return periodExpenseMetric(MetricIndex(Json::parse(text))); };
    // One part is found by its key and holds a number, the other is found only by its label and
    // holds text. Together they give 0.30 under the key periodExpense, which no input metric has.
    const auto summed = expense(R"({"fieldCatalogGroups":[{"metrics":[{"key":"salesExpense","value":0.1},
        {"label":"财务费用","value":"0.2"}]}]})");
    ASSERT_TRUE(summed);
    EXPECT_EQ(formatAmountText((*summed)["value"]), QStringLiteral("0.30"));
    EXPECT_EQ((*summed)["key"], "periodExpense");
    // A direct total wins over its parts: the value stays 9, not 1 or 10. Its own label 费用 is
    // replaced by the catalogue's 期间费用.
    const auto direct = expense(R"({"reportSections":[{"metrics":[{"key":"totalExpense","label":"费用","value":9},
        {"key":"salesExpense","value":1}]}]})");
    ASSERT_TRUE(direct);
    EXPECT_EQ((*direct)["label"], "期间费用");
    EXPECT_EQ((*direct)["value"], 9);
    // With neither a total nor a part present the result is empty, which keeps "no data" apart
    // from an expense of zero.
    EXPECT_FALSE(expense(R"({"reportSections":[{"metrics":[{"key":"cash","value":1}]}]})"));
    // The sum stays exact at any size, beyond 64 bits of cents too.
    const auto large = expense(R"({"reportSections":[{"metrics":[{"key":"salesExpense","value":"12345678901234.56"},
        {"key":"adminExpense","value":0.01}]}]})");
    ASSERT_TRUE(large);
    EXPECT_EQ(formatAmountText((*large)["value"]), QStringLiteral("12,345,678,901,234.57"));
    // Each amount is 5e18 in cents and still fits a signed 64-bit integer, but the sum of 1e19
    // does not, since the limit is about 9.22e18.
    const auto beyond = expense(R"({"reportSections":[{"metrics":[{"key":"salesExpense","value":5e16},
        {"key":"adminExpense","value":5e16}]}]})");
    ASSERT_TRUE(beyond);
    EXPECT_EQ(formatAmountText((*beyond)["value"]), QStringLiteral("100,000,000,000,000,000.00"));
}

TEST(StatementCatalogue, WithoutCatalogueMetricsTheReportSectionsStandAsTheyAre)
{
    // Key "a" belongs to no statement, so the sections pass through. Titles are trimmed, a blank
    // title becomes "-", and metrics that are not an array give a section without groups; the
    // section itself is kept.
    const QList<StatementSection> sections = statementSections(parsed(R"({"reportSections":[
        {"title":" 甲 ","subtitle":"说明","metrics":[{"key":"a","label":"指标A","value":1}]},
        {"title":"","metrics":"bad"}]})"));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QStringLiteral("甲"));
    EXPECT_EQ(sections[0].subtitle, QStringLiteral("说明"));
    EXPECT_EQ(labelsAndValues(sections[0]), (QStringList{"指标A=1.00", "|"}));
    EXPECT_EQ(sections[1].title, QStringLiteral("-"));
    EXPECT_TRUE(sections[1].groups.isEmpty());
    EXPECT_TRUE(statementSections(parsed("{}")).isEmpty());
}

TEST(StatementDetailTabs, ChoosesTheCurrentTypeOrTheFirstTab)
{
    struct Case
    {
        const char *tabs;
        const char *current;
        const char *chosen;
    };
    // A current type that is among the tabs is kept, even in second place; otherwise the first tab
    // is taken. The last three cases have no usable tab (empty list, blank key, not a list) and
    // all fall back to asset, not to the current receivable.
    const Case cases[] = {
        {R"([{"key":"receivable"},{"key":"payable"}])", "asset", "receivable"},
        {R"([{"key":"asset"},{"key":"receivable"}])", "asset", "asset"},
        {R"([{"key":" cash "},{"key":"profit"}])", "profit", "profit"},
        {R"([])", "receivable", "asset"},
        {R"([{"key":"  "}])", "receivable", "asset"},
        {R"("bad")", "receivable", "asset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tabs);
        EXPECT_EQ(chooseDetailType(parsed(c.tabs), c.current), QString::fromUtf8(c.chosen));
    }
}

TEST(StatementRows, PartySummaryAndDetailTexts)
{
    // A missing amount still takes its place as "-", while a blank ageing text is dropped together
    // with its caption.
    EXPECT_EQ(partyBalanceSummary(parsed(R"({"receivable":1000,"agingReceivable":" 30天内 ","agingPayable":" "})")),
              QStringLiteral("应收 1,000.00  ·  应付 -  ·  应收账龄 30天内"));
    EXPECT_EQ(partyBalanceSummary(parsed(R"({"receivable":1,"payable":2,"agingReceivable":"a","agingPayable":"b"})")),
              QStringLiteral("应收 1.00  ·  应付 2.00  ·  应收账龄 a  ·  应付账龄 b"));

    const Json increaseOnly = parsed(R"({"subjectName":"银行存款","periodIncrease":500})");
    EXPECT_EQ(statementDetailCells(increaseOnly),
              (QStringList{"-", "银行存款", "-", "500.00", "-", "500.00", "-", "查看"}));
    // The tiles use two marks for missing values: "—" for the code and the note, "-" for the
    // closing balance. The net change needs only one side, so the missing decrease counts as zero.
    const QList<CaptionedValue> tiles = statementDetailTiles(increaseOnly, "asset");
    EXPECT_EQ(tiles[0], (CaptionedValue{"科目编码", "—"}));
    EXPECT_EQ(tiles[1], (CaptionedValue{"分类", "资产科目"}));
    EXPECT_EQ(tiles[5], (CaptionedValue{"期末余额", "-"}));
    EXPECT_EQ(tiles[6], (CaptionedValue{"本期净变动", "+500.00"}));
    EXPECT_EQ(tiles[7], (CaptionedValue{"账龄 / 说明", "—"}));

    // The sign comes from increase minus decrease, 100 - 300 = -200. A zero result has no sign,
    // and the text "7" cancels the number 7.
    EXPECT_EQ(formatSignedAmount(statementNetChange(parsed(R"({"periodIncrease":100,"periodDecrease":300})"))), QStringLiteral("-200.00"));
    EXPECT_EQ(formatSignedAmount(statementNetChange(parsed(R"({"periodIncrease":0.3,"periodDecrease":0.1})"))), QStringLiteral("+0.20"));
    EXPECT_EQ(formatSignedAmount(statementNetChange(parsed(R"({"periodIncrease":"7","periodDecrease":7})"))), QStringLiteral("0.00"));
    // Beyond 64 bits of cents the change is still exact.
    const Json absurd = parsed(R"({"periodIncrease":5e16,"periodDecrease":-5e16})");
    EXPECT_EQ(statementDetailTiles(absurd, "asset")[6], (CaptionedValue{"本期净变动", "+100,000,000,000,000,000.00"}));
    // The direction has to survive large amounts too: 1e19 cents wrapped into a signed 64-bit
    // integer would turn negative and report a decrease. The next check mirrors this with -1e19.
    EXPECT_TRUE(statementNetIncrease(absurd));
    EXPECT_FALSE(statementNetIncrease(parsed(R"({"periodIncrease":-5e16,"periodDecrease":5e16})")));
    EXPECT_TRUE(statementNetIncrease(parsed(R"({"periodIncrease":7,"periodDecrease":"7"})")));
    EXPECT_EQ(statementDetailCategory("receivable"), QStringLiteral("应收明细"));
    EXPECT_EQ(statementDetailCategory("payable"), QStringLiteral("应付明细"));
    // An unknown type takes the payable caption; it gives neither an empty text nor an error.
    EXPECT_EQ(statementDetailCategory("other"), QStringLiteral("应付明细"));
}

}  // namespace statement_rules_test
