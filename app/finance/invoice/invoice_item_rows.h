// Goods lines of an invoice: the text record of one line, its amounts on either tax basis, the rule
// that derives quantity, unit price or amount after an edit, the list operations and totals, the
// rows sent with an issue request, and the one-time prefill of the first line.
#pragma once

#include "app/finance/invoice/invoice_numbers.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin::finance {

// The figures a row held before a switch of the tax basis and the texts the switch showed for them:
// the next switch starts from these figures again while the row still shows what the switch gave.
// Bookkeeping of the conversion, not part of the row's value: rows compare equal without it.
struct ItemBasisOrigin
{
    struct Figures
    {
        QString invoiceAmount;
        QString unitPrice;
        QString includeTaxFlag;
        QString shownAmount;
        QString shownUnitPrice;
        QString shownQuantity;
        QString shownRate;
    };
    std::optional<Figures> figures;

    bool operator==(const ItemBasisOrigin &) const { return true; }
};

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
    ItemBasisOrigin basisOrigin;

    bool operator==(const InvoiceItemRow &) const = default;
};

// The field an edit changed, for recalculateItemRow.
enum class ItemField { none, quantity, unitPrice, invoiceAmount };
// The kind of figure a line field takes; none for the fields that are not typed figures.
std::optional<ui::NumberKind> itemFieldNumberKind(ItemField field);

// Exact figures (the net of a tax-inclusive line at 18 decimals), so totals round only once.
struct ItemAmounts
{
    Quantity amountExcludingTax;
    Quantity taxAmount;
    Quantity totalAmount;
    bool valid = false;
};

bool isInvoiceItemRowBlank(const InvoiceItemRow &row);
// Invalid without an amount (or when the numbers leave the range); a blank rate counts as 0.
ItemAmounts computeItemAmounts(const InvoiceItemRow &row);
// The line's figures as it is sent: its amount on its basis and its tax at cents, the other two
// following from them; what the totals add.
ItemAmounts sentItemAmounts(const InvoiceItemRow &row);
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
// figures cannot be converted keeps its basis. A conversion starts from the figures as typed: a row
// still showing what the last switch made of them goes back to them, or is converted from them.
InvoiceItemRows withItemsIncludeTax(const InvoiceItemRows &rows, bool includeTax);
// One row put on the basis asked for by `convert`, starting from the figures as typed (see above);
// `convert` may throw ui::MoneyOverflow, which leaves the row as it was.
InvoiceItemRow switchItemRowBasis(const InvoiceItemRow &row, bool includeTax,
                                  const std::function<InvoiceItemRow(const InvoiceItemRow &)> &convert);
// The rows as a template would put them in: each with the basis of `current` and recalculated.
InvoiceItemRows rowsOnBasisOf(const InvoiceItemRows &current, const InvoiceItemRows &replacement);

struct ItemTotals
{
    Quantity amountExcludingTax;
    Quantity taxAmount;
    Quantity amountWithTax;
};

// The sums over every row of the figures each line is sent with: its amount and tax at cents, so
// the total shown and sent is the sum of the lines the bureau receives (invalid rows add 0); none
// when they leave the range.
std::optional<ItemTotals> itemTotals(const InvoiceItemRows &rows);
// The first row whose amount, quantity, unit price or rate cannot be read, with the message for
// its field; none when every row can be read.
struct UnreadableItemField
{
    qsizetype row = -1;
    ItemField field = ItemField::none;  // ItemField::none: the rate
    QString message;
};
std::optional<UnreadableItemField> firstUnreadableItemField(const InvoiceItemRows &rows);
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
