/*
 * Turns budget JSON into what the pages show: chosen plans, row filters, colours, reminders and
 * ready-made texts. The functions keep no state; they work on a row, a plan list or a
 * BudgetFigures passed in. Row lists go through listOfMaps() before they are walked, and blank
 * texts get a fallback from trimmedOr(). Rates are percentages, so 100 means exactly on budget.
 * The longer texts are built from the smaller rules, which keeps labels and counts the same
 * wherever they appear.
 */
#include "app/finance/reports/budget_rules.h"

#include "app/finance/reports/report_style.h"

namespace kestrin::finance::reports {

namespace {

using backend::jsonAt;
using backend::readJsonDouble;
using backend::readJsonInt;

// A blank status reads as empty text, so such a row matches none of the status words below.
QString statusOf(const Json &row) { return trimmedOr(jsonAt(row, "status"), QString()); }

// Tells an absent or null value from a real 0, which must be shown as sent and not replaced by a
// derived figure or a placeholder.
bool isPresent(const Json &map, const char *key) { return map.is_object() && map.contains(key) && !map.at(key).is_null(); }

// Puts a space in place of the T between date and time; a text without T, such as the dash
// placeholder, stays as it is.
QString replaceFirstT(QString text)
{
    const qsizetype at = text.indexOf(QLatin1Char('T'));
    if (at >= 0)
        text[at] = QLatin1Char(' ');
    return text;
}

constexpr int kSummaryRowLimit = 20;
constexpr int kFlaggedReminderLimit = 2;

}  // namespace

// The wide test, used for the filter and the abnormal count: it also takes "关注", which
// isFlaggedRow() leaves out.
bool isAbnormalRow(const Json &row)
{
    const QString status = statusOf(row);
    return status.contains(QStringLiteral("超")) || status.contains(QStringLiteral("偏低")) ||
           status.contains(QStringLiteral("关注"));
}

bool isFlaggedRow(const Json &row)
{
    const QString status = statusOf(row);
    return status.contains(QStringLiteral("超")) || status.contains(QStringLiteral("偏低"));
}

// Wider still than isAbnormalRow(): the single "偏" also matches words such as "偏高", so this count
// can be higher than abnormalRowCount() for the same rows.
int overviewAttentionCount(const Json &rows)
{
    int count = 0;
    for (const Json &row : listOfMaps(rows)) {
        const QString status = statusOf(row);
        if (status.contains(QStringLiteral("超")) || status.contains(QStringLiteral("偏")) ||
            status.contains(QStringLiteral("关注")))
            ++count;
    }
    return count;
}

// The version name comes first, then the plan name, then the caller's fallback; a blank name
// counts as missing.
QString planVersionText(const Json &plan, const QString &fallback)
{
    return trimmedOr(jsonAt(plan, "versionName"), trimmedOr(jsonAt(plan, "planName"), fallback));
}

// Gives "-" both when no plan is chosen and when the chosen id is not in the list.
QString planLabel(const Json &plans, std::optional<qint64> id)
{
    if (!id)
        return QStringLiteral("-");
    for (const Json &plan : listOfMaps(plans)) {
        if (readJsonInt(jsonAt(plan, "id")) == *id)
            return planVersionText(plan, QStringLiteral("-"));
    }
    return QStringLiteral("-");
}

namespace {

// The first plan marked latest wins, else the first in the list; null for an empty list. The
// result points into the list passed in, so callers must keep that list alive while they use it.
const Json *latestOrFirstPlan(const Json &plans)
{
    if (!plans.is_array() || plans.empty())
        return nullptr;
    for (const Json &plan : plans) {
        if (backend::readJsonBool(jsonAt(plan, "isLatest")))
            return &plan;
    }
    return &plans.front();
}

}  // namespace

// Keeps the current choice while the list still has it. With plans 4 and 7, where 7 is the latest,
// a current 4 stays 4, while a current 9 or none gives 7. An empty list gives no id at all, even
// if one was chosen before.
std::optional<qint64> chooseBudgetPlanId(const Json &plans, std::optional<qint64> current)
{
    const Json list = listOfMaps(plans);
    if (current) {
        for (const Json &plan : list) {
            if (readJsonInt(jsonAt(plan, "id")) == *current)
                return current;
        }
    }
    if (const Json *plan = latestOrFirstPlan(list))
        return readJsonInt(jsonAt(*plan, "id"));
    return std::nullopt;
}

std::optional<OverviewPlan> chooseOverviewPlan(const Json &plans)
{
    // Kept in a local because the plan pointer below refers into it.
    const Json list = listOfMaps(plans);
    const Json *plan = latestOrFirstPlan(list);
    if (!plan)
        return std::nullopt;
    return OverviewPlan{readJsonInt(jsonAt(*plan, "id")), planVersionText(*plan, QStringLiteral("最新版本"))};
}

// Collects the ids that some row names as its parent, which are the categories that have children;
// rows without a parent add nothing.
QSet<qint64> parentCategoryIds(const Json &rows)
{
    QSet<qint64> ids;
    for (const Json &row : listOfMaps(rows)) {
        if (const std::optional<qint64> parent = backend::readJsonOptionalInt(jsonAt(row, "parentId")))
            ids.insert(*parent);
    }
    return ids;
}

// Only a leaf category opens: not an explanatory item (type 3), with an id of at least 1, and not
// the parent of another row. If row 11 names 10 as its parent, 11 can open and 10 cannot.
bool canOpenCategoryDetail(const Json &row, const QSet<qint64> &parentIds)
{
    const qint64 categoryId = readJsonInt(jsonAt(row, "categoryId"));
    if (readJsonInt(jsonAt(row, "itemType")) == 3 || categoryId < 1)
        return false;
    return !parentIds.contains(categoryId);
}

// Rebuilds the parent set on each call. To test many rows, build the set once and use the other
// overload.
bool canOpenCategoryDetail(const Json &row, const Json &rows) { return canOpenCategoryDetail(row, parentCategoryIds(rows)); }

QString budgetItemTypeLabel(const Json &itemType)
{
    switch (readJsonInt(itemType)) {
    case 1:
        return QStringLiteral("汇总项");
    case 2:
        return QStringLiteral("明细项");
    case 3:
        return QStringLiteral("说明项");
    default:
        return QStringLiteral("-");
    }
}

double BudgetFigures::incomeRate() const { return readJsonDouble(jsonAt(summary, "incomeRate")); }
double BudgetFigures::expenseRate() const { return readJsonDouble(jsonAt(summary, "expenseRate")); }
double BudgetFigures::surplusRate() const { return readJsonDouble(jsonAt(summary, "surplusRate")); }

// Counts over all detail rows, whether or not the abnormal filter is on.
int BudgetFigures::abnormalRowCount() const
{
    int count = 0;
    for (const Json &row : listOfMaps(detailRows))
        count += isAbnormalRow(row) ? 1 : 0;
    return count;
}

// What the filter leaves, in the original order; the copied summary text uses this too, so it
// matches the filtered view.
Json BudgetFigures::visibleDetailRows() const
{
    Json rows = listOfMaps(detailRows);
    if (!onlyAbnormal)
        return rows;
    Json abnormal = Json::array();
    for (const Json &row : rows) {
        if (isAbnormalRow(row))
            abnormal.push_back(row);
    }
    return abnormal;
}

QString budgetRateText(double rate) { return fixedDecimals(rate, 1) + QLatin1Char('%'); }

// A rate of 0 or less is tested first and stays neutral, or a month without income figures would
// show red. Above that, 84.9 is red, 85 to just under 100 amber, and 100 or more green.
QColor incomePillColor(double rate)
{
    if (rate <= 0)
        return style::kNeutral;
    if (rate >= 100)
        return style::kGreen;
    return rate >= 85 ? style::kAmber : style::kRed;
}

// The scale runs the other way from income, because spending more is worse: up to 100 is green,
// 103 amber and 106 red. Without the first test a rate of 0 would show green.
QColor expensePillColor(double rate)
{
    if (rate <= 0)
        return style::kNeutral;
    if (rate <= 100)
        return style::kGreen;
    return rate <= 105 ? style::kAmber : style::kRed;
}

// Green already starts at 80 here; 68 to just under 80 is amber, and lower positive rates are red.
QColor surplusPillColor(double rate)
{
    if (rate <= 0)
        return style::kNeutral;
    if (rate >= 80)
        return style::kGreen;
    return rate >= 68 ? style::kAmber : style::kRed;
}

// Has two outcomes only and no neutral one, so it can differ from the pill: at 70 the pill is red
// but this status amber, and at 0 the pill is neutral while this still says the target is missed.
BudgetStatus incomeStatus(double rate)
{
    return rate >= 100 ? BudgetStatus{QStringLiteral("达标"), style::kGreen} : BudgetStatus{QStringLiteral("未达目标"), style::kAmber};
}

// Has no tolerance band: 103 is red here, though the expense pill is still amber up to 105.
BudgetStatus expenseStatus(double rate)
{
    return rate > 100 ? BudgetStatus{QStringLiteral("超预算"), style::kRed} : BudgetStatus{QStringLiteral("未超预算"), style::kGreen};
}

BudgetStatus surplusStatus(double rate)
{
    return rate >= 80 ? BudgetStatus{QStringLiteral("正常"), style::kGreen} : BudgetStatus{QStringLiteral("未达目标"), style::kAmber};
}

// Works in two stages. Warnings about the month as a whole come first, and if there is one, single
// rows are not mentioned. Only when the totals raise nothing are flagged rows named, two at most.
// With income at 72 and expense at 104 the result is the two total warnings and no row.
QStringList budgetReminders(const BudgetFigures &figures)
{
    QStringList reminders;
    const double income = figures.incomeRate();
    const double expense = figures.expenseRate();
    // The lower bound keeps a rate of 0 from being reported as slow income.
    if (income > 0 && income < 80)
        reminders.append(QStringLiteral("本月收入完成率仅 ") + budgetRateText(income) + QStringLiteral("，未达预算目标。"));
    if (expense > 100)
        reminders.append(QStringLiteral("本月支出超预算，支出完成率 ") + budgetRateText(expense) + QStringLiteral("。"));
    if (readJsonDouble(jsonAt(figures.summary, "surplusActual")) < 0)
        reminders.append(QStringLiteral("本月实际结余为负，收支出现倒挂。"));
    if (!reminders.isEmpty())
        return reminders;
    for (const Json &row : listOfMaps(figures.detailRows)) {
        if (reminders.size() == kFlaggedReminderLimit)
            break;
        // Uses the narrow test, so a row that is only marked "关注" gives no reminder.
        if (isFlaggedRow(row))
            reminders.append(trimmedOr(jsonAt(row, "itemName"), QStringLiteral("预算项目")) + QStringLiteral("状态为") +
                             trimmedOr(jsonAt(row, "status"), QStringLiteral("关注")) + QStringLiteral("，请核查执行进度。"));
    }
    return reminders;
}

// The first matching case wins, so the order is the ranking: a negative surplus outranks any rate.
// With income at 90 and expense at 104 the combined headline appears; with income at 0 and the
// same expense, only the one about spending.
QString budgetHeadline(const BudgetFigures &figures)
{
    const double income = figures.incomeRate();
    const double expense = figures.expenseRate();
    if (readJsonDouble(jsonAt(figures.summary, "surplusActual")) < 0)
        return QStringLiteral("本月结余转负，先控支出再追收入");
    // Must stand before the plain expense test, which would otherwise catch this case too.
    if (expense > 100 && income > 0 && income < 100)
        return QStringLiteral("收入未达标，支出执行同时偏快");
    if (expense > 100)
        return QStringLiteral("支出执行偏快，需要控制超预算项目");
    if (income > 0 && income < 80)
        return QStringLiteral("收入执行偏慢，需关注结余压力");
    return QStringLiteral("本月预算执行整体稳定");
}

QString budgetSummaryLine(const BudgetFigures &figures)
{
    QStringList parts{QStringLiteral("收入完成率 ") + budgetRateText(figures.incomeRate()),
                      QStringLiteral("支出完成率 ") + budgetRateText(figures.expenseRate()),
                      QStringLiteral("结余完成率 ") + budgetRateText(figures.surplusRate())};
    // The count and the plan are added only when there is something to say, so a quiet month
    // without a plan shows just the three rates.
    if (const int abnormal = figures.abnormalRowCount(); abnormal > 0)
        parts.append(QStringLiteral("当前有 ") + QString::number(abnormal) + QStringLiteral(" 个异常项目"));
    if (figures.planId)
        parts.append(QStringLiteral("口径 ") + planLabel(figures.plans, figures.planId));
    return parts.join(QStringLiteral("，"));
}

// Builds plain text, one line per entry and each ended by a newline, including the last. The rows
// follow the abnormal filter and stop at the row limit.
QString buildBudgetSummaryText(const BudgetFigures &figures)
{
    QStringList lines{QStringLiteral("预算执行摘要"),
                      QStringLiteral("期间：%1年%2月").arg(figures.year).arg(figures.month),
                      QStringLiteral("方案：") + planLabel(figures.plans, figures.planId),
                      QStringLiteral("收入完成率：") + budgetRateText(figures.incomeRate()),
                      QStringLiteral("支出完成率：") + budgetRateText(figures.expenseRate()),
                      QStringLiteral("结余完成率：") + budgetRateText(figures.surplusRate()),
                      QStringLiteral("明细：")};
    const Json rows = figures.visibleDetailRows();
    int written = 0;
    for (const Json &row : rows) {
        if (written == kSummaryRowLimit)
            break;
        lines.append(QStringList{trimmedOr(jsonAt(row, "itemName"), QStringLiteral("-")),
                                 QStringLiteral("本月预算 ") + formatAmountText(jsonAt(row, "monthBudget")),
                                 QStringLiteral("本月实际 ") + formatAmountText(jsonAt(row, "monthActual")),
                                 QStringLiteral("累计实际 ") + formatAmountText(jsonAt(row, "ytdActual")),
                                 QStringLiteral("状态 ") + trimmedOr(jsonAt(row, "status"), QStringLiteral("-"))}
                         .join(QStringLiteral(" | ")));
        ++written;
    }
    // Counts the visible rows, not all of them: with 27 visible, 20 are listed and the line names
    // the other 7.
    if (int(rows.size()) > kSummaryRowLimit)
        lines.append(QStringLiteral("其余 ") + QString::number(int(rows.size()) - kSummaryRowLimit) +
                     QStringLiteral(" 条请继续在客户端查看。"));
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// Picks the month or year-to-date fields by building their keys from a prefix; any scope other
// than "month" reads as year to date. A variance or rate that was sent takes precedence, and one
// is worked out from budget and actual only if it is absent or null.
BudgetRowFigures budgetRowFigures(const Json &row, const QString &scope)
{
    const std::string prefix = scope == QLatin1String("month") ? "month" : "ytd";
    const Json &budgetValue = jsonAt(row, prefix + "Budget");
    const Json &actualValue = jsonAt(row, prefix + "Actual");
    const double budget = readJsonDouble(budgetValue);
    const double actual = readJsonDouble(actualValue);
    BudgetRowFigures figures;
    figures.budget = formatAmountText(budgetValue);
    figures.actual = formatAmountText(actualValue);
    const std::string varianceKey = prefix + "Variance";
    // A sent variance of 0 counts as present and is shown, not worked out again.
    figures.variance = isPresent(row, varianceKey.c_str())
                           ? formatSignedAmount(row.at(varianceKey))
                           : formatSignedAmount(moneyDifference(actualValue, budgetValue));
    const std::string rateKey = prefix + "Rate";
    double rate = 0;
    // Without a sent rate, budget 200 and actual 150 give 75.0%. A zero budget cannot be divided
    // by, so any spending against it reads 100.0%, and no spending 0.0%.
    if (isPresent(row, rateKey.c_str()))
        rate = readJsonDouble(row.at(rateKey));
    else if (budget != 0)
        rate = actual / budget * 100;
    else if (actual > 0)
        rate = 100;
    figures.rate = budgetRateText(rate);
    return figures;
}

QString adjustmentBody(const Json &adjustment)
{
    const auto difference = moneyDifference(jsonAt(adjustment, "afterAmount"), jsonAt(adjustment, "beforeAmount"));
    QString body = QStringLiteral("调整月 ") + QString::number(readJsonInt(jsonAt(adjustment, "month"))) +
                   QStringLiteral(" 月  ·  调整前 ") + formatAmountText(jsonAt(adjustment, "beforeAmount")) +
                   QStringLiteral("  ·  调整后 ") + formatAmountText(jsonAt(adjustment, "afterAmount")) +
                   QStringLiteral("  ·  差额 ") + formatSignedAmount(difference);
    const QString reason = trimmedOr(jsonAt(adjustment, "reason"), QString());
    // A blank reason is left out together with its separator, so the text does not end in a
    // dangling dot.
    if (!reason.isEmpty())
        body += QStringLiteral("  ·  ") + reason;
    return body;
}

// Units differ between tiles: the month figures are labelled 万元, the ledger total 元. A missing
// budget shows a dash and a missing actual says there is no live data, so neither can be mistaken
// for a real 0.
QList<CaptionedValue> categoryDetailTiles(const Json &detail)
{
    const QString tenThousand = QStringLiteral(" 万元");
    return {{QStringLiteral("查询期间"), QStringLiteral("%1年%2月").arg(readJsonInt(jsonAt(detail, "year"))).arg(readJsonInt(jsonAt(detail, "month")))},
            {QStringLiteral("本月预算"), isPresent(detail, "monthBudget") ? formatAmountText(detail.at("monthBudget")) + tenThousand : QStringLiteral("—")},
            {QStringLiteral("本月实际"), isPresent(detail, "monthActual") ? formatAmountText(detail.at("monthActual")) + tenThousand : QStringLiteral("暂无实时数据")},
            {QStringLiteral("本月偏差"), formatAmountText(jsonAt(detail, "monthVariance")) + tenThousand},
            {QStringLiteral("映射科目数"), QString::number(readJsonInt(jsonAt(detail, "mappedAccountCount")))},
            {QStringLiteral("明细笔数"), QString::number(readJsonInt(jsonAt(detail, "detailCount")))},
            {QStringLiteral("明细合计"), formatAmountText(jsonAt(detail, "detailTotalAmount")) + QStringLiteral(" 元")},
            {QStringLiteral("查询时间"), replaceFirstT(trimmedOr(jsonAt(detail, "queryTime"), QStringLiteral("—")))}};
}

QString categoryLedgerBody(const Json &ledgerRow)
{
    QStringList parts;
    // A missing field gives a dash instead of being skipped, so each part keeps its place in the
    // line.
    for (const char *key : {"businessDate", "voucherNo", "subjectCode", "subjectName"})
        parts.append(trimmedOr(jsonAt(ledgerRow, key), QStringLiteral("—")));
    parts.append(QStringLiteral("借 ") + formatAmountText(jsonAt(ledgerRow, "debitAmount")));
    parts.append(QStringLiteral("贷 ") + formatAmountText(jsonAt(ledgerRow, "creditAmount")));
    return parts.join(QStringLiteral("  ·  "));
}

// The time is tested for blank first, so a category without a sync shows "暂无记录" and not an empty
// ending.
QString categorySyncSubtitle(const Json &detail)
{
    const QString time = trimmedOr(jsonAt(detail, "lastSyncTime"), QString());
    return QStringLiteral("实时取数时间：") + (time.isEmpty() ? QStringLiteral("暂无记录") : replaceFirstT(time));
}

}  // namespace kestrin::finance::reports
