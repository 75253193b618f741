// The rules behind a direct red invoice: red reason codes, the blue invoice as the tax bureau
// returns it (2.36) with whether it needs a confirmation form, the lookup payload of a selected
// invoice, the red lines on either tax basis and for a partial red flush, and the lines taken
// from the system's own invoice request.
#pragma once

#include "app/finance/invoice/invoice_request_record.h"
#include "app/finance/invoice/invoice_issue_records.h"

namespace kestrin::finance {

// Trimmed; blank gives "01"; one character is left-padded ("3" → "03").
QString normalizeRedReason(const QString &text);
// "02", "03" and "04" red-flush part of the invoice and send lines (2.37).
bool redReasonNeedsItemList(const QString &reason);

struct BlueInvoiceLookup
{
    QString taxpayerNum;
    QString applySource = QStringLiteral("0");
    QString sellerTaxpayerNum;
    QString sellerName;
    QString buyerTaxpayerNum;
    QString buyerName;
    QString invoiceCode;
    QString invoiceNo;
    QString blueAllEleInvNo;
    QString blueInvoiceDate;  // at most eight digits
    qint64 blueInvoiceKind = 0;
    QString blueInvTotalAmount;
    QString vatPurposeCode;
    QString entryStatusCode;
    InvoiceItemRows itemList;  // negative amounts
};

BlueInvoiceLookup parseBlueInvoiceLookup(const Json &map);
InvoiceItemRow parseBlueInvoiceLookupItem(const Json &value);

bool blueInvoiceNeedsConfirmation(const BlueInvoiceLookup &lookup);
QString blueInvoiceEligibilityText(const BlueInvoiceLookup &lookup);

// A blue invoice found at the tax bureau, as the candidate lists show it.
struct ExternalBlueInvoice
{
    IssuedInvoiceResult result;  // origin "external"
    BlueInvoiceLookup lookup;
};
// None for an empty map. The id is "external-" + the digital number, else code "-" number.
std::optional<ExternalBlueInvoice> externalBlueInvoiceResult(const Json &map, const QString &currentSubjectTaxpayerNum);

// 2.36's payload for a selected invoice (values as stored); an empty map without one.
Json blueInvoiceLookupPayload(const std::optional<IssuedInvoiceResult> &selected);

// Every row turned to the basis asked for: amounts and tax recomputed, unit prices from the new
// amount; a row without a readable amount only changes its flag, and a row whose figures cannot be
// converted keeps its basis. A conversion starts from the figures as typed (switchItemRowBasis), so
// switching there and back gives them back, whatever was edited in between on other fields.
InvoiceItemRows convertRedItemsTaxBasis(const InvoiceItemRows &rows, bool includeTax);
// The rows tax-inclusive with their tax recomputed; reason "04" empties the quantities.
InvoiceItemRows deriveRedItemRows(const InvoiceItemRows &rows, const QString &reason);
// Tax-inclusive when there are no rows or none says "0".
bool redRowsIncludeTax(const InvoiceItemRows &rows);

InvoiceItemRow parseRequestItemRow(const Json &value);
// The request's lines, else one line "红冲项目" for the invoice's total.
InvoiceItemRows redItemsFromRequest(const std::optional<InvoiceRequestRecord> &request, const IssuedInvoiceResult &invoice);

}  // namespace kestrin::finance
