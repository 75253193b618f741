/*
 * Turns report JSON into the numbers a chart is laid out with: column heights, segment weights,
 * grid widths and fill fractions, with no state kept between calls. File-local helpers absorb
 * awkward input first, so a missing month reads as 0 and a non-finite value gets the lowest bar.
 * The budget columns need two passes over the months, because the largest value must be known
 * before a height can be scaled. The gauge and the change lines read the same list of asset
 * buckets, one by fixed names, the other by position.
 */
#include "app/finance/reports/report_chart_geometry.h"

#include "app/finance/reports/report_display.h"
#include "app/finance/reports/report_style.h"

#include <algorithm>
#include <cmath>

namespace kestrin::finance::reports {

namespace {

using backend::jsonAt;
using backend::readJsonDouble;

constexpr int kMonths = 12;

// A list shorter than the year gives 0 for its missing months. Only the upper end is tested, so
// the index must not be negative.
double monthValue(const Json &list, int index)
{
    return list.is_array() && index < int(list.size()) ? readJsonDouble(list[size_t(index)]) : 0;
}

double barHeight(double value, double largest)
{
    // The largest value must be above 0. A negative or non-finite value falls to fraction 0. With
    // a largest of 100, 50 gives a height of 56, while 5 gives 5.6 and is lifted to 12.
    const double fraction = std::isfinite(value) ? std::clamp(value / largest, 0.0, 1.0) : 0.0;
    return std::max(fraction * kBudgetBarMaxHeight, kBudgetBarMinHeight);
}

// A share far beyond 100 % (a server's absurd ratio) counts as this much, so that the weights of a
// gauge always add up inside an int.
constexpr double kLargestSegmentWeight = 1'000'000;

int segmentWeight(double share)
{
    // Written as a negation so that NaN, which fails every comparison, also gets no segment.
    if (!(share > 0))
        return 0;
    // A share of 0.3 rounds to 0 and is lifted to 1, so a small group stays visible. The cap has
    // to come before the rounding, or the result might not fit an int.
    return std::max(1, int(std::lround(std::min(share, kLargestSegmentWeight))));  // halves away from zero
}

}  // namespace

CardGridLayout cardGridLayout(double width, double minimumItemWidth, int maximumColumns, double gap)
{
    // n columns take n minimum widths and n - 1 gaps; adding one gap to both sides makes this a
    // plain division. Width 1000, minimum 240 and gap 16 give 1016 / 256 = 3.97, so 3 columns of
    // (1000 - 32) / 3 = 322.67 each.
    const int fitting = int(std::floor((width + gap) / (minimumItemWidth + gap)));
    const int columns = std::max(1, std::min(fitting, maximumColumns));
    return {columns, std::max(0.0, (width - (columns - 1) * gap) / columns)};
}

QList<BudgetTrendColumn> budgetTrendColumns(const Json &budget, const Json &actual, const Json &monthlyRates,
                                            int monthsShown)
{
    // A count of 0 or less still shows the first month, and one above 12 shows the whole year.
    const int shown = std::clamp(monthsShown, 1, kMonths);
    // Both series share one scale, taken from the shown months only, so a large budget later in
    // the year doesn't flatten the bars on view.
    double largest = 0;
    for (int month = 0; month < shown; ++month) {
        for (const double value : {monthValue(budget, month), monthValue(actual, month)}) {
            if (std::isfinite(value))
                largest = std::max(largest, value);
        }
    }
    // With no positive value there is nothing to scale by; 1 avoids a division by zero and leaves
    // the bars at their minimum height.
    if (largest <= 0)
        largest = 1;
    QList<BudgetTrendColumn> columns;
    for (int month = 0; month < kMonths; ++month) {
        BudgetTrendColumn column;
        if (month >= shown) {
            column.stub = true;
            column.budgetHeight = column.actualHeight = kBudgetBarMinHeight;
            column.rateLabel = QStringLiteral("-");
            columns.append(column);
            continue;
        }
        const double b = monthValue(budget, month);
        const double a = monthValue(actual, month);
        column.budgetHeight = barHeight(b, largest);
        column.actualHeight = barHeight(a, largest);
        const QString given = monthlyRates.is_array() && month < int(monthlyRates.size())
                                  ? trimmedOr(monthlyRates[size_t(month)], QString())
                                  : QString();
        // A given label wins and is shown as it is, with no percent sign added. Otherwise budget
        // 200 and actual 150 give "75.0%", spending without a budget counts as "100.0%", and a
        // month with neither shows "-".
        if (!given.isEmpty())
            column.rateLabel = given;
        else if (b > 0)
            column.rateLabel = fixedDecimals(a / b * 100, 1) + QLatin1Char('%');
        else if (a > 0)
            column.rateLabel = QStringLiteral("100.0%");
        else
            column.rateLabel = QStringLiteral("-");
        columns.append(column);
    }
    return columns;
}

AssetLiabilityBars assetLiabilityBars(const Json &structure, double assetLiabilityRatio)
{
    const QList<QPair<QString, QColor>> groups{{QStringLiteral("货币资金"), style::kPaletteGreen},
                                               {QStringLiteral("应收类资产"), style::kPaletteBrown},
                                               {QStringLiteral("存货及合同资产"), style::kPaletteGold},
                                               {QStringLiteral("固定及长期资产"), style::kPaletteBlue},
                                               {QStringLiteral("其他资产"), style::kPaletteGrey}};
    const Json items = listOfMaps(structure);
    AssetLiabilityBars bars;
    for (const auto &[name, colour] : groups) {
        double share = 0;
        // The first item with the group's name counts and later duplicates are ignored. A group
        // with no item keeps its place in the list with share 0 and weight 0.
        for (const Json &item : items) {
            if (trimmedOr(jsonAt(item, "bucket"), QString()) == name) {
                share = readJsonDouble(jsonAt(item, "ratio")) * 100;
                break;
            }
        }
        bars.assets.append({name, colour, share, segmentWeight(share)});
    }
    // Liabilities above 100 %, say 120, leave equity at 0 instead of a negative share.
    const double equity = std::max(0.0, 100 - assetLiabilityRatio);
    bars.liabilities.append({QStringLiteral("负债"), style::kPaletteSlate, assetLiabilityRatio, segmentWeight(assetLiabilityRatio)});
    bars.liabilities.append({QStringLiteral("所有者权益"), style::kPaletteSky, equity, segmentWeight(equity)});
    return bars;
}

QList<StructureChange> assetStructureChanges(const Json &structure)
{
    constexpr int kShown = 4;
    QList<StructureChange> changes;
    for (const Json &item : listOfMaps(structure)) {
        if (changes.size() == kShown)
            break;
        const double ratio = readJsonDouble(jsonAt(item, "ratio"));
        const double previous = readJsonDouble(jsonAt(item, "compareRatio"));
        // The text carries only the size of the move and the flag its direction: 0.30 after 0.35
        // reads "5.00 个点" with rising false. No change counts as rising.
        changes.append({trimmedOr(jsonAt(item, "bucket"), QStringLiteral("-")) + QLatin1Char(' ') +
                            fixedDecimals(std::fabs(ratio - previous) * 100, 2) + QStringLiteral(" 个点"),
                        ratio >= previous});
    }
    return changes;
}

double structureFill(double value, double largest)
{
    if (!(largest > 0) || !std::isfinite(value))
        return 0;
    return std::clamp(value / largest, 0.0, 1.0);
}

}  // namespace kestrin::finance::reports
