/*
 * Turns tax-bureau replies and stored request lines into rows and results for a red invoice, and
 * decides whether a blue invoice must go through a confirmation form. A bureau reply passes
 * through parseBlueInvoiceLookup, either inside externalBlueInvoiceResult for a search hit or
 * directly when the lines of a selected invoice are loaded. Those lines then go to
 * deriveRedItemRows, which moves them to the tax-inclusive basis through convertRedItemsTaxBasis
 * and convertedRow before it recomputes tax. The functions keep no changing state: they take
 * values and return new ones, so the page state decides what to store.
 */
#include "app/finance/red_invoice/red_issue_rules.h"

#include "app/backend/business_fields.h"
#include "app/finance/red_invoice/red_invoice_payloads.h"

#include <QRegularExpression>

namespace kestrin::finance {

using backend::asStringKeyedMap;
using backend::jsonAt;

namespace {

// Tries the keys in the order given, so the earlier spelling wins when a line carries both; the
// fallback is used only when each of them gives empty text.
QString firstRedLineText(const Json &map, std::initializer_list<const char *> keys, const QString &fallback)
{
    for (const char *key : keys)
        if (const QString text = invoiceRecordText(map, key); !text.isEmpty())
            return text;
    return fallback;
}

// Cutting at eight digits drops a time of day: "2024-03-05 10:20:00" becomes "20240305". Shorter
// input gives fewer digits and empty input gives none, so the result is not certain to be a full
// date.
QString dateDigits(const QString &text)
{
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    return QString(text).remove(nonDigits).left(8);
}

const Quantity kOne{1, 0};

// Gross and net of one row's amount on the basis asked for; throws ui::MoneyOverflow when the numbers leave the range.
InvoiceItemRow convertedRow(InvoiceItemRow row, bool includeTax)
{
    // The amount decides the path: without a readable one, neither gross, net nor tax can be
    // worked out. A rate that does not read counts as zero, which leaves the amount untaxed.
    const auto amount = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
    const Quantity rate = parseOptionalDecimal(row.taxRateValue, ui::NumberKind::rate).value_or(Quantity{});
    if (!amount) {
        // An amount that does not read stays as typed (its field stays marked); the unit price
        // beside it goes to the new basis, so it matches its column's title.
        const bool wasInclusive = includeTax ? row.includeTaxFlag == QLatin1String("1") : row.includeTaxFlag != QLatin1String("0");
        // A blank flag counts as the basis opposite to the one asked for, so the price is
        // converted in either direction. With rate 0.06 and flag "0", a price of 10 becomes 10.6
        // on the inclusive basis; with flag "1" it stays as it is.
        const auto price = parseOptionalDecimal(row.unitPrice, ui::NumberKind::unitPrice);
        if (price && rate.isPositive() && wasInclusive != includeTax)
            row.unitPrice = formatDecimalTrimmed(includeTax ? *price * (kOne + rate) : price->dividedBy(kOne + rate, Quantity::kMaxScale));
        row.includeTaxFlag = QString::fromLatin1(includeTax ? "1" : "0");
        return row;
    }
    const bool applied = rate.isPositive();
    // Net times this gives gross, and gross divided by it gives net: a rate of 0.06 makes it 1.06.
    const Quantity divisor = kOne + rate;
    const Quantity typed = *amount;
    Quantity newAmount, tax;
    // To the inclusive basis, only flag "1" marks the typed amount as gross; a blank flag is read
    // as net. At rate 0.06, −100 with flag "0" gives gross −106 and tax −6, while −106 with flag
    // "1" stays gross and is divided back to net −100, again with tax −6. At a zero rate gross and
    // net are equal, so the tax is zero.
    if (includeTax) {
        const bool inclusive = row.includeTaxFlag == QLatin1String("1");
        const Quantity gross = inclusive ? typed : (*amount * divisor);
        const Quantity net = !applied ? gross : inclusive ? amount->dividedBy(divisor, Quantity::kMaxScale) : typed;
        newAmount = gross;
        tax = gross - net;
    } else if (row.includeTaxFlag != QLatin1String("0") && applied) {
        // To the exclusive basis, a blank flag is read as gross, so only "0" skips the division:
        // −106 at 0.06 becomes −100. Taking the tax by subtraction keeps net plus tax equal to the
        // typed amount even when the quotient does not end.
        newAmount = amount->dividedBy(divisor, Quantity::kMaxScale);
        tax = typed - newAmount;  // = net × rate exactly
    } else {
        // The amount is already net, or the rate is zero and both bases agree. Net −100 at 0.06
        // stays −100 with tax −6.
        newAmount = typed;
        tax = applied ? (*amount * rate) : Quantity();
    }
    // The amount is rounded before the unit price is derived from it, so the price belongs to the
    // amount the row shows. The tax below still comes from the unrounded figures.
    const Quantity shownAmount = newAmount.rounded(2);
    row.invoiceAmount = lineAmountText(shownAmount);
    row.taxAmount = formatTwoDecimals(tax);
    row.includeTaxFlag = QString::fromLatin1(includeTax ? "1" : "0");
    // The zero test guards the division. A shown amount of −106 with quantity −2 gives a unit
    // price of 53, because the two minus signs cancel.
    if (const auto quantity = parseOptionalDecimal(row.quantity, ui::NumberKind::quantity); quantity && !quantity->isZero())
        row.unitPrice = formatDecimalTrimmed(shownAmount.dividedBy(*quantity, 8));
    return row;
}

}  // namespace

QString normalizeRedReason(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("01");
    // rightJustified only pads and does not cut, so text longer than two characters comes back
    // whole.
    return trimmed.rightJustified(2, QLatin1Char('0'));
}

// Normalizes first, so "2" and " 02 " are both recognized, and a blank reason becomes "01" and
// needs no lines.
bool redReasonNeedsItemList(const QString &reason)
{
    const QString code = normalizeRedReason(reason);
    return code == QLatin1String("02") || code == QLatin1String("03") || code == QLatin1String("04");
}

// Forces the minus sign whatever sign the bureau sent, since negativeAmountText works on the
// absolute value. A line without a quantity falls back to "1.00" and so ends as "-1.00"; an amount
// missing under both keys stays empty.
InvoiceItemRow parseBlueInvoiceLookupItem(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    InvoiceItemRow row;
    row.goodsName = invoiceRecordText(map, "goodsName");
    row.variant = invoiceRecordText(map, backend::kGoodsTemplateVariantKey);
    row.unit = invoiceRecordText(map, "meteringUnit");
    row.taxClassificationCode = invoiceRecordText(map, "taxClassificationCode");
    row.invoiceAmount = negativeAmountText(invoiceRecordText(map, "invoiceAmount", invoiceRecordText(map, "originalInvoiceAmount")));
    row.quantity = negativeAmountText(invoiceRecordText(map, "quantity", QStringLiteral("1.00")));
    row.unitPrice = negativeAmountText(invoiceRecordText(map, "unitPrice"));
    row.taxRateValue = invoiceRecordText(map, "taxRateValue", QStringLiteral("0.06"));
    row.includeTaxFlag = invoiceRecordText(map, "includeTaxFlag", QStringLiteral("1"));
    row.taxAmount = negativeAmountText(invoiceRecordText(map, "taxRateAmount"));
    return row;
}

// Copies the reply without judging it; blueInvoiceNeedsConfirmation does that later. The date is
// cut to digits here, so later users need not handle separators.
BlueInvoiceLookup parseBlueInvoiceLookup(const Json &map)
{
    BlueInvoiceLookup lookup;
    lookup.taxpayerNum = invoiceRecordText(map, "taxpayerNum");
    lookup.applySource = invoiceRecordText(map, "applySource", QStringLiteral("0"));
    lookup.sellerTaxpayerNum = invoiceRecordText(map, "sellerTaxpayerNum");
    lookup.sellerName = invoiceRecordText(map, "sellerName");
    lookup.buyerTaxpayerNum = invoiceRecordText(map, "buyerTaxpayerNum");
    lookup.buyerName = invoiceRecordText(map, "buyerName");
    lookup.invoiceCode = invoiceRecordText(map, "invoiceCode");
    lookup.invoiceNo = invoiceRecordText(map, "invoiceNo");
    lookup.blueAllEleInvNo = invoiceRecordText(map, "blueAllEleInvNo");
    lookup.blueInvoiceDate = dateDigits(invoiceRecordText(map, "blueInvoiceDate"));
    lookup.blueInvoiceKind = backend::readJsonInt(jsonAt(map, "blueInvoiceKind"));
    lookup.blueInvTotalAmount = invoiceRecordText(map, "blueInvTotalAmount");
    lookup.vatPurposeCode = invoiceRecordText(map, "vatPurposeCode");
    lookup.entryStatusCode = invoiceRecordText(map, "entryStatusCode");
    // Anything but an array leaves the list empty, and loadRedItemsFromTaxBureau then falls back
    // to the page's initial rows.
    const Json &items = jsonAt(map, "itemList");
    if (items.is_array())
        for (const Json &item : items)
            lookup.itemList.append(parseBlueInvoiceLookupItem(item));
    return lookup;
}

// Missing values are not treated alike: a blank entry status differs from "00" and demands
// confirmation, while a blank purpose code does not. With applySource "0" and entry status "00", a
// purpose of "" or "03" passes and "01" needs confirmation.
bool blueInvoiceNeedsConfirmation(const BlueInvoiceLookup &lookup)
{
    const QString purpose = lookup.vatPurposeCode.trimmed();
    return lookup.applySource.trimmed() == QLatin1String("1") || lookup.entryStatusCode.trimmed() != QLatin1String("00") ||
           (!purpose.isEmpty() && purpose != QLatin1String("03"));
}

QString blueInvoiceEligibilityText(const BlueInvoiceLookup &lookup)
{
    // Tested first because blueInvoiceNeedsConfirmation is also true for applySource "1"; in the
    // other order this more specific text would never be reached.
    if (lookup.applySource.trimmed() == QLatin1String("1"))
        return QStringLiteral("当前按购方申请处理，需进入确认单流程。");
    if (blueInvoiceNeedsConfirmation(lookup))
        return QStringLiteral("税局返回该蓝票已入账或已勾选，需进入确认单流程。");
    return QStringLiteral("税局校验通过，当前蓝票可直接继续开具红字发票。");
}

std::optional<ExternalBlueInvoice> externalBlueInvoiceResult(const Json &map, const QString &currentSubjectTaxpayerNum)
{
    if (!map.is_object() || map.empty())
        return std::nullopt;
    ExternalBlueInvoice found;
    found.lookup = parseBlueInvoiceLookup(map);
    // Both references point into found, so filling result below fills the value that is returned.
    const BlueInvoiceLookup &lookup = found.lookup;
    IssuedInvoiceResult &result = found.result;
    result.invoiceReqSerialNo = QStringLiteral("external-") + (lookup.blueAllEleInvNo.isEmpty()
                                                                   ? lookup.invoiceCode + QLatin1Char('-') + lookup.invoiceNo
                                                                   : lookup.blueAllEleInvNo);
    result.buyerName = lookup.buyerName.isEmpty() ? QStringLiteral("-") : lookup.buyerName;
    result.sellerName = QStringLiteral("-");
    // A total that does not read becomes zero rather than rejecting the invoice.
    result.totalAmount = parseOptionalDecimal(lookup.blueInvTotalAmount, ui::NumberKind::amount).value_or(Quantity{});
    // Result status "2" and red-flush status "0" are the values searchBlueInvoice filters the
    // system's own results by, so a bureau hit carries the same state as those.
    result.resultStatus = QStringLiteral("2");
    result.platformStatus = QStringLiteral("SUCCESS");
    result.redFlushStatus = QStringLiteral("0");
    result.issueDate = lookup.blueInvoiceDate;
    result.createTime = QStringLiteral("-");
    result.invoiceType = 1;
    result.invoiceKind = lookup.blueInvoiceKind == 0 ? kDefaultInvoiceKind : lookup.blueInvoiceKind;
    // The seller's number from the bureau comes first, then the reply's taxpayer number, and the
    // caller's own subject only when both are empty. Once this invoice is selected,
    // blueInvoiceLookupPayload sends the number chosen here.
    result.taxpayerNum = !lookup.sellerTaxpayerNum.isEmpty() ? lookup.sellerTaxpayerNum
                         : !lookup.taxpayerNum.isEmpty()     ? lookup.taxpayerNum
                                                             : currentSubjectTaxpayerNum.trimmed();
    result.buyerTaxpayerNum = lookup.buyerTaxpayerNum;
    result.invoiceCode = lookup.invoiceCode;
    result.invoiceNo = lookup.invoiceNo;
    result.electronicInvoiceNo = lookup.blueAllEleInvNo;
    result.origin = QStringLiteral("external");
    // Settled once here; lookupBlueInvoiceAtTaxBureau reads this flag and text to choose between
    // offering the invoice and showing the reason.
    result.needsConfirmation = blueInvoiceNeedsConfirmation(lookup);
    result.eligibilityText = blueInvoiceEligibilityText(lookup);
    return found;
}

Json blueInvoiceLookupPayload(const std::optional<IssuedInvoiceResult> &selected)
{
    Json payload = Json::object();
    if (!selected)
        return payload;
    payload["taxpayerNum"] = selected->taxpayerNum.toStdString();
    payload["applySource"] = "0";
    // Empty optional values are left out of the payload, whereas the taxpayer number above is sent
    // even when empty.
    const auto put = [&payload](const char *key, const QString &value) {
        if (!value.isEmpty())
            payload[key] = value.toStdString();
    };
    put("invoiceCode", selected->invoiceCode);
    put("invoiceNo", selected->invoiceNo);
    put("blueAllEleInvNo", selected->electronicInvoiceNo);
    put("blueInvoiceDate", dateDigits(selected->issueDate));
    put("account", selected->account);
    return payload;
}

InvoiceItemRows convertRedItemsTaxBasis(const InvoiceItemRows &rows, bool includeTax)
{
    InvoiceItemRows converted;
    // Gives one row out for each row in, in the same order; togglePricesIncludeTax relies on this
    // to name the line that kept its basis. convertedRow may throw on overflow, and the unchanged
    // flag of such a row is how the page notices it.
    for (const InvoiceItemRow &row : rows)
        converted.append(switchItemRowBasis(row, includeTax, [includeTax](const InvoiceItemRow &from) {
            return convertedRow(from, includeTax);
        }));
    return converted;
}

InvoiceItemRows deriveRedItemRows(const InvoiceItemRows &rows, const QString &reason)
{
    const bool discount = normalizeRedReason(reason) == QLatin1String("04");
    // Conversion has to come before the quantities are cleared: convertedRow divides by the
    // quantity to get the unit price, and without one it skips that step.
    InvoiceItemRows derived = convertRedItemsTaxBasis(rows, true);
    for (InvoiceItemRow &row : derived) {
        const ItemAmounts amounts = computeItemAmounts(row);
        // When the amounts are not valid, the tax text left by the conversion stays.
        if (amounts.valid)
            row.taxAmount = formatTwoDecimals(amounts.taxAmount);
        if (discount)
            row.quantity.clear();
    }
    return derived;
}

// One row marked "0" makes the whole form exclusive, so flags "1", "" and "0" together give false.
bool redRowsIncludeTax(const InvoiceItemRows &rows)
{
    for (const InvoiceItemRow &row : rows)
        if (row.includeTaxFlag == QLatin1String("0"))
            return false;
    return true;
}

// Accepts two spellings for several keys and, unlike parseBlueInvoiceLookupItem, keeps the sign as
// stored. A line with "amount" "100" and "taxRate" "0.13" gives amount "100", rate "0.13" and the
// default quantity "1.00".
InvoiceItemRow parseRequestItemRow(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    InvoiceItemRow row;
    row.goodsName = invoiceRecordText(map, "goodsName");
    row.variant = firstRedLineText(map, {backend::kGoodsTemplateVariantKey, backend::kRequestItemVariantKey}, QString());
    row.unit = firstRedLineText(map, {"meteringUnit", "unit"}, QString());
    row.taxClassificationCode = invoiceRecordText(map, "taxClassificationCode");
    row.invoiceAmount = firstRedLineText(map, {"invoiceAmount", "amount"}, QString());
    row.quantity = invoiceRecordText(map, "quantity", QStringLiteral("1.00"));
    row.unitPrice = invoiceRecordText(map, "unitPrice");
    row.taxRateValue = firstRedLineText(map, {"taxRateValue", "taxRate"}, QStringLiteral("0.06"));
    row.includeTaxFlag = invoiceRecordText(map, "includeTaxFlag", QStringLiteral("1"));
    row.taxAmount = firstRedLineText(map, {"taxRateAmount", "taxAmount"}, QString());
    return row;
}

// The result is never empty. A missing request, text that does not decode, a value that is not an
// array and an empty array all lead to the single fallback line.
InvoiceItemRows redItemsFromRequest(const std::optional<InvoiceRequestRecord> &request, const IssuedInvoiceResult &invoice)
{
    InvoiceItemRows rows;
    if (request) {
        const std::optional<Json> list = backend::decodeJsonText(request->itemListJson.trimmed().toStdString());
        if (list && list->is_array())
            for (const Json &item : *list)
                rows.append(parseRequestItemRow(item));
    }
    if (!rows.isEmpty())
        return rows;
    InvoiceItemRow fallback;
    fallback.goodsName = QStringLiteral("红冲项目");
    fallback.unit = QStringLiteral("项");
    // With a quantity of one, the unit price equals the amount: a total of 106 gives "106.00" for
    // both. The amount keeps the sign of the invoice's total, and the tax text is left empty.
    fallback.invoiceAmount = formatTwoDecimals(invoice.totalAmount);
    fallback.quantity = QStringLiteral("1.00");
    fallback.unitPrice = fallback.invoiceAmount;
    fallback.taxRateValue = QStringLiteral("0.06");
    fallback.includeTaxFlag = QStringLiteral("1");
    return {fallback};
}

}  // namespace kestrin::finance
