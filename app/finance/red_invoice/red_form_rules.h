// The rules of the quick red invoice form: how a red line reads, which of its values the red
// reason lets the user change and what an edit derives, the chosen invoice's summary values, and
// the platform request that turns a tax-bureau blue invoice red (2.37 with lines, else 2.10).
#pragma once

#include "app/finance/red_invoice/red_invoice_payloads.h"
#include "app/finance/red_invoice/red_issue_rules.h"

#include <variant>

namespace kestrin::finance {

// ---- How a red line reads ----
// Names, variant and unit: the text, "-" when empty.
QString redItemText(const QString &text);
// Quantities, prices and amounts: always negative with two decimals; other text trimmed.
QString redItemAmountText(const QString &text);
// What an editable line field shows once left: the line's figure as the card shows it when its
// text reads as the field's kind, else the text as typed, so the field keeps its mark.
QString redItemFieldText(const QString &text, ui::NumberKind kind);
// "6%" for 0.06, "-" when empty.
QString redItemRateText(const QString &rate);
// "单价（含税）" / "单价（不含税）" and the same for "金额".
QString redUnitPriceColumnTitle(bool pricesIncludeTax);
QString redAmountColumnTitle(bool pricesIncludeTax);

// What a card lets the user change for a red reason: "02" the quantity, "03" quantity and
// amount, "04" only the amount (quantity and unit price read "-"), anything else nothing.
struct RedItemEditability
{
    bool quantity = false;
    bool amount = false;
    bool quantityAndPriceDashed = false;
};
RedItemEditability redItemEditability(const QString &reason);

// Reason "02" (goods returned): amount from quantity × price, else the price from amount ÷
// quantity; the tax recomputed ("" without a readable amount).
InvoiceItemRow recalculateReturnedGoodsRow(InvoiceItemRow row);
// One typed quantity or amount applied to a red line under the reason; never fails (numbers
// beyond the range keep only the typed text).
InvoiceItemRow editedRedItemRow(const InvoiceItemRow &row, const QString &reason, ItemField field, const QString &text);

// ---- The chosen blue invoice's summary ----
struct RedSelection
{
    const IssuedInvoiceResult *invoice = nullptr;
    const BlueInvoiceLookup *lookup = nullptr;  // a tax-bureau invoice's record
    const InvoiceRequestRecord *request = nullptr;  // a system invoice's issued request
};

// The request's snapshot JSON as a map; empty without a request or when it is blank or no JSON.
Json requestSnapshotMap(const InvoiceRequestRecord *request);
QString selectedBlueInvoiceNumber(const RedSelection &selection);
QString selectedBlueInvoiceAmountText(const RedSelection &selection);
QString selectedBlueInvoiceDate(const RedSelection &selection);
QString selectedSellerName(const RedSelection &selection);
QString selectedSellerTaxpayerNum(const RedSelection &selection);
QString selectedBuyerName(const RedSelection &selection);
QString selectedBuyerTaxpayerNum(const RedSelection &selection);

// ---- Requests of a quick red invoice ----
// A system invoice's after-sale request: its serial, the prepared serial, the reason, its kind
// (82 for 0), its account and its total.
AfterSaleRequest quickAfterSaleRequest(const IssuedInvoiceResult &invoice, const QString &redRequestSerialNo, const QString &redReason);

// The platform operation that turns a tax-bureau blue invoice red, or the reason it cannot be sent.
struct ExternalRedFlushRequest
{
    QString operation;  // "2.37" or "2.10"
    QString taxpayerNum;
    Json payload;
    QString resultTitle;
};
struct ExternalRedFlushInputs
{
    const IssuedInvoiceResult *invoice = nullptr;
    const BlueInvoiceLookup *lookup = nullptr;
    QString subjectTaxpayerNum;
    QString redRequestSerialNo;
    QString redReason;
    const InvoiceItemRows *rows = nullptr;
    bool pricesIncludeTax = true;
};
// Either the request or the message that stops it ("外部蓝票信息不完整，请重新查询后再试", "当前缺少开票
// 主体税号，暂不能继续提交", "请先初始化并至少保留一条可冲红明细").
std::variant<ExternalRedFlushRequest, QString> externalRedFlushRequest(const ExternalRedFlushInputs &inputs);

}  // namespace kestrin::finance
