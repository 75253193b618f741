// How an issued invoice result reads on every invoice screen: its status and red-flush labels and
// colours, the date it shows, and the failure reason.
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QColor>

namespace kestrin::finance {

// The status text trimmed and upper-cased: "1"/"PROCESSING" 处理中, "2"/"SUCCESS" 成功,
// "3"/"0"/"FAIL"/"FAILED"/"ERROR" 失败, "4"/"PENDING_AUTH"/"WAIT_AUTH"/"AUTH_PENDING" 待认证; any other
// text as it is (grey), blank "-".
QString resultStatusLabel(const IssuedInvoiceResult &result);
QColor resultStatusColor(const IssuedInvoiceResult &result);
// "2" 已红冲 (amber); anything else 未红冲 (green).
QString redFlushStatusLabel(const IssuedInvoiceResult &result);
QColor redFlushStatusColor(const IssuedInvoiceResult &result);

bool hasIssueDate(const IssuedInvoiceResult &result);
// The issue date of a succeeded result that has one; otherwise the creation time, else the issue date.
QString resultDisplayDate(const IssuedInvoiceResult &result);
// "开票日期" for a succeeded result, else "提交日期".
QString resultDateCaption(const IssuedInvoiceResult &result);
// The result's message, or a hint to look further when the service gave none.
QString resultFailureReason(const IssuedInvoiceResult &result);
// Pages of ten results; one page for none.
int resultsPageCount(qint64 total);

}  // namespace kestrin::finance
