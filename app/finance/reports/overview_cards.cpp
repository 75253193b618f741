/*
 * Builds the overview's three cards from data already loaded, without keeping state or sending
 * requests. Each card takes its texts from the JSON where present and otherwise from fixed Chinese
 * defaults, so the page has its full layout before the first reply and after a failed one. The
 * analysis and statements cards carry the last-month caption, the budget card this month's with
 * the plan version.
 */
#include "app/finance/reports/overview_cards.h"

#include "app/finance/reports/budget_rules.h"

namespace kestrin::finance::reports {

namespace {

using backend::jsonAt;

// Gives an empty object when the value is not an array or is too short, so callers can look up
// fields without checking: index 3 of a three-entry list gives {}.
Json entryOrEmpty(const Json &list, size_t index)
{
    return list.is_array() && index < list.size() ? backend::asStringKeyedMap(list[index]) : Json::object();
}

}  // namespace

QList<OverviewCardContent> overviewCards(const Json &snapshot, const Json &dashboard, const Json &budgetSummary,
                                         const Json &budgetRows, const QString &budgetVersionLabel)
{
    const QString lastMonth = QStringLiteral("上月 · 较上期");

    OverviewCardContent analysis{FinanceInsightPageKind::analysis, QStringLiteral("财务分析"),
                                 trimmedOr(jsonAt(jsonAt(snapshot, "executive"), "headline"), QStringLiteral("先看经营结论与风险变化。")),
                                 {}, lastMonth};
    // Default captions match bossKpis by position. With two entries sent, the third tile still
    // appears, under "应收周转天数".
    const QStringList kpiDefaults{QStringLiteral("净利润"), QStringLiteral("经营现金净流入"), QStringLiteral("应收周转天数")};
    for (size_t i = 0; i < 3; ++i) {
        const Json kpi = entryOrEmpty(jsonAt(snapshot, "bossKpis"), i);
        analysis.metrics.append({trimmedOr(jsonAt(kpi, "label"), kpiDefaults[int(i)]),
                                 formatValueByKind(jsonAt(kpi, "value"), trimmedOr(jsonAt(kpi, "kind"), QString()))});
    }

    OverviewCardContent statements{FinanceInsightPageKind::statements, QStringLiteral("财务报表"),
                                   trimmedOr(jsonAt(dashboard, "periodLabel"), QStringLiteral("看账面余额、三表摘要和往来明细。")),
                                   {}, lastMonth};
    // Each number is a position in summaryCards, not a tile number: the third tile reads entry 3
    // and entry 2 is passed over. Reordering the tiles must keep each number with its caption.
    const QList<QPair<size_t, QString>> cardDefaults{{0, QStringLiteral("资产总额")}, {1, QStringLiteral("负债总额")}, {3, QStringLiteral("累计净利润")}};
    for (const auto &[index, fallback] : cardDefaults) {
        const Json card = entryOrEmpty(jsonAt(dashboard, "summaryCards"), index);
        statements.metrics.append({trimmedOr(jsonAt(card, "label"), fallback), formatAmountText(jsonAt(card, "value"))});
    }

    // Counted once so that the sentence and the tile agree: 3 gives "当前有 3 项需要关注。" and "3 项", and
    // 0 gives the calm sentence with "0 项". Empty rows count as 0 too, so that sentence also shows
    // while no budget is loaded.
    const int attention = overviewAttentionCount(budgetRows);
    OverviewCardContent budget{FinanceInsightPageKind::budget, QStringLiteral("预算执行"),
                               attention == 0 ? QStringLiteral("预算执行整体平稳，重点查看差异与调整。")
                                              : QStringLiteral("当前有 %1 项需要关注。").arg(attention),
                               {{QStringLiteral("收入执行率"), budgetRateText(backend::readJsonDouble(jsonAt(budgetSummary, "incomeRate")))},
                                {QStringLiteral("支出执行率"), budgetRateText(backend::readJsonDouble(jsonAt(budgetSummary, "expenseRate")))},
                                {QStringLiteral("异常项目"), QStringLiteral("%1 项").arg(attention)}},
                               QStringLiteral("本月 · ") + budgetVersionLabel};
    return {analysis, statements, budget};
}

}  // namespace kestrin::finance::reports
