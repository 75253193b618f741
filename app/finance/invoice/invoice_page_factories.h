// The invoice pages the workbench and the query page open that live in other parts of the finance
// area: the red-invoice page, the seller tax-account list and the received invoices. The set starts
// with the real pages; tests put their own pages in (and restore the set). A factory left empty
// stands in with a placeholder page (or the empty received tab).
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

// The application's one set.
InvoicePageFactories &invoicePageFactories();

}  // namespace kestrin::finance
