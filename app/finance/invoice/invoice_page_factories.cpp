#include "app/finance/invoice/invoice_page_factories.h"

namespace kestrin::finance {

InvoicePageFactories &invoicePageFactories()
{
    static InvoicePageFactories factories;
    return factories;
}

}  // namespace kestrin::finance
