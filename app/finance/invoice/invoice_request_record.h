// An issued invoice request as the invoice service gives it back: what a red invoice and the
// delivery view need of the original request.
#pragma once

#include "app/finance/invoice/invoice_records.h"

namespace kestrin::finance {

struct InvoiceRequestRecord
{
    Quantity amount;
    QString buyerName;
    QString buyerTaxpayerNum;
    QString taxpayerNum;
    QString takerEmail;
    // A JSON list of goods-line maps, as text.
    QString itemListJson;
    QString requestSnapshotJson;

    bool operator==(const InvoiceRequestRecord &) const = default;
};

// The "data" map of GET /invoice/requests/<serial>. Texts trimmed, empty when missing; the amount 0
// when missing or unreadable. A list or map sent in place of one of the JSON texts is kept as its
// JSON text.
InvoiceRequestRecord parseInvoiceRequestRecord(const Json &map);

}  // namespace kestrin::finance
