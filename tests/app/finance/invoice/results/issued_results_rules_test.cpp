// The issued-results list's figures: column widths, page sums, the pager text, the status filter
// caption and the date-range rule.
#include "app/finance/invoice/results/issued_results_rules.h"

#include <gtest/gtest.h>

namespace issued_results_rules_test {

using namespace kestrin::finance;

TEST(IssuedResultsRules, ColumnWidthsShareWhatTheFixedColumnsLeave)
{
    // The fixed columns take 110 + 120 + 96 + 90 + 88 = 504 of the 1006, leaving 502. The flexible
    // widths 160, 140 and 200 add up to 500, so two pixels stay unused.
    EXPECT_EQ(resultTableColumnWidths(1006), (QList<int>{110, 160, 140, 120, 200, 96, 90, 88}));
    // Narrower than the fixed columns: the flexible ones get nothing.
    EXPECT_EQ(resultTableColumnWidths(300), (QList<int>{110, 0, 0, 120, 0, 96, 90, 88}));
    // Even at zero width the fixed columns keep their size, and the flexible ones stop at 0
    // instead of going negative.
    EXPECT_EQ(resultTableColumnWidths(0), (QList<int>{110, 0, 0, 120, 0, 96, 90, 88}));
}

TEST(IssuedResultsRules, PageSumsAreExactWithoutGrouping)
{
    // No row gets a noTaxAmount, so that sum covers unset amounts and must still read "0.00", as
    // an empty list does. The totals add up as 1000.10 + 234.2 + 0.2 = 1234.50, padded to two
    // decimals and with no thousands separator.
    QList<IssuedInvoiceResult> rows(3);
    rows[0].totalAmount = *kestrin::ui::Quantity::parse("1000.10");
    rows[1].totalAmount = *kestrin::ui::Quantity::parse("234.2");
    rows[2].totalAmount = *kestrin::ui::Quantity::parse("0.2");
    rows[0].taxAmount = *kestrin::ui::Quantity::parse("0.1");
    rows[1].taxAmount = *kestrin::ui::Quantity::parse("0.2");
    EXPECT_EQ(resultPageSum(rows, ResultAmount::total), "1234.50");
    EXPECT_EQ(resultPageSum(rows, ResultAmount::tax), "0.30");  // no binary rounding drift
    EXPECT_EQ(resultPageSum(rows, ResultAmount::noTax), "0.00");
    EXPECT_EQ(resultPageSum({}, ResultAmount::total), "0.00");
}

TEST(IssuedResultsRules, PagerText)
{
    EXPECT_EQ(resultsPagerText(0, 0), "共 0 条 · 第 1 / 1 页");
    // The page index counts from 0 and is shown from 1. Ten rows still fit one page and the
    // eleventh opens a second; an empty result also counts as one page.
    EXPECT_EQ(resultsPagerText(10, 0), "共 10 条 · 第 1 / 1 页");
    EXPECT_EQ(resultsPagerText(11, 1), "共 11 条 · 第 2 / 2 页");
    EXPECT_EQ(resultsPagerText(25, 2), "共 25 条 · 第 3 / 3 页");
    EXPECT_EQ(resultStatusFilterLabel(""), "全部状态");
    EXPECT_EQ(resultStatusFilterLabel("3"), "开票失败");
    EXPECT_EQ(resultStatusFilterLabel("4"), "待认证");
}

TEST(IssuedResultsRules, PickedDatesKeepTheRangeInOrder)
{
    const QDate mar1(2026, 3, 1), mar10(2026, 3, 10), mar20(2026, 3, 20);
    const ResultDateRange range{mar1, mar10};
    // A start picked after the end pulls the end along: 20 March against an end of 10 March gives
    // 20 to 20 March.
    EXPECT_EQ(applyPickedResultDate(range, true, mar20), (ResultDateRange{mar20, mar20}));
    EXPECT_EQ(applyPickedResultDate(range, true, mar1.addDays(2)), (ResultDateRange{mar1.addDays(2), mar10}));
    // With false the end is picked, and an end before the start moves the start back to it. A
    // start that isn't set stays unset.
    EXPECT_EQ(applyPickedResultDate({mar10, mar20}, false, mar1), (ResultDateRange{mar1, mar1}));
    EXPECT_EQ(applyPickedResultDate({std::nullopt, std::nullopt}, false, mar1), (ResultDateRange{std::nullopt, mar1}));
    // The default range runs from the first of the given day's month to that day.
    EXPECT_EQ(defaultResultDateRange(QDate(2026, 3, 17)), (ResultDateRange{mar1, QDate(2026, 3, 17)}));
}

}  // namespace issued_results_rules_test
