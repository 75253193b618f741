// The columns of the received-invoice table and their widths: every column moves linearly from
// its compact to its full width as the space grows, and beyond the full layout only 销售方,
// 销售方税号, 票种 and 发票号码 take the extra (40, 15, 10 and 35 %).
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance {

enum class ReceivedColumn {
    select, invoiceDate, seller, sellerTaxpayerNum, kind, amountWithTax, number, voidStatus, redStatus,
    deductionStatus, validTax, action,
};

struct ReceivedColumnLayout
{
    ReceivedColumn column;
    QString title;
    double compact;
    double full;
    double extraShare;
};

// In table order; the selection and the two deduction columns only with showDeduction.
QList<ReceivedColumnLayout> receivedInvoiceColumns(bool showDeduction);
// Compact total 1320 / 1068 and full total 1476 / 1208 (with / without the deduction columns).
double receivedColumnsTotal(const QList<ReceivedColumnLayout> &columns, bool full);
// The widths for the width the parent offers (none: no finite limit, the full layout): 2 px of
// frame off the offered width, never below the compact total.
QList<double> receivedInvoiceColumnWidths(std::optional<double> available, bool showDeduction);

}  // namespace kestrin::finance
