/*
 * Stateless helpers that turn result rows, totals and dates into the column widths, sums, labels
 * and date ranges of the issued-results list. They keep nothing between calls, so the table can
 * call them on each resize and the view on each redraw.
 */
#include "app/finance/invoice/results/issued_results_rules.h"

#include "app/finance/invoice/views/issued_result_status.h"
#include "app/ui/format/money.h"

namespace kestrin::finance {

QList<int> resultTableColumnWidths(int availableWidth)
{
    // The 2 covers the table's one-pixel margin on both sides. Width 1000 gives table 998 and
    // flexible 494, so the shared columns get 158, 138 and 197; truncation leaves one pixel over,
    // and the columns never exceed a table of at least 504.
    const int table = qMax(0, availableWidth - 2);
    const double flexible = qMax(0, table - kResultTableFixedWidth);
    return {110, int(flexible * 0.32), int(flexible * 0.28), 120, int(flexible * 0.40), 96, 90, 88};
}

QString resultPageSum(const QList<IssuedInvoiceResult> &rows, ResultAmount amount)
{
    ui::Quantity sum;
    try {
        for (const IssuedInvoiceResult &row : rows) {
            switch (amount) {
            case ResultAmount::noTax:
                sum += row.noTaxAmount;
                break;
            case ResultAmount::tax:
                sum += row.taxAmount;
                break;
            case ResultAmount::total:
                sum += row.totalAmount;
                break;
            }
        }
    } catch (const ui::MoneyOverflow &) {
        // A partial sum would pass for a real one, so an overflow gives a dash instead.
        return QStringLiteral("-");
    }
    return sum.fixedText(2);
}

QString resultsPagerText(qint64 total, int pageIndex)
{
    return QStringLiteral("共 %1 条 · 第 %2 / %3 页").arg(total).arg(pageIndex + 1).arg(resultsPageCount(total));
}

QString resultStatusFilterLabel(const QString &filter)
{
    if (filter == QLatin1String("1"))
        return QStringLiteral("处理中");
    if (filter == QLatin1String("2"))
        return QStringLiteral("开票成功");
    if (filter == QLatin1String("3"))
        return QStringLiteral("开票失败");
    if (filter == QLatin1String("4"))
        return QStringLiteral("待认证");
    return QStringLiteral("全部状态");
}

ResultDateRange applyPickedResultDate(ResultDateRange range, bool pickedStart, const QDate &chosen)
{
    if (pickedStart) {
        range.start = chosen;
        // With 1 to 10 March, a chosen start of 15 March gives 15 to 15 March. An unset end stays
        // unset.
        if (range.end && *range.end < chosen)
            range.end = chosen;
    } else {
        range.end = chosen;
        if (range.start && *range.start > chosen)
            range.start = chosen;
    }
    return range;
}

ResultDateRange defaultResultDateRange(const QDate &today) { return {QDate(today.year(), today.month(), 1), today}; }

}  // namespace kestrin::finance
