// The analysis page's rules over the snapshot: comparison wording, expense and aging colours, risk
// labels and action priorities.
#pragma once

#include "app/finance/reports/report_display.h"

namespace kestrin::finance::reports {

// "较去年同期" for YOY, "较预算" for BUDGET, "较上期" otherwise.
QString comparisonLabel(const QString &compareType);
QColor expenseCategoryColor(const QString &category);
// "#RRGGBB" opaque, "#AARRGGBB" with its alpha; blank or unparsable text the default blue.
QColor agingColor(const QString &colorText);
// high, medium, low (exact); anything else "关注".
QString riskLabel(const QString &riskLevel);
QColor riskColor(const QString &label);
// The badge of an action (blank reads "P2") and its colour.
QString actionPriority(const Json &action);
QColor actionPriorityColor(const QString &priority);

}  // namespace kestrin::finance::reports
