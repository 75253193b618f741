// The budget execution rules: abnormal rows, plan choice and labels, the pills, reminders,
// headline and summary line of the conclusion, the detail table's figures, the adjustment and
// category detail texts, and the plain-text summary the user copies.
#pragma once

#include "app/finance/reports/report_display.h"
#include "app/finance/reports/statement_rules.h"

#include <QSet>

#include <optional>

namespace kestrin::finance::reports {

// Status contains "超", "偏低" or "关注".
bool isAbnormalRow(const Json &row);
// Status contains "超" or "偏低".
bool isFlaggedRow(const Json &row);
// The overview's wider count: status contains "超", "偏" or "关注".
int overviewAttentionCount(const Json &rows);

// The plan's versionName, else planName, else the fallback (each trimmed).
QString planVersionText(const Json &plan, const QString &fallback);
// The plan whose id equals id: its version text, "-" without one.
QString planLabel(const Json &plans, std::optional<qint64> id);
// The budget page's choice: the current id when a plan has it, else the first latest plan, else the
// first plan; none for an empty list.
std::optional<qint64> chooseBudgetPlanId(const Json &plans, std::optional<qint64> current);

struct OverviewPlan
{
    qint64 id = 0;
    QString versionLabel;
};
// The overview's choice: the first latest plan, else the first; none for an empty list.
std::optional<OverviewPlan> chooseOverviewPlan(const Json &plans);

// False for note items (itemType 3) and categories below 1; else true for leaf categories (no row
// has them as parent).
bool canOpenCategoryDetail(const Json &row, const Json &rows);
// The parentId values of the rows, and the same test against them (for a whole table at once).
QSet<qint64> parentCategoryIds(const Json &rows);
bool canOpenCategoryDetail(const Json &row, const QSet<qint64> &parentIds);
QString budgetItemTypeLabel(const Json &itemType);

// What the conclusion and summary read of the page.
struct BudgetFigures
{
    int year = 0;
    int month = 0;
    std::optional<qint64> planId;
    Json plans = Json::array();
    Json summary = Json::object();
    Json detailRows = Json::array();
    bool onlyAbnormal = false;

    double incomeRate() const;
    double expenseRate() const;
    double surplusRate() const;
    int abnormalRowCount() const;
    Json visibleDetailRows() const;
};

// A rate as sent (85 means 85 %) with one decimal and "%".
QString budgetRateText(double rate);
QColor incomePillColor(double rate);
QColor expensePillColor(double rate);
QColor surplusPillColor(double rate);

struct BudgetStatus
{
    QString text;
    QColor colour;
};
BudgetStatus incomeStatus(double rate);
BudgetStatus expenseStatus(double rate);
BudgetStatus surplusStatus(double rate);

QStringList budgetReminders(const BudgetFigures &figures);
QString budgetHeadline(const BudgetFigures &figures);
QString budgetSummaryLine(const BudgetFigures &figures);
// Every line ends with "\n"; at most 20 detail lines, then the count of the rest.
QString buildBudgetSummaryText(const BudgetFigures &figures);

// One detail row's figures in a scope ("month", else year to date).
struct BudgetRowFigures
{
    QString budget;
    QString actual;
    QString variance;
    QString rate;
};
BudgetRowFigures budgetRowFigures(const Json &row, const QString &scope);

QString adjustmentBody(const Json &adjustment);
// The eight month tiles of the category detail.
QList<CaptionedValue> categoryDetailTiles(const Json &detail);
// One ledger line's body: date, voucher, subject code and name, debit and credit.
QString categoryLedgerBody(const Json &ledgerRow);
// "实时取数时间：" and the sync time (first "T" as a space), or "暂无记录".
QString categorySyncSubtitle(const Json &detail);

}  // namespace kestrin::finance::reports
