// The compact card of one issued result (the workbench's recent results): date caption and status,
// buyer and amount, and whether it can be opened.
#pragma once

#include "app/finance/invoice/invoice_records.h"
#include "app/finance/invoice/views/invoice_tap_area.h"

namespace kestrin::finance {

// View key "desktop-invoice-result-card-" + the serial.
class IssuedResultCard : public InvoiceTapArea
{
    Q_OBJECT
public:
    explicit IssuedResultCard(const IssuedInvoiceResult &result, QWidget *parent = nullptr);
};

}  // namespace kestrin::finance
