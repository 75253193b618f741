// Opens the tax-bureau login panel for one account, as the desktop dialog or as a bottom sheet,
// and tells the opener how it closed: with a status (a completed login, or the dialog's close
// button) or with none.
#pragma once

#include "app/finance/red_invoice/login/tax_bureau_login_state.h"

#include <functional>

class QWidget;

namespace kestrin::finance {

struct TaxBureauLoginOpening
{
    InvoiceRepositoryPtr repository;
    SellerTaxAccount account;
    std::optional<TaxBureauLoginStatus> status;
    bool dialogMode = true;
    TaxBureauLoginTimings timings;
};

using TaxBureauLoginClosed = std::function<void(std::optional<TaxBureauLoginStatus>)>;

// Dialog: key "desktop-tax-account-auth-dialog", width − 64 within 620..760, height − 48 within
// 480..680 of the window, not closed by a click outside. Sheet: 92 % of the window height.
// The panel's messages show as snack bars over its window. onClosed runs once.
void openTaxBureauLogin(QWidget *anchor, TaxBureauLoginOpening opening, TaxBureauLoginClosed onClosed);

// The dialog's size for a window.
QSize taxBureauLoginDialogSize(const QSize &window);

}  // namespace kestrin::finance
