/*
 * Builds the column list and turns an offered width into one width per column, in the same order.
 * The offer is first reduced by the frame and raised to the compact total. Up to the full total
 * the columns then grow in step, and beyond it the shares divide the rest. Nothing is stored, so a
 * call starts from the column list again.
 */
#include "app/finance/received_invoice/views/received_invoice_table_layout.h"

#include <algorithm>

namespace kestrin::finance {

QList<ReceivedColumnLayout> receivedInvoiceColumns(bool showDeduction)
{
    QList<ReceivedColumnLayout> columns;
    if (showDeduction)
        columns.append({ReceivedColumn::select, QStringLiteral("选择"), 48, 52, 0});
    columns.append({ReceivedColumn::invoiceDate, QStringLiteral("开票日期"), 100, 108, 0});
    columns.append({ReceivedColumn::seller, QStringLiteral("销售方"), 160, 210, 0.40});
    columns.append({ReceivedColumn::sellerTaxpayerNum, QStringLiteral("销售方税号"), 150, 170, 0.15});
    columns.append({ReceivedColumn::kind, QStringLiteral("票种"), 130, 150, 0.10});
    columns.append({ReceivedColumn::amountWithTax, QStringLiteral("价税合计"), 110, 120, 0});
    columns.append({ReceivedColumn::number, QStringLiteral("发票号码"), 170, 190, 0.35});
    columns.append({ReceivedColumn::voidStatus, QStringLiteral("作废状态"), 88, 92, 0});
    columns.append({ReceivedColumn::redStatus, QStringLiteral("红冲状态"), 88, 92, 0});
    if (showDeduction) {
        columns.append({ReceivedColumn::deductionStatus, QStringLiteral("抵扣状态"), 100, 106, 0});
        columns.append({ReceivedColumn::validTax, QStringLiteral("有效税额"), 104, 110, 0});
    }
    columns.append({ReceivedColumn::action, QStringLiteral("操作"), 72, 76, 0});
    return columns;
}

double receivedColumnsTotal(const QList<ReceivedColumnLayout> &columns, bool full)
{
    double total = 0;
    for (const ReceivedColumnLayout &entry : columns)
        total += full ? entry.full : entry.compact;
    return total;
}

QList<double> receivedInvoiceColumnWidths(std::optional<double> available, bool showDeduction)
{
    const QList<ReceivedColumnLayout> columns = receivedInvoiceColumns(showDeduction);
    const double compact = receivedColumnsTotal(columns, false);
    const double full = receivedColumnsTotal(columns, true);
    const double offered = available.value_or(full);
    // With the deduction columns an offer of 1400 gives w = 1398, so stretch is 78 / 156 = 0.5 and
    // 销售方 gets 160 + 25 = 185. An offer of 1000 is raised to 1320, which leaves stretch and extra
    // at 0.
    const double w = std::max(std::max(offered - 2, 0.0), compact);
    const double stretch = std::clamp((w - compact) / (full - compact), 0.0, 1.0);
    // The extraShare values add up to 1, so the widths still sum to w here. An offer of 1578
    // leaves extra = 100, and 销售方 becomes 210 + 40 = 250.
    const double extra = std::max(w - full, 0.0);
    QList<double> widths;
    for (const ReceivedColumnLayout &entry : columns)
        widths.append(entry.compact + stretch * (entry.full - entry.compact) + entry.extraShare * extra);
    return widths;
}

}  // namespace kestrin::finance
