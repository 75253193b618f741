// Goods lines of an invoice: the text record of one line, its amounts on either tax basis, the rule
// that derives quantity, unit price or amount after an edit, the list operations and totals, the
// rows sent with an issue request, and the one-time prefill of the first line.
#pragma once

#include "app/finance/invoice/invoice_numbers.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance {

struct InvoiceItemRow
{
    QString goodsName;
    QString variant;  // 规格型号
    QString unit;
    QString taxClassificationCode;
    QString invoiceAmount;
    QString quantity;
    QString unitPrice;
    QString taxRateValue;  // a fraction: "0.13"
    QString includeTaxFlag = QStringLiteral("1");  // only "0" means the amounts exclude tax
    QString taxAmount;

    bool operator==(const InvoiceItemRow &) const = default;
};

// The field an edit changed, for recalculateItemRow.
enum class ItemField { none, quantity, unitPrice, invoiceAmount };

// Exact figures (the net of a tax-inclusive line at 18 decimals), so totals round only once.
struct ItemAmounts
{
    ItemFigure amountExcludingTax;
    ItemFigure taxAmount;
    ItemFigure totalAmount;
    bool valid = false;
};

bool isInvoiceItemRowBlank(const InvoiceItemRow &row);
// Invalid without an amount (or when the numbers leave the range); a blank rate counts as 0.
ItemAmounts computeItemAmounts(const InvoiceItemRow &row);
// The row with one derived field filled after an edit, and its tax amount; never fails.
InvoiceItemRow recalculateItemRow(InvoiceItemRow row, ItemField edited);

using InvoiceItemRows = QList<InvoiceItemRow>;

InvoiceItemRow blankItemRow(bool includeTax = true);
bool itemsIncludeTax(const InvoiceItemRows &rows);
InvoiceItemRows withItemRowAdded(InvoiceItemRows rows);
InvoiceItemRows resetItemRows(const InvoiceItemRows &rows);
InvoiceItemRows withItemRowRemoved(InvoiceItemRows rows, qsizetype index);
InvoiceItemRows withItemRowUpdated(InvoiceItemRows rows, qsizetype index, const InvoiceItemRow &row, ItemField edited);
// Every row turned to the tax basis asked for, amounts and unit prices converted. A row whose
// figures cannot be converted keeps its basis.
InvoiceItemRows withItemsIncludeTax(const InvoiceItemRows &rows, bool includeTax);
// The rows as a template would put them in: each with the basis of `current` and recalculated.
InvoiceItemRows rowsOnBasisOf(const InvoiceItemRows &current, const InvoiceItemRows &replacement);

struct ItemTotals
{
    ItemFigure amountExcludingTax;
    ItemFigure taxAmount;
    ItemFigure amountWithTax;
};

// The exact sums over every row (invalid rows add 0); none when they leave the range.
std::optional<ItemTotals> itemTotals(const InvoiceItemRows &rows);
// Non-blank rows, every field trimmed, a blank flag read as "1".
InvoiceItemRows itemRowsForSubmission(const InvoiceItemRows &rows);
// Sum of the rows' quantities (unreadable ones count 0); zero when the sum leaves the range.
Quantity quantityTotal(const InvoiceItemRows &rows);

// One entry of the invoice-application list.
struct InvoiceApplicationDetail
{
    qint64 id = 0;
    QString applicationNo;
    qint64 tradeId = 0;
    QString tradeNo;
    QString buyerName;
    QString buyerTaxNo;
    QString goodsName;
    QString taxClassificationCode;
    QString email;
    QString phone;
    Quantity amount;
    Quantity quantity;
    QString remark;

    bool operator==(const InvoiceApplicationDetail &) const = default;
};

// The first row filled with an apply amount (1000 -> "1000", 99.5 -> "99.50") and recalculated;
// none when there is no positive amount or no row.
std::optional<InvoiceItemRows> rowsWithPrefillAmount(const InvoiceItemRows &rows, std::optional<Quantity> applyAmount);

// What the goods prefill draws from: the application detail's values first, then the prefill's.
struct GoodsPrefillSource
{
    QString goodsName;
    QString taxClassificationCode;
    Quantity amount;
    Quantity quantity = Quantity{1, 0};
    QString catalogRate;  // the catalog's rate for the code, when the catalog knows it
};

GoodsPrefillSource goodsPrefillSource(const std::optional<InvoiceApplicationDetail> &detail,
                                      const QString &prefillGoodsName, const QString &prefillCode,
                                      std::optional<Quantity> prefillAmount);
// The first row filled from the source; none when it has neither name, code nor positive amount.
std::optional<InvoiceItemRows> rowsWithPrefillGoods(const InvoiceItemRows &rows, const GoodsPrefillSource &source);

}  // namespace kestrin::finance
