/*
 * Picks the figures of the financial statements out of a dashboard's JSON and arranges them in
 * sections and groups. MetricIndex files the metrics under normalized names, then the fixed
 * catalogue is walked and its entries looked up, leaving out what isn't found. Only when the
 * catalogue matches nothing are the dashboard's own sections used. The index stores addresses of
 * metrics inside the dashboard, so the dashboard must outlive it and stay unchanged. The remaining
 * functions prepare tabs, party balances and detail rows for display.
 */
#include "app/finance/reports/statement_rules.h"


namespace kestrin::finance::reports {

namespace {

using backend::jsonAt;

// One line of a statement. Keys and labels are listed by preference, as the first that matches is
// taken. An entry with periodExpense set has neither, because its metric comes from
// periodExpenseMetric.
struct CatalogueEntry
{
    QStringList keys;
    QStringList labels;
    bool periodExpense = false;
};

using CatalogueGroup = QList<CatalogueEntry>;

struct CatalogueSection
{
    QString title;
    QList<CatalogueGroup> groups;
};

const QList<CatalogueSection> &statementCatalogue()
{
    // Built on the first call and shared afterwards. The order here is the order of the resulting
    // sections, groups and metrics. One metric may serve two lines: "endingCash" is the last
    // choice for the balance sheet's cash line and also has its own line under cash flow.
    static const QList<CatalogueSection> catalogue{
        {QStringLiteral("资产负债表"),
         {{{{"bankDeposit", "cash", "endingCash"}, {"货币资金", "银行存款", "期末现金余额"}},
           {{"receivable", "accountsReceivable"}, {"应收账款"}},
           {{"otherReceivable"}, {"其他应收款"}},
           {{"inventory"}, {"存货"}},
           {{"fixedAsset"}, {"固定资产"}}},
          {{{"payable", "accountsPayable"}, {"应付账款"}},
           {{"otherPayable"}, {"其他应付款"}},
           {{"taxPayable"}, {"应交税费"}}},
          {{{"retainedEarnings", "undistributedProfit", "unappropriatedProfit"}, {"未分配利润"}}}}},
        {QStringLiteral("利润表"),
         {{{{"mainBusinessIncome", "revenue"}, {"主营业务收入", "营业收入"}},
           {{"otherBusinessIncome"}, {"其他业务收入"}},
           {{"mainBusinessCost", "cost"}, {"主营业务成本", "营业成本"}},
           {{"otherBusinessCost"}, {"其他业务成本"}},
           {{}, {}, true},
           {{"profitTotal", "totalProfit", "netProfit"}, {"利润总额", "净利润"}}}}},
        {QStringLiteral("现金流量表"),
         {{{{"operatingInflow"}, {"经营现金流入"}},
           {{"operatingOutflow"}, {"经营现金流出"}},
           {{"operatingCashFlow"}, {"经营现金净额", "经营净现金流"}},
           {{"endingCash"}, {"期末现金余额"}}}}},
    };
    return catalogue;
}

}  // namespace

QString normalizeMetricName(const QString &name)
{
    // Lower case without ASCII white space and the marks "_ - （ ） ( ) · /".
    static const QString removed = QStringLiteral(" \t\n\v\f\r_-（）()·/");
    QString normalized;
    normalized.reserve(name.size());
    // "Main_Business-Income" and "mainBusinessIncome" both become "mainbusinessincome". A name
    // made up only of removed characters becomes empty, which indexMetric treats as no name.
    for (const QChar c : name) {
        if (!removed.contains(c))
            normalized.append(c.toLower());
    }
    return normalized;
}

// The order of the two lists matters: lookups take the first metric filed under a name, so one
// from "reportSections" wins over a namesake from "fieldCatalogGroups".
MetricIndex::MetricIndex(const Json &dashboard)
{
    // Entries and metrics that are no maps hold no key or label: they are passed over in place.
    for (const char *listKey : {"reportSections", "fieldCatalogGroups"}) {
        // Read by reference on purpose. listOfMaps would build a copy, and the addresses kept by
        // indexMetric would dangle once that copy was gone.
        const Json &entries = jsonAt(dashboard, listKey);
        if (!entries.is_array())
            continue;
        for (const Json &entry : entries) {
            if (!entry.is_object())
                continue;
            const Json &metrics = jsonAt(entry, "metrics");
            if (!metrics.is_array())
                continue;
            for (const Json &metric : metrics)
                if (metric.is_object())
                    indexMetric(metric);
        }
    }
}

void MetricIndex::indexMetric(const Json &metric)
{
    const QString byKey = normalizeMetricName(trimmedOr(jsonAt(metric, "key"), QString()));
    const QString byLabel = normalizeMetricName(trimmedOr(jsonAt(metric, "label"), QString()));
    if (!byKey.isEmpty())
        m_byName[byKey].append(&metric);
    // When key and label normalize to the same name, a second append would file the metric twice
    // there.
    if (!byLabel.isEmpty() && byLabel != byKey)
        m_byName[byLabel].append(&metric);
}

// All keys are tried before any label, so even the last key beats the first label. The result is a
// copy, which callers may change without touching the dashboard.
std::optional<Json> MetricIndex::findMetric(const QStringList &keys, const QStringList &labels) const
{
    for (const QString &key : keys) {
        // Keys and labels share one map, so a key given here also finds a metric whose label
        // normalizes to it.
        const auto found = m_byName.constFind(normalizeMetricName(key));
        if (found != m_byName.cend() && !found->isEmpty())
            return *found->first();
    }
    for (const QString &label : labels) {
        const auto found = m_byName.constFind(normalizeMetricName(label));
        if (found != m_byName.cend() && !found->isEmpty()) {
            Json metric = *found->first();
            // A metric found by label takes on the wording that was searched for; one found by key
            // keeps its own label.
            metric["label"] = backend::toJsonString(label);
            return metric;
        }
    }
    return std::nullopt;
}

std::optional<Json> periodExpenseMetric(const MetricIndex &index)
{
    // A ready total wins over the sum of the parts. Whichever name it was found under, it leaves
    // with the same key and label, its value unchanged.
    if (auto direct = index.findMetric({"periodExpense", "totalExpense", "fixedMonthlyCost"},
                                       {"期间费用", "费用合计", "固定月成本"})) {
        (*direct)["key"] = "periodExpense";
        (*direct)["label"] = "期间费用";
        return direct;
    }
    const QList<QPair<QString, QString>> parts{{"salesExpense", "销售费用"},
                                               {"adminExpense", "管理费用"},
                                               {"financeExpense", "财务费用"}};
    // Tells parts that add up to zero, which still make a line, from no parts at all, which make
    // none.
    bool anyFound = false;
    // Starts at zero and turns empty on overflow. Sales expense 100.10 and admin expense 50.20
    // with no finance expense give 150.30: a missing part is skipped.
    std::optional<ui::Money> total = ui::Money();
    for (const auto &[key, label] : parts) {
        if (const auto part = index.findMetric({key}, {label})) {
            anyFound = true;
            try {
                if (total)
                    *total += moneyOrZero(jsonAt(*part, "value"));
            } catch (const ui::MoneyOverflow &) {
                // Once empty the total stays empty, since later parts are added only while it
                // holds a value. A partial sum is therefore never passed off as the whole.
                total.reset();
            }
        }
    }
    if (!anyFound)
        return std::nullopt;
    // The exact sum as its decimal text (a double would lose cents from 10^13 yuan on); none when the
    // exact decimal cannot hold it.
    return Json{{"key", "periodExpense"}, {"label", "期间费用"}, {"value", total ? Json(total->toStdString()) : Json()}};
}

QList<StatementSection> catalogStatementSections(const MetricIndex &index)
{
    QList<StatementSection> sections;
    for (const CatalogueSection &catalogueSection : statementCatalogue()) {
        StatementSection section{catalogueSection.title, QString(), {}};
        for (const CatalogueGroup &catalogueGroup : catalogueSection.groups) {
            StatementGroup group;
            for (const CatalogueEntry &entry : catalogueGroup) {
                const std::optional<Json> metric =
                    entry.periodExpense ? periodExpenseMetric(index) : index.findMetric(entry.keys, entry.labels);
                if (metric)
                    group.metrics.append(*metric);
            }
            // Groups and sections with no metric are dropped, so no empty block or bare title
            // comes from the catalogue.
            if (!group.metrics.isEmpty())
                section.groups.append(group);
        }
        if (!section.groups.isEmpty())
            sections.append(section);
    }
    return sections;
}

QList<StatementSection> statementSections(const Json &dashboard)
{
    // The temporary index lives until this call returns, and the sections hold copies of the
    // metrics, so nothing points back into it.
    QList<StatementSection> sections = catalogStatementSections(MetricIndex(dashboard));
    // A single catalogue match is enough to keep the dashboard's own sections out.
    if (!sections.isEmpty())
        return sections;
    for (const Json &entry : listOfMaps(jsonAt(dashboard, "reportSections"))) {
        StatementGroup group;
        for (const Json &metric : listOfMaps(jsonAt(entry, "metrics")))
            group.metrics.append(metric);
        StatementSection section{trimmedOr(jsonAt(entry, "title"), QStringLiteral("-")),
                                 trimmedOr(jsonAt(entry, "subtitle"), QString()),
                                 {}};
        if (!group.metrics.isEmpty())
            section.groups.append(group);
        // Here a section without metrics is kept for its title, with no groups, unlike in the
        // catalogue path.
        sections.append(section);
    }
    return sections;
}

// Keeps the current choice while a tab still has that key, otherwise moves to the first tab. With
// tabs "receivable" and "payable", a current "asset" becomes "receivable"; with no tabs, or a
// blank first key, the answer is "asset".
QString chooseDetailType(const Json &detailTabs, const QString &current)
{
    const Json tabs = listOfMaps(detailTabs);
    for (const Json &tab : tabs) {
        if (trimmedOr(jsonAt(tab, "key"), QString()) == current)
            return current;
    }
    if (tabs.empty())
        return QStringLiteral("asset");
    return trimmedOr(jsonAt(tabs.front(), "key"), QStringLiteral("asset"));
}

// No sorting takes place: the cards keep the order of the dashboard.
Json orderedSummaryCards(const Json &dashboard) { return listOfMaps(jsonAt(dashboard, "summaryCards")); }

QString partyBalanceSummary(const Json &party)
{
    // The two balances are shown even when missing, then as "-", while an aging part is added only
    // when it has text.
    QStringList parts{QStringLiteral("应收 ") + formatAmountText(jsonAt(party, "receivable")),
                      QStringLiteral("应付 ") + formatAmountText(jsonAt(party, "payable"))};
    const QString agingReceivable = trimmedOr(jsonAt(party, "agingReceivable"), QString());
    const QString agingPayable = trimmedOr(jsonAt(party, "agingPayable"), QString());
    if (!agingReceivable.isEmpty())
        parts.append(QStringLiteral("应收账龄 ") + agingReceivable);
    if (!agingPayable.isEmpty())
        parts.append(QStringLiteral("应付账龄 ") + agingPayable);
    return parts.join(QStringLiteral("  ·  "));
}

QString statementDetailCategory(const QString &detailType)
{
    if (detailType == QLatin1String("asset"))
        return QStringLiteral("资产科目");
    if (detailType == QLatin1String("receivable"))
        return QStringLiteral("应收明细");
    // Any other type ends up here, unknown and empty ones included.
    return QStringLiteral("应付明细");
}

std::optional<ui::Money> statementNetChange(const Json &row)
{
    return moneyDifference(jsonAt(row, "periodIncrease"), jsonAt(row, "periodDecrease"));
}

// Compares the two amounts instead of testing the sign of statementNetChange, so there is an
// answer even when the difference is out of range. Equal amounts, and two unreadable ones, count
// as an increase.
bool statementNetIncrease(const Json &row)
{
    return moneyOrZero(jsonAt(row, "periodIncrease")) >= moneyOrZero(jsonAt(row, "periodDecrease"));
}

// The eight cells are told apart by position alone, so a change of order must be matched wherever
// they are shown. A blank closing balance falls back to the period's increase, and to "-" when
// that is blank too; statementDetailTiles has no such step and shows "-" at once.
QStringList statementDetailCells(const Json &row)
{
    return {trimmedOr(jsonAt(row, "subjectCode"), QStringLiteral("-")),
            trimmedOr(jsonAt(row, "subjectName"), QStringLiteral("-")),
            formatAmountText(jsonAt(row, "openingBalance")),
            formatAmountText(jsonAt(row, "periodIncrease")),
            formatAmountText(jsonAt(row, "periodDecrease")),
            formatAmountText(jsonAt(row, "closingBalance"), formatAmountText(jsonAt(row, "periodIncrease"))),
            trimmedOr(jsonAt(row, "aging"), QStringLiteral("-")),
            QStringLiteral("查看")};
}

// Blank code and aging texts show a long dash here, blank amounts the short one. The net change is
// worked out from the row: an increase of 500 and a decrease of 120 give "+380.00".
QList<CaptionedValue> statementDetailTiles(const Json &row, const QString &detailType)
{
    return {{QStringLiteral("科目编码"), trimmedOr(jsonAt(row, "subjectCode"), QStringLiteral("—"))},
            {QStringLiteral("分类"), statementDetailCategory(detailType)},
            {QStringLiteral("期初余额"), formatAmountText(jsonAt(row, "openingBalance"))},
            {QStringLiteral("本期增加"), formatAmountText(jsonAt(row, "periodIncrease"))},
            {QStringLiteral("本期减少"), formatAmountText(jsonAt(row, "periodDecrease"))},
            {QStringLiteral("期末余额"), formatAmountText(jsonAt(row, "closingBalance"))},
            {QStringLiteral("本期净变动"), formatSignedAmount(statementNetChange(row))},
            {QStringLiteral("账龄 / 说明"), trimmedOr(jsonAt(row, "aging"), QStringLiteral("—"))}};
}

}  // namespace kestrin::finance::reports
