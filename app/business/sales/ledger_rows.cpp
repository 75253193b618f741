/*
 * Turns ledger filters into a request and work items into display cells and colours, with no
 * widget or network call involved. The kind selects the path, the name of the status parameter and
 * the table of status codes, so the three have to be asked for with the same kind. The two date
 * functions edit the filters in place and keep the start from passing the end, which
 * ledgerPageQuery relies on without checking.
 */
#include "app/business/sales/ledger_rows.h"

namespace kestrin::business {

// A code has meaning only together with its kind: 5 is 待回款 for an order but 部分回款 for a project.
// The lists are static, so the returned reference stays valid after the call.
const QList<LedgerStatusOption> &ledgerStatusOptions(BusinessDetailKind kind)
{
    static const QList<LedgerStatusOption> orders{{1, QStringLiteral("草稿")},     {2, QStringLiteral("审批中")},
                                                  {3, QStringLiteral("待履约")},   {4, QStringLiteral("履约中")},
                                                  {5, QStringLiteral("待回款")},   {6, QStringLiteral("部分回款")},
                                                  {7, QStringLiteral("已完成")},   {8, QStringLiteral("已关闭")}};
    static const QList<LedgerStatusOption> projects{{1, QStringLiteral("草稿")},     {2, QStringLiteral("已立项")},
                                                    {3, QStringLiteral("执行中")},   {4, QStringLiteral("待验收")},
                                                    {5, QStringLiteral("部分回款")}, {6, QStringLiteral("已完成")},
                                                    {7, QStringLiteral("已关闭")}};
    return kind == BusinessDetailKind::salesOrder ? orders : projects;
}

QString ledgerPagePath(BusinessDetailKind kind)
{
    return kind == BusinessDetailKind::salesOrder ? QStringLiteral("/biz/sales-order/page") : QStringLiteral("/biz/project/page");
}

backend::QueryMap ledgerPageQuery(BusinessDetailKind kind, int page, const LedgerFilters &filters)
{
    backend::QueryMap query{{QStringLiteral("current"), QString::number(page)}, {QStringLiteral("size"), QStringLiteral("10")}};
    // A keyword of nothing but spaces trims to empty and is left out of the query.
    const QString keyword = filters.keyword.trimmed();
    if (!keyword.isEmpty())
        query.emplace_back(QStringLiteral("keyword"), keyword);
    // Tests whether a status is set, not its value. Projects send it under a different parameter
    // name than orders.
    if (filters.status)
        query.emplace_back(kind == BusinessDetailKind::project ? QStringLiteral("lifecycleStatus") : QStringLiteral("status"),
                           QString::number(*filters.status));
    if (filters.startDate)
        query.emplace_back(QStringLiteral("startDate"), filters.startDate->toString(QStringLiteral("yyyy-MM-dd")));
    if (filters.endDate)
        query.emplace_back(QStringLiteral("endDate"), filters.endDate->toString(QStringLiteral("yyyy-MM-dd")));
    return query;
}

// Splits a title at its first separator: "A-01 · Site" has it at 4, so the number is "A-01" and
// the name starts at 4 + 3 = 7, "Site". A title without a separator fills both cells, and later
// separators stay in the name.
LedgerCells ledgerCells(const WorkItem &item)
{
    static const QString separator = QStringLiteral(" · ");
    LedgerCells cells;
    const qsizetype at = item.title.indexOf(separator);
    cells.number = at < 0 ? item.title : item.title.left(at);
    cells.name = at < 0 ? item.title : item.title.mid(at + separator.size());
    cells.customer = item.partyLine;
    const qsizetype prefix = cells.customer.indexOf(QStringLiteral("客户："));
    // The label is three characters long, counting its full-width colon: "客户：甲公司" becomes "甲公司". A
    // line without the label is shown unchanged.
    if (prefix >= 0)
        cells.customer.remove(prefix, 3);
    cells.meta = item.amountLine;
    cells.status = item.statusTag;
    return cells;
}

// Matches the whole label exactly. Labels outside the lists, such as 草稿, 已立项 or 待履约, fall through
// to grey.
QString ledgerStatusChipColour(const QString &label)
{
    static const QStringList blue{QStringLiteral("审批中"), QStringLiteral("执行中"), QStringLiteral("推进中"), QStringLiteral("履约中")};
    static const QStringList orange{QStringLiteral("待回款"), QStringLiteral("部分回款"), QStringLiteral("待验收")};
    static const QStringList red{QStringLiteral("已关闭"), QStringLiteral("预警"), QStringLiteral("已驳回")};
    if (blue.contains(label))
        return QStringLiteral("#245493");
    if (orange.contains(label))
        return QStringLiteral("#D47A10");
    if (red.contains(label))
        return QStringLiteral("#C83B36");
    if (label == QStringLiteral("已完成"))
        return QStringLiteral("#16845B");
    return QStringLiteral("#5F6C7B");
}

void applyLedgerStartDate(LedgerFilters &filters, const QDate &date)
{
    filters.startDate = date;
    // With an end on the 10th, a start on the 15th moves the end to the 15th, a one-day range. An
    // unset end stays unset, and equal dates are left alone.
    if (filters.endDate && *filters.endDate < date)
        filters.endDate = date;
}

void applyLedgerEndDate(LedgerFilters &filters, const QDate &date)
{
    filters.endDate = date;
    // The mirror case: with a start on the 15th, an end on the 10th pulls the start back to the
    // 10th.
    if (filters.startDate && *filters.startDate > date)
        filters.startDate = date;
}

}  // namespace kestrin::business
