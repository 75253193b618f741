// The red-flush request bodies built from goods lines: the after-sale request of a system invoice,
// the lines of a confirmation application (2.38) and of a rule-based red invoice (2.37), and the
// amount of a quick red invoice (2.10). Red amounts always go out negative.
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"
#include "app/finance/red_invoice/red_confirmation_records.h"

namespace kestrin::finance {

// Puts the trimmed text under the key, only when it is not blank.
void putFilled(Json &map, const char *key, const QString &value);

// A parsable number as −|x| with two decimals ("12.5" → "-12.50", "0" → "-0.00"); other text
// trimmed ("abc", "" stay).
QString negativeAmountText(const QString &text);
// A parsable number as −|x| with the text's own decimals, at most maxDecimals ("100.00" →
// "-100.00", "-2" → "-2"); other text trimmed.
QString negativeTextKeepingDecimals(const QString &text, int maxDecimals = 2);
// −|total| in its shortest form with at least one decimal: 100 → "-100.0", 12.35 → "-12.35".
QString quickRedFlushAmountText(const Quantity &total);

// The first line whose typed amount (and quantity, when it is typed on the form) does not read by
// the typed rule: "第 2 条明细：金额最多保留两位小数"; none when every line reads. The lists below
// take those figures as read, so a form checks its lines with this before it builds them.
std::optional<QString> redLineFigureProblem(const InvoiceItemRows &rows, bool quantityTyped);

// The application lines of 2.38: the non-blank rows, numbered from 1. The amount and quantity as
// the typed rule reads them; the derived unit price and tax as the client wrote them.
Json applicationItemList(const InvoiceItemRows &rows);
// The red lines of 2.37: rows with a goods name or amount, numbered from 1; no quantity or unit
// price for reason "04", no tax for "02"; a blank flag follows the form's basis. The typed quantity
// and amount as the typed rule reads them; the bureau's unit price and tax as given.
Json externalRedItemList(const InvoiceItemRows &rows, const QString &redReason, bool pricesIncludeTax);

struct AfterSaleRequest
{
    QString sourceInvoiceReqSerialNo;
    QString invoiceReqSerialNo;
    QString redReason;
    qint64 invoiceKind = kDefaultInvoiceKind;
    QString account;
    Quantity amount;
};

Json afterSaleRequestJson(const AfterSaleRequest &request);

// The fields of the red invoice issued from a confirmation form (2.30), as typed.
struct IssueRedInvoiceFields
{
    QString taxpayerNum;
    QString invoiceReqSerialNo;
    QString redBillNo;
    QString account;
    QString blueInvoiceCode;
    QString blueInvoiceNo;
    QString blueAllEleInvNo;
    QString takerName;
    QString takerTel;
    QString takerEmail;
    QString definedData;
};

// The fields a confirmation form opens the sheet with ("自定义数据" names the form and blue number).
IssueRedInvoiceFields issueRedInvoiceFieldsFor(const RedConfirmationRecord &record, const QString &serialNo);
// The message that stops a submit, or none.
std::optional<QString> issueRedInvoiceProblem(const IssueRedInvoiceFields &fields);
// 2.30's payload: the three required keys always, the others only when filled; all trimmed.
Json issueRedInvoicePayload(const IssueRedInvoiceFields &fields);

}  // namespace kestrin::finance
