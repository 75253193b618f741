/*
 * Holds the one set of page builders in a function-local static, created on the first call with
 * the real pages. Callers get a reference, so a replaced entry stays in force for every later
 * caller until it is put back.
 */
#include "app/finance/invoice/invoice_page_factories.h"

#include "app/finance/invoice/accounts/views/seller_tax_account_list_page.h"
#include "app/finance/received_invoice/views/received_invoices_page.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"

namespace kestrin::finance {

InvoicePageFactories &invoicePageFactories()
{
    // The lambdas fill the struct by position, so their order must follow its field order.
    static InvoicePageFactories factories{
        [](InvoiceRepositoryPtr repository) -> QWidget * { return new RedInvoicePage(std::move(repository)); },
        [](InvoiceRepositoryPtr repository) -> QWidget * {
            // From the workbench: the list as it is, each login in the desktop dialog.
            SellerTaxAccountListOptions options;
            options.repository = std::move(repository);
            options.dialogMode = true;
            return new SellerTaxAccountListPage(std::move(options));
        },
        [](InvoiceRepositoryPtr repository) -> QWidget * { return new ReceivedInvoicesPage(std::move(repository)); },
    };
    return factories;
}

}  // namespace kestrin::finance
