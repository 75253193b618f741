// The figures of the issued-results list: column widths, the sums of a page, the pager text, the
// status filter's label and the date-range rule of the filter bar.
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QDate>
#include <QList>

namespace kestrin::finance {

inline constexpr int kIssuedResultsPageSize = 10;
inline constexpr int kResultTableFixedWidth = 504;

// The eight column widths for the available width: T = width − 2, F = T − 504 (both at least 0);
// 110, 0.32 F, 0.28 F, 120, 0.40 F, 96, 90, 88.
QList<int> resultTableColumnWidths(int availableWidth);

enum class ResultAmount { noTax, tax, total };
// The exact sum of the page's amounts with two decimals and no grouping ("1234.50"); "-" when the
// sum leaves the range of amounts.
QString resultPageSum(const QList<IssuedInvoiceResult> &rows, ResultAmount amount);

// "共 25 条 · 第 2 / 3 页".
QString resultsPagerText(qint64 total, int pageIndex);

// "处理中", "开票成功", "开票失败", "待认证", else "全部状态".
QString resultStatusFilterLabel(const QString &filter);

struct ResultDateRange
{
    std::optional<QDate> start;
    std::optional<QDate> end;
    bool operator==(const ResultDateRange &) const = default;
};
// A chosen start pulls an earlier end up to it; a chosen end pulls a later start down to it.
ResultDateRange applyPickedResultDate(ResultDateRange range, bool pickedStart, const QDate &chosen);
// The first day of today's month .. today.
ResultDateRange defaultResultDateRange(const QDate &today);

}  // namespace kestrin::finance
