// The pure layout of the report charts and grids with the numbers their pictures depend on.
#include "app/finance/reports/report_chart_geometry.h"

#include <gtest/gtest.h>

#include <limits>


namespace report_chart_geometry_test {

using namespace kestrin::finance::reports;

Json parsed(const char *text) { return Json::parse(text); }

TEST(FinanceCardGrid, ColumnsAndItemWidths)
{
    struct Case
    {
        double width, minimum;
        int maximum, columns;
        double itemWidth;
    };
    // The gap between cards is 16, so 600 gives two columns of (600 - 16) / 2 = 292. Two columns
    // of at least 280 need 280 * 2 + 16 = 576, which is why 575 stays at one. A width below the
    // minimum still gets one column, as wide as the space, and 2000 would hold seven columns of
    // 240 but stops at the maximum of three.
    const Case cases[] = {
        {600, 280, 3, 2, 292}, {200, 280, 3, 1, 200}, {1200, 280, 3, 3, (1200 - 32) / 3.0},
        {575, 280, 3, 1, 575}, {576, 280, 3, 2, 280}, {2000, 240, 3, 3, (2000 - 32) / 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const CardGridLayout layout = cardGridLayout(c.width, c.minimum, c.maximum);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_DOUBLE_EQ(layout.itemWidth, c.itemWidth);
    }
}

TEST(BudgetTrendChartGeometry, ScalesShownMonthsAndStubsTheRest)
{
    // Amounts may come as numbers or numeric strings. The third argument holds ready rate labels
    // and the last one the number of months shown.
    const QList<BudgetTrendColumn> columns = budgetTrendColumns(parsed(R"([200, 0, "400", 900])"), parsed(R"([50, 50, 100, 900])"),
                                                               parsed(R"(["", " 96% "])"), 3);
    ASSERT_EQ(columns.size(), 12);
    // The largest shown value is 400 (April's 900 is after the months shown).
    EXPECT_DOUBLE_EQ(columns[0].budgetHeight, 56);
    // The tallest bar is 112 high, so 50 of 400 gives 50 / 400 * 112 = 14.
    EXPECT_DOUBLE_EQ(columns[0].actualHeight, 14);
    EXPECT_DOUBLE_EQ(columns[1].budgetHeight, 12);  // at least 12
    EXPECT_DOUBLE_EQ(columns[2].budgetHeight, 112);
    // A blank label, or one past the end of the list, is replaced by actual over budget: 50 / 200
    // here and 100 / 400 for March. A filled label is trimmed and used as it stands, even where
    // the budget is 0.
    EXPECT_EQ(columns[0].rateLabel, QStringLiteral("25.0%"));
    EXPECT_EQ(columns[1].rateLabel, QStringLiteral("96%"));
    EXPECT_EQ(columns[2].rateLabel, QStringLiteral("25.0%"));
    for (int month = 3; month < 12; ++month) {
        EXPECT_TRUE(columns[month].stub);
        EXPECT_EQ(columns[month].rateLabel, QStringLiteral("-"));
        EXPECT_DOUBLE_EQ(columns[month].actualHeight, 12);
    }

    // The labels are null instead of a list and the months shown exceed a year; both must be
    // tolerated.
    const QList<BudgetTrendColumn> others = budgetTrendColumns(parsed("[0, -5]"), parsed("[50]"), parsed("null"), 20);
    EXPECT_EQ(others[0].rateLabel, QStringLiteral("100.0%"));  // budget 0, actual 50
    EXPECT_EQ(others[1].rateLabel, QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(others[1].budgetHeight, 12);  // a negative value stands at the minimum
    EXPECT_FALSE(others[11].stub);                 // months shown limited to 12
    // Nothing above 0: the scale is 1, so every bar is at its minimum.
    for (const BudgetTrendColumn &column : budgetTrendColumns(parsed("[]"), parsed("[]"), parsed("[]"), 0))
        EXPECT_DOUBLE_EQ(column.budgetHeight, 12);
    EXPECT_FALSE(budgetTrendColumns(parsed("[]"), parsed("[]"), parsed("[]"), 0)[0].stub);  // at least one month
}

TEST(AssetLiabilityGauge, SegmentWeightsAndEquityClamp)
{
    // Asset ratios are fractions (0.125 is 12.5%), while the liability rate is already a
    // percentage. The bars come out in a fixed order whatever the reply's order: 应收类资产 is third
    // here but lands at index 1. For a repeated bucket the first entry counts, so 货币资金 stays at
    // 12.5 and not 90.
    const AssetLiabilityBars bars = assetLiabilityBars(
        parsed(R"([{"bucket":" 货币资金 ","ratio":0.125},{"bucket":"其他资产","ratio":0.004},{"bucket":"应收类资产","ratio":0.345},
                   {"bucket":"货币资金","ratio":0.9}])"),
        120);
    ASSERT_EQ(bars.assets.size(), 5);
    EXPECT_DOUBLE_EQ(bars.assets[0].share, 12.5);
    EXPECT_EQ(bars.assets[0].weight, 13);  // half away from zero
    EXPECT_EQ(bars.assets[1].weight, 35);
    EXPECT_EQ(bars.assets[2].weight, 0);
    EXPECT_EQ(bars.assets[4].weight, 1);   // 0.4 still gets a segment
    EXPECT_EQ(bars.liabilities[0].weight, 120);
    // Equity is what liabilities leave of 100; at 120 that would be -20, so it is held at 0.
    EXPECT_DOUBLE_EQ(bars.liabilities[1].share, 0);
    EXPECT_EQ(bars.liabilities[1].weight, 0);
    // Absurd ratios still give weights whose sum an int holds.
    const AssetLiabilityBars absurd = assetLiabilityBars(
        parsed(R"([{"bucket":"货币资金","ratio":1.5e7},{"bucket":"应收类资产","ratio":1.5e7},{"bucket":"其他资产","ratio":1e300}])"),
        1e300);
    // Summed in 64 bits so that the check itself cannot overflow. Unlimited, two ratios of 1.5e7
    // would weigh 1.5e9 each, and their sum of 3e9 is already past the largest int.
    qint64 total = 0;
    for (const QList<GaugeSegment> *segments : {&absurd.assets, &absurd.liabilities})
        for (const GaugeSegment &segment : *segments) {
            EXPECT_GE(segment.weight, 0);
            total += segment.weight;
        }
    EXPECT_GT(absurd.assets[0].weight, 0);
    EXPECT_LE(total, qint64(std::numeric_limits<int>::max()));

    // Of six entries the first four are kept. The text gives the size of the change without its
    // sign, (0.25 - 0.3) * 100 as 5.00, so the direction is told by rising alone. No change counts
    // as rising.
    const QList<StructureChange> changes = assetStructureChanges(parsed(R"([{"bucket":"货币资金","ratio":0.25,"compareRatio":0.3},
        {"bucket":" ","ratio":0.3,"compareRatio":0.3},{},{},{"bucket":"第五"},{}])"));
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[0].text, QStringLiteral("货币资金 5.00 个点"));
    EXPECT_FALSE(changes[0].rising);
    EXPECT_EQ(changes[1].text, QStringLiteral("- 0.00 个点"));
    EXPECT_TRUE(changes[1].rising);

    // A largest value of 0 must give an empty bar, not a division by zero.
    EXPECT_DOUBLE_EQ(structureFill(0, 0), 0);
    EXPECT_DOUBLE_EQ(structureFill(5, 10), 0.5);
    EXPECT_DOUBLE_EQ(structureFill(-5, 10), 0);
}

}  // namespace report_chart_geometry_test
