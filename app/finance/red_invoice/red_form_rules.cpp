/*
 * Works out what the quick red invoice form shows, derives and sends. An edit enters through
 * editedRedItemRow, which writes the typed text into a copy of the line, lets applyRedEdit derive
 * the dependent figures for the normalized reason, and falls back to the typed copy on overflow.
 * The summary functions choose among the tax-bureau lookup, the issued request and the invoice,
 * whose borrowed pointers may be null. externalRedFlushRequest checks its inputs in order and
 * returns either a message or a finished payload; the reason decides between a request with lines
 * and one with a total amount.
 */
#include "app/finance/red_invoice/red_form_rules.h"

#include "app/backend/json_readers.h"
#include "app/ui/format/amount_format.h"

#include <stdexcept>

namespace kestrin::finance {

using backend::firstFilledText;
using backend::jsonAt;

namespace {

// A divided quantity or unit price keeps at most this many decimals.
constexpr int kRedDerivedDecimals = 8;

QString firstFilledOrDash(const QStringList &texts) { return firstFilledText(texts, QStringLiteral("-")); }

// The tax of the row as its amounts give it; "" without a readable amount.
QString redRowTaxText(const InvoiceItemRow &row)
{
    // An unreadable amount blanks the tax instead of keeping the previous figure, which would no
    // longer belong to the line.
    const ItemAmounts amounts = computeItemAmounts(row);
    return amounts.valid ? formatTwoDecimals(amounts.taxAmount) : QString();
}

QString sellerSnapshotText(const RedSelection &selection, const char *key)
{
    const Json seller = backend::asStringKeyedMap(jsonAt(requestSnapshotMap(selection.request), "seller"));
    return backend::textOrFallback(jsonAt(seller, key));
}

// Expects a code that normalizeRedReason has already produced, and lets a MoneyOverflow under 03
// escape for editedRedItemRow to catch. Under 03 the unit price stays fixed and the edited field
// drives the other: at price 25, quantity 4 gives amount 100, and amount 50 gives quantity 2.
InvoiceItemRow applyRedEdit(InvoiceItemRow row, const QString &code, ItemField field)
{
    if (code == QLatin1String("02"))
        return recalculateReturnedGoodsRow(std::move(row));
    if (code != QLatin1String("03") && code != QLatin1String("04"))
        return row;
    // 04 changes the amount alone, so the quantity is emptied and cannot disagree with it.
    if (code == QLatin1String("04")) {
        row.quantity.clear();
    } else {
        const auto quantity = parseOptionalDecimal(row.quantity, ui::NumberKind::quantity);
        const auto price = parseOptionalDecimal(row.unitPrice, ui::NumberKind::unitPrice);
        const auto amount = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
        if (field == ItemField::quantity && quantity && price)
            row.invoiceAmount = lineAmountText(*quantity * *price);
        else if (field == ItemField::invoiceAmount && amount && price && !price->isZero())
            row.quantity = formatDecimalTrimmed(amount->dividedBy(*price, kRedDerivedDecimals));
    }
    row.taxAmount = redRowTaxText(row);
    return row;
}

}  // namespace

QString redItemText(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

QString redItemAmountText(const QString &text) { return negativeAmountText(text); }

QString redItemFieldText(const QString &text, ui::NumberKind kind)
{
    // A quantity of 5 reads "-5.00", while text that is no number of this kind stays visible for
    // the user to correct.
    return ui::typedNumberValue(text, kind) ? negativeAmountText(text) : text.trimmed();
}

QString redItemRateText(const QString &rate) { return rate.isEmpty() ? QStringLiteral("-") : formatTaxRatePercent(rate); }

QString redUnitPriceColumnTitle(bool pricesIncludeTax)
{
    return pricesIncludeTax ? QStringLiteral("单价（含税）") : QStringLiteral("单价（不含税）");
}

QString redAmountColumnTitle(bool pricesIncludeTax)
{
    return pricesIncludeTax ? QStringLiteral("金额（含税）") : QStringLiteral("金额（不含税）");
}

// The braces give quantity, amount and dashed in that order. A field opened here needs a matching
// branch in applyRedEdit, or an edit would store the text without updating the tax and the other
// figures.
RedItemEditability redItemEditability(const QString &reason)
{
    const QString code = normalizeRedReason(reason);
    if (code == QLatin1String("02"))
        return {true, false, false};
    if (code == QLatin1String("03"))
        return {true, true, false};
    if (code == QLatin1String("04"))
        return {false, true, true};
    return {};
}

InvoiceItemRow recalculateReturnedGoodsRow(InvoiceItemRow row)
{
    try {
        const auto quantity = parseOptionalDecimal(row.quantity, ui::NumberKind::quantity);
        const auto price = parseOptionalDecimal(row.unitPrice, ui::NumberKind::unitPrice);
        const auto amount = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
        // Quantity times price wins even over a filled amount: 3 at 10 with amount 50 becomes 30.
        // A blank or zero price is derived instead, so quantity 4 and amount 100 give 25; a zero
        // quantity reaches neither branch. An endless quotient stops at eight decimals, as 100
        // over 3 gives 33.33333333.
        if (quantity && price && !quantity->isZero() && !price->isZero())
            row.invoiceAmount = lineAmountText(*quantity * *price);
        else if (quantity && !quantity->isZero() && amount)
            row.unitPrice = formatDecimalTrimmed(amount->dividedBy(*quantity, kRedDerivedDecimals));
    } catch (const ui::MoneyOverflow &) {
        // Beyond the range: the typed values stay as they are.
    }
    // Outside the try, so the tax is refreshed even when the product overflowed and the amount
    // stayed as typed.
    row.taxAmount = redRowTaxText(row);
    return row;
}

InvoiceItemRow editedRedItemRow(const InvoiceItemRow &row, const QString &reason, ItemField field, const QString &text)
{
    InvoiceItemRow typed = row;
    if (field == ItemField::quantity)
        typed.quantity = text;
    else if (field == ItemField::invoiceAmount)
        typed.invoiceAmount = text;
    try {
        // applyRedEdit works on its own copy, so typed is still intact if it throws, and comes
        // back with the tax it had before the edit.
        return applyRedEdit(typed, normalizeRedReason(reason), field);
    } catch (const ui::MoneyOverflow &) {
        return typed;
    }
}

// Null, blank and undecodable input all end as an empty object, so callers can look up keys
// without checking first.
Json requestSnapshotMap(const InvoiceRequestRecord *request)
{
    if (!request)
        return Json::object();
    const QString text = request->requestSnapshotJson.trimmed();
    if (text.isEmpty())
        return Json::object();
    const std::optional<Json> decoded = backend::decodeJsonText(text.toStdString());
    return decoded ? backend::asStringKeyedMap(*decoded) : Json::object();
}

QString selectedBlueInvoiceNumber(const RedSelection &selection)
{
    const IssuedInvoiceResult *invoice = selection.invoice;
    if (!invoice)
        return QStringLiteral("-");
    return firstFilledOrDash({selection.lookup ? selection.lookup->blueAllEleInvNo : QString(), invoice->invoiceNo,
                              invoice->electronicInvoiceNo, invoice->invoiceCode});
}

QString selectedBlueInvoiceAmountText(const RedSelection &selection)
{
    Quantity amount;
    // Here the request outranks the lookup, the reverse of the buyer helpers. A lookup total that
    // cannot be read falls through to the invoice's own total.
    if (selection.request)
        amount = selection.request->amount;
    else if (const auto total = selection.lookup ? parseOptionalDecimal(selection.lookup->blueInvTotalAmount, ui::NumberKind::amount) : std::nullopt)
        amount = *total;
    else if (selection.invoice)
        amount = selection.invoice->totalAmount;
    return ui::formatAmount(amount);
}

QString selectedBlueInvoiceDate(const RedSelection &selection)
{
    return firstFilledOrDash({selection.lookup ? selection.lookup->blueInvoiceDate : QString(),
                              selection.invoice ? selection.invoice->issueDate : QString()});
}

QString selectedSellerName(const RedSelection &selection)
{
    return firstFilledOrDash({selection.lookup ? selection.lookup->sellerName : QString(), sellerSnapshotText(selection, "subjectName"),
                              selection.invoice ? selection.invoice->account : QString()});
}

QString selectedSellerTaxpayerNum(const RedSelection &selection)
{
    return firstFilledOrDash({selection.lookup ? selection.lookup->sellerTaxpayerNum : QString(),
                              sellerSnapshotText(selection, "taxpayerNum"),
                              selection.request ? selection.request->taxpayerNum : QString(),
                              selection.invoice ? selection.invoice->taxpayerNum : QString()});
}

QString selectedBuyerName(const RedSelection &selection)
{
    return firstFilledOrDash({selection.lookup ? selection.lookup->buyerName : QString(),
                              selection.request ? selection.request->buyerName : QString(),
                              selection.invoice ? selection.invoice->buyerName : QString()});
}

QString selectedBuyerTaxpayerNum(const RedSelection &selection)
{
    return firstFilledOrDash({selection.lookup ? selection.lookup->buyerTaxpayerNum : QString(),
                              selection.request ? selection.request->buyerTaxpayerNum : QString(),
                              selection.invoice ? selection.invoice->buyerTaxpayerNum : QString()});
}

// The two serials must not be swapped: sourceInvoiceReqSerialNo points at the blue invoice,
// invoiceReqSerialNo identifies the new red one.
AfterSaleRequest quickAfterSaleRequest(const IssuedInvoiceResult &invoice, const QString &redRequestSerialNo, const QString &redReason)
{
    AfterSaleRequest request;
    request.sourceInvoiceReqSerialNo = invoice.invoiceReqSerialNo;
    request.invoiceReqSerialNo = redRequestSerialNo;
    request.redReason = redReason;
    request.invoiceKind = invoice.invoiceKind == 0 ? kDefaultInvoiceKind : invoice.invoiceKind;
    request.account = invoice.account;
    request.amount = invoice.totalAmount;
    return request;
}

std::variant<ExternalRedFlushRequest, QString> externalRedFlushRequest(const ExternalRedFlushInputs &inputs)
{
    if (!inputs.invoice || !inputs.lookup)
        return QStringLiteral("外部蓝票信息不完整，请重新查询后再试");
    const IssuedInvoiceResult &invoice = *inputs.invoice;
    const BlueInvoiceLookup &lookup = *inputs.lookup;
    ExternalRedFlushRequest request;
    // The subject's own number takes precedence; the lookup and invoice follow, so a blank subject
    // does not stop the request while one of them has a number.
    request.taxpayerNum =
        firstFilledText({inputs.subjectTaxpayerNum, lookup.sellerTaxpayerNum, lookup.taxpayerNum, invoice.taxpayerNum}, QString());
    if (request.taxpayerNum.isEmpty())
        return QStringLiteral("当前缺少开票主体税号，暂不能继续提交");
    // Normalized once, so the payload and the branch choice below rest on the same code.
    const QString reason = normalizeRedReason(inputs.redReason);
    const qint64 kind = invoice.invoiceKind == 0 ? kDefaultInvoiceKind : invoice.invoiceKind;

    Json &payload = request.payload;
    payload = Json::object();
    payload["taxpayerNum"] = request.taxpayerNum.toStdString();
    payload["invoiceReqSerialNo"] = inputs.redRequestSerialNo.trimmed().toStdString();
    // Blank identifiers are left out of the payload rather than sent as empty strings.
    for (const auto &[key, value] : {std::pair{"invoiceCode", lookup.invoiceCode}, {"invoiceNo", lookup.invoiceNo},
                                     {"blueAllEleInvNo", lookup.blueAllEleInvNo}, {"blueInvoiceDate", lookup.blueInvoiceDate}})
        if (!value.trimmed().isEmpty())
            payload[key] = value.trimmed().toStdString();
    payload["redReason"] = reason.toStdString();
    if (redReasonNeedsItemList(reason)) {
        const InvoiceItemRows rows = inputs.rows ? *inputs.rows : InvoiceItemRows{};
        // The flag is false just for 04, whose quantity applyRedEdit clears. This check comes
        // before the builder so that a bad figure gets its own message instead of the general one
        // in the catch.
        if (auto problem = redLineFigureProblem(rows, reason != QLatin1String("04")))
            return *problem;
        Json items;
        try {
            items = externalRedItemList(rows, reason, inputs.pricesIncludeTax);
        } catch (const std::invalid_argument &) {
            // The check above and the builder read alike; should they ever differ, the press still ends with a word.
            return QStringLiteral("红冲明细的数值无法读取，请检查后重新提交");
        }
        // Null rows count as an empty list, so they also stop here if the check above let them
        // pass.
        if (items.empty())
            return QStringLiteral("请先初始化并至少保留一条可冲红明细");
        payload["invoiceKind"] = kind;
        payload["itemList"] = std::move(items);
        request.operation = QStringLiteral("2.37");
        request.resultTitle = QStringLiteral("规则化红冲结果");
    } else {
        // Without lines the request carries the invoice's full total, sent as text.
        payload["amount"] = quickRedFlushAmountText(invoice.totalAmount).toStdString();
        payload["invoiceKind"] = kind;
        request.operation = QStringLiteral("2.10");
        request.resultTitle = QStringLiteral("外部蓝票快捷冲红结果");
    }
    return request;
}

}  // namespace kestrin::finance
