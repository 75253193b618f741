// The confirmation application's flows on the red-invoice page: opening its sheet, the tax-bureau
// check that fills it (2.36) and the application itself (2.38). Each shows the platform's reply in
// a result sheet over the anchor and stops as soon as the page is gone.
#pragma once

#include "app/finance/red_invoice/red_invoice_page_state.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::finance {

// Prefills the application, then shows its sheet (key "desktop-red-application-bottom-sheet");
// completes when the sheet is closed.
QCoro::Task<> openApplyConfirmationSheet(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state);
// "税局校验并带入".
QCoro::Task<> lookupBlueInvoiceForApplication(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state);
// "申请确认单": after a success the page turns to the confirmation ledger and reloads.
// `form` holds the application's fields (the anchor's window when none is given).
QCoro::Task<> submitConfirmationApplication(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state,
                                            QPointer<QWidget> form = nullptr);

}  // namespace kestrin::finance
