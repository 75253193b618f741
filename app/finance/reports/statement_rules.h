// The statements page's rules over the dashboard reply: the metric index and its look-ups, the
// three statements built from the metric catalogue, the detail tab choice and the party texts.
#pragma once

#include "app/finance/reports/report_display.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace kestrin::finance::reports {

// Lower case without blanks, "_", "-", parentheses (both widths), "·" and "/".
QString normalizeMetricName(const QString &name);

// Metrics of the dashboard by normalised key and label: the report sections first, then the field
// catalogue groups, each metric once per distinct name.
class MetricIndex
{
public:
    // Refers to the metrics where they stand: the dashboard outlives the index.
    explicit MetricIndex(const Json &dashboard);
    // The first metric under a candidate key; only when none, the first under a candidate label,
    // shown with that label. A copy.
    std::optional<Json> findMetric(const QStringList &keys, const QStringList &labels) const;
    int nameCount() const { return int(m_byName.size()); }

private:
    void indexMetric(const Json &metric);
    QHash<QString, QList<const Json *>> m_byName;
};

struct StatementGroup
{
    QList<Json> metrics;
};

struct StatementSection
{
    QString title;
    QString subtitle;
    QList<StatementGroup> groups;
};

// 期间费用: found directly, else the sum of 销售/管理/财务费用 found; none when none of them is.
std::optional<Json> periodExpenseMetric(const MetricIndex &index);
// 资产负债表, 利润表, 现金流量表 from the catalogue, without empty groups and sections.
QList<StatementSection> catalogStatementSections(const MetricIndex &index);
// The catalogue sections, or else the reply's report sections as they are.
QList<StatementSection> statementSections(const Json &dashboard);

// The tab to load: the current type when a tab has it, else the first tab's key ("asset" when
// blank), "asset" without tabs.
QString chooseDetailType(const Json &detailTabs, const QString &current);
// The first summary card, then the others in reply order.
Json orderedSummaryCards(const Json &dashboard);
QString partyBalanceSummary(const Json &party);
// "资产科目", "应收明细" or "应付明细".
QString statementDetailCategory(const QString &detailType);
// The net change of a detail row, increase less decrease, exact; none beyond the range.
std::optional<ui::Money> statementNetChange(const Json &row);
// The increase is at least the decrease (a net change of 0 or more), at any size.
bool statementNetIncrease(const Json &row);

struct CaptionedValue
{
    QString caption;
    QString value;
    friend bool operator==(const CaptionedValue &, const CaptionedValue &) = default;
};
// The texts of a detail row in the table's column order.
QStringList statementDetailCells(const Json &row);
// The eight tiles of the detail dialog.
QList<CaptionedValue> statementDetailTiles(const Json &row, const QString &detailType);

}  // namespace kestrin::finance::reports
