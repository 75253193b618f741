// Why an issue failed: the bottom sheet the workbench shows and the dialog of the results list,
// each with the request's serial and resultFailureReason.
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QCoroTask>

class QWidget;

namespace kestrin::finance {

// Key "desktop-invoice-failure-sheet"; no buttons, closed by a click outside.
void showResultFailureSheet(QWidget *anchor, const IssuedInvoiceResult &result);
// Key "desktop-invoice-result-failure-dialog"; "知道了" closes it.
QCoro::Task<> showResultFailureDialog(QWidget *context, IssuedInvoiceResult result);

}  // namespace kestrin::finance
