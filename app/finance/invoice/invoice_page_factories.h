// The invoice pages that other parts of the finance area build: the red-invoice page, the seller
// tax-account list and the received invoices of the query page. Their owners fill the factories at
// start-up; an empty factory stands in with a placeholder page (or the empty received tab).
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <functional>

class QWidget;

namespace kestrin::finance {

struct InvoicePageFactories
{
    // "发票红冲": pops with true when something was issued or changed.
    std::function<QWidget *(InvoiceRepositoryPtr repository)> redInvoicePage;
    // "账号认证": the seller tax-account list in dialog mode.
    std::function<QWidget *(InvoiceRepositoryPtr repository)> sellerAccountsPage;
    // The query page's "已取得" tab; starts its own load when built.
    std::function<QWidget *(InvoiceRepositoryPtr repository)> receivedInvoicesPage;
};

// The application's one set, filled by the pages' owners.
InvoicePageFactories &invoicePageFactories();

}  // namespace kestrin::finance
