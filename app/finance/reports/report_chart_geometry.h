// Pure layout of the finance report charts and grids, worked out apart from their painting: the
// card grid, the monthly budget columns, the asset structure gauge and its change lines.
#pragma once

#include "app/backend/json_readers.h"

#include <QColor>
#include <QList>
#include <QString>

namespace kestrin::finance::reports {

using backend::Json;

struct CardGridLayout
{
    int columns = 1;
    double itemWidth = 0;
};
// Columns = (width + gap) / (minimum + gap), between 1 and the maximum; items share the rest.
CardGridLayout cardGridLayout(double width, double minimumItemWidth, int maximumColumns, double gap = 16);

// Twelve monthly columns of the budget trend chart.
struct BudgetTrendColumn
{
    double budgetHeight = 0;  // 12 for a stub after the months shown
    double actualHeight = 0;
    bool stub = false;
    QString rateLabel;
};
inline constexpr double kBudgetColumnWidth = 44;
inline constexpr double kBudgetBarWidth = 12;
inline constexpr double kBudgetBarGap = 4;
inline constexpr double kBudgetBarMaxHeight = 112;
inline constexpr double kBudgetBarMinHeight = 12;
inline constexpr double kBudgetPlotHeight = 170;
QList<BudgetTrendColumn> budgetTrendColumns(const Json &budget, const Json &actual, const Json &monthlyRates,
                                            int monthsShown);

struct GaugeSegment
{
    QString name;
    QColor colour;
    double share = 0;  // percent
    int weight = 0;    // 0: no segment
};
struct AssetLiabilityBars
{
    QList<GaugeSegment> assets;       // the five asset groups
    QList<GaugeSegment> liabilities;  // 负债, 所有者权益
};
AssetLiabilityBars assetLiabilityBars(const Json &structure, double assetLiabilityRatio);

struct StructureChange
{
    QString text;   // "货币资金 5.00 个点"
    bool rising = true;
};
// The first four items against the previous period.
QList<StructureChange> assetStructureChanges(const Json &structure);

// The filled fraction of a structure bar: value over the largest value, none when that is not above 0.
double structureFill(double value, double largest);

}  // namespace kestrin::finance::reports
