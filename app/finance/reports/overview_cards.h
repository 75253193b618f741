// The texts of the overview workbench's three cards, from what the overview state read.
#pragma once

#include "app/finance/reports/report_display.h"

#include <QList>
#include <QPair>

namespace kestrin::finance::reports {

enum class FinanceInsightPageKind { analysis, statements, budget };

struct OverviewCardContent
{
    FinanceInsightPageKind kind = FinanceInsightPageKind::analysis;
    QString title;
    QString headline;
    QList<QPair<QString, QString>> metrics;  // label, value
    QString badge;
};

// 财务分析, 财务报表, 预算执行.
QList<OverviewCardContent> overviewCards(const Json &snapshot, const Json &dashboard, const Json &budgetSummary,
                                         const Json &budgetRows, const QString &budgetVersionLabel);

}  // namespace kestrin::finance::reports
