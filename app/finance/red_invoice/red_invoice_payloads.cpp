/*
 * Builds the JSON bodies for red invoices and turns the figures of blue lines into negative ones.
 * Figures typed by a person are read strictly and throw when unreadable, while derived figures
 * that cannot be read pass through as text. The two problem functions return a message for the
 * user and belong before the builders, which do not report problems that way. Most optional fields
 * are left out of a body when blank.
 */
#include "app/finance/red_invoice/red_invoice_payloads.h"

#include "app/backend/business_fields.h"

#include <stdexcept>

namespace kestrin::finance {

namespace {

// Gives −|x| rather than flipping the sign: 5 becomes -5, and -5 stays -5, so a figure that is
// already red is not turned positive.
Quantity negativeOf(const Quantity &value) { return value.units > 0 ? -value : value; }

// "-" in front of a zero's text too, so a red zero reads "-0.00".
QString withMinus(const Quantity &value, const QString &text)
{
    // A nonzero value passed here is already negative and its text carries the sign; only a zero
    // needs one added.
    return value.isZero() ? QStringLiteral("-") + text : text;
}

QString negativeTwoDecimals(const Quantity &value)
{
    const Quantity negative = negativeOf(value);
    return withMinus(negative, formatTwoDecimals(negative));
}

// A figure a person typed on a red line, as the typed rule reads it. The forms refuse lines that do
// not read (redLineFigureProblem) before they build a body, so none reaches here.
Quantity typedLineFigure(const QString &text, ui::NumberKind kind)
{
    const auto value = ui::typedNumberValue(text, kind);
    if (!value)
        throw std::invalid_argument("red line figure not checked before the body was built");
    return *value;
}

// −|x| of a typed figure with the decimals it was typed with, at most the kind's ("100.00" → "-100.00").
QString negativeTypedText(const QString &text, ui::NumberKind kind)
{
    // The decimals are counted on the plain text, not on the raw input. For "12.50" that is 5 - 2
    // - 1 = 2, giving "-12.50"; "5" has no point and gives "-5".
    const Quantity negative = negativeOf(typedLineFigure(text, kind));
    const QString plain = ui::typedNumberPlainText(text, kind);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const int typedDecimals = point < 0 ? 0 : int(plain.size() - point - 1);
    return withMinus(negative, negative.fixedText(std::min(typedDecimals, ui::decimalsKept(kind))));
}

}  // namespace

std::optional<QString> redLineFigureProblem(const InvoiceItemRows &rows, bool quantityTyped)
{
    int position = 0;
    for (const InvoiceItemRow &row : rows) {
        if (isInvoiceItemRowBlank(row))
            continue;
        ++position;
        std::pair<const QString *, ui::NumberKind> figures[] = {{&row.invoiceAmount, ui::NumberKind::amount},
                                                                {&row.quantity, ui::NumberKind::quantity}};
        for (const auto &[text, kind] : figures) {
            // A quantity that was not typed is not held to the rule for typed numbers.
            if (kind == ui::NumberKind::quantity && !quantityTyped)
                continue;
            const ui::TypedNumber read = ui::readTypedNumber(*text, kind);
            // A blank figure is no problem here; only text that is present but does not read is
            // reported.
            if (read.problem != ui::TypedNumberProblem::none && read.problem != ui::TypedNumberProblem::blank)
                return QStringLiteral("第 %1 条明细：").arg(position) + ui::typedNumberProblemText(kind, read.problem);
        }
    }
    return std::nullopt;
}

// A blank value leaves the key absent instead of writing an empty string; anything else is stored
// trimmed.
void putFilled(Json &map, const char *key, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        map[key] = trimmed.toStdString();
}

namespace {

// A line figure's plain decimal digits: a derived one keeps all of its decimals. An exponent
// ("1e3") is no line figure: it is shown as it stands, so its field stays marked.
std::optional<Quantity> redLineFigureValue(const QString &text)
{
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    return Quantity::parse(text.trimmed().toStdString());
}

}  // namespace

// The result has two decimals, so "12.5" becomes "-12.50". Text that does not read as a number
// comes back trimmed and without a sign.
QString negativeAmountText(const QString &text)
{
    const auto value = redLineFigureValue(text);
    return value ? negativeTwoDecimals(*value) : text.trimmed();
}

// Keeps the decimals as written up to the limit: with a limit of 8, "1.5" gives "-1.5" and "100"
// gives "-100", while a limit of 2 shortens "1.239" to two decimals.
QString negativeTextKeepingDecimals(const QString &text, int maxDecimals)
{
    const auto value = redLineFigureValue(text);
    if (!value)
        return text.trimmed();
    const QString trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(std::min<qsizetype>(trimmed.size() - point - 1, maxDecimals));
    const Quantity negative = negativeOf(*value);
    return withMinus(negative, negative.fixedText(decimals));
}

// Uses the shortest text but with at least one decimal: 100 becomes "-100.0", 12.5 becomes "-12.5"
// and zero becomes "-0.0".
QString quickRedFlushAmountText(const Quantity &total)
{
    const Quantity negative = negativeOf(total);
    QString text = negative.shortestText();
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return withMinus(negative, text);
}

// Turns the application's lines into negative ones, filling in defaults for a blank quantity, tax
// flag or unit price. Typed quantities and amounts throw when unreadable, so redLineFigureProblem
// has to have passed first.
Json applicationItemList(const InvoiceItemRows &rows)
{
    Json list = Json::array();
    int position = 0;
    for (const InvoiceItemRow &row : rows) {
        if (isInvoiceItemRowBlank(row))
            continue;
        Json line = Json::object();
        // The number rises only for lines that are sent, so it starts at 1 and blank rows leave no
        // gaps.
        line["blueInvOrderNo"] = std::to_string(++position);
        putFilled(line, "goodsName", row.goodsName);
        putFilled(line, "taxClassificationCode", row.taxClassificationCode);
        putFilled(line, backend::kGoodsTemplateVariantKey, row.variant);
        putFilled(line, "meteringUnit", row.unit);
        // A blank quantity is sent as one unit; it must be tested before typedLineFigure is called
        // on it.
        line["quantity"] = (row.quantity.trimmed().isEmpty() ? QStringLiteral("-1.00")
                                                              : negativeTwoDecimals(typedLineFigure(row.quantity, ui::NumberKind::quantity)))
                               .toStdString();
        const QString flag = row.includeTaxFlag.trimmed();
        line["includeTaxFlag"] = (flag.isEmpty() ? QStringLiteral("1") : flag).toStdString();
        const QString amount = negativeTwoDecimals(typedLineFigure(row.invoiceAmount, ui::NumberKind::amount));
        // A blank unit price takes the amount. A line with only the amount 100 is sent with
        // quantity "-1.00" and both unitPrice and invoiceAmount "-100.00".
        line["unitPrice"] = (row.unitPrice.trimmed().isEmpty() ? amount : negativeAmountText(row.unitPrice)).toStdString();
        line["invoiceAmount"] = amount.toStdString();
        putFilled(line, "taxRateValue", row.taxRateValue);
        // A blank tax amount is omitted, not calculated from the rate.
        if (!row.taxAmount.trimmed().isEmpty())
            line["taxRateAmount"] = negativeAmountText(row.taxAmount).toStdString();
        list.push_back(std::move(line));
    }
    return list;
}

// The reason decides which figures a line carries: "04" leaves out quantity and unit price, "02"
// leaves out the tax amount, and other reasons send whatever is filled in.
Json externalRedItemList(const InvoiceItemRows &rows, const QString &redReason, bool pricesIncludeTax)
{
    const QString reason = redReason.trimmed();
    // For derived figures: text that does not read is sent as it stands, and the decimals are
    // limited by the caller.
    const auto putNegative = [](Json &line, const char *key, const QString &value, int decimals) {
        if (!value.trimmed().isEmpty())
            line[key] = negativeTextKeepingDecimals(value, decimals).toStdString();
    };
    // For figures a person typed: the decimals follow the kind of number, and unreadable text
    // throws.
    const auto putTypedNegative = [](Json &line, const char *key, const QString &value, ui::NumberKind kind) {
        if (!value.trimmed().isEmpty())
            line[key] = negativeTypedText(value, kind).toStdString();
    };
    Json list = Json::array();
    int position = 0;
    for (const InvoiceItemRow &row : rows) {
        // Only the name and the amount decide whether a line is sent, so a row holding just a
        // quantity is skipped.
        if (row.goodsName.trimmed().isEmpty() && row.invoiceAmount.trimmed().isEmpty())
            continue;
        Json line = Json::object();
        line["blueInvOrderNo"] = std::to_string(++position);
        putFilled(line, "goodsName", row.goodsName);
        putFilled(line, "taxClassificationCode", row.taxClassificationCode);
        putFilled(line, backend::kGoodsTemplateVariantKey, row.variant);
        putFilled(line, "meteringUnit", row.unit);
        if (reason != QLatin1String("04"))
            putTypedNegative(line, "quantity", row.quantity, ui::NumberKind::quantity);
        // The line's own flag wins; the page's tax basis only fills in a blank one.
        const QString flag = row.includeTaxFlag.trimmed();
        line["includeTaxFlag"] = (flag.isEmpty() ? QString::fromLatin1(pricesIncludeTax ? "1" : "0") : flag).toStdString();
        if (reason != QLatin1String("04"))
            putNegative(line, "unitPrice", row.unitPrice, 8);
        putTypedNegative(line, "invoiceAmount", row.invoiceAmount, ui::NumberKind::amount);
        putFilled(line, "taxRateValue", row.taxRateValue);
        if (reason != QLatin1String("02"))
            putNegative(line, "taxRateAmount", row.taxAmount, 2);
        list.push_back(std::move(line));
    }
    return list;
}

Json afterSaleRequestJson(const AfterSaleRequest &request)
{
    Json body = Json::object();
    body["sourceInvoiceReqSerialNo"] = request.sourceInvoiceReqSerialNo.toStdString();
    body["invoiceReqSerialNo"] = request.invoiceReqSerialNo.toStdString();
    body["redReason"] = request.redReason.toStdString();
    // Zero counts as not set and is replaced by the default kind. The cast gives both branches the
    // same type.
    body["invoiceKind"] = request.invoiceKind == 0 ? qint64(kDefaultInvoiceKind) : request.invoiceKind;
    // Unlike the fields written by putFilled, a blank account keeps its key and is sent as null.
    body["account"] = backend::nullIfBlank(request.account);
    body["amount"] = request.amount.toJsonNumber();
    return body;
}

// Copies the record without trimming, which issueRedInvoicePayload does later. The taker fields
// are not set here.
IssueRedInvoiceFields issueRedInvoiceFieldsFor(const RedConfirmationRecord &record, const QString &serialNo)
{
    IssueRedInvoiceFields fields;
    fields.taxpayerNum = record.taxpayerNum;
    fields.invoiceReqSerialNo = serialNo;
    fields.redBillNo = record.redBillNo;
    fields.account = record.account;
    fields.blueInvoiceCode = record.invoiceCode;
    fields.blueInvoiceNo = record.invoiceNo;
    fields.blueAllEleInvNo = record.blueAllEleInvNo;
    // For bill RB1 and invoice 123 the text is "redBillNo=RB1;invoiceNo=123".
    fields.definedData = QStringLiteral("redBillNo=") + record.redBillNo + QStringLiteral(";invoiceNo=") + record.invoiceNo;
    return fields;
}

// The blue invoice can be identified in two ways: by blueAllEleInvNo alone, or by code and number
// together. A code without a number is not enough. The missing identifiers of the first check are
// reported before this one.
std::optional<QString> issueRedInvoiceProblem(const IssueRedInvoiceFields &fields)
{
    if (fields.taxpayerNum.trimmed().isEmpty() || fields.invoiceReqSerialNo.trimmed().isEmpty() || fields.redBillNo.trimmed().isEmpty())
        return QStringLiteral("税号、红字发票流水号、确认单号缺失，请重新打开后再试");
    if (fields.blueAllEleInvNo.trimmed().isEmpty() &&
        (fields.blueInvoiceCode.trimmed().isEmpty() || fields.blueInvoiceNo.trimmed().isEmpty()))
        return QStringLiteral("请至少提供原数电发票号码，或补齐蓝票代码和蓝票号码");
    return std::nullopt;
}

// The taxpayer number, serial and bill number are written even when blank, so
// issueRedInvoiceProblem has to be asked beforehand; the remaining fields appear only when filled.
Json issueRedInvoicePayload(const IssueRedInvoiceFields &fields)
{
    Json payload = Json::object();
    payload["taxpayerNum"] = fields.taxpayerNum.trimmed().toStdString();
    payload["invoiceReqSerialNo"] = fields.invoiceReqSerialNo.trimmed().toStdString();
    putFilled(payload, "blueInvoiceCode", fields.blueInvoiceCode);
    putFilled(payload, "blueInvoiceNo", fields.blueInvoiceNo);
    putFilled(payload, "blueAllEleInvNo", fields.blueAllEleInvNo);
    payload["redBillNo"] = fields.redBillNo.trimmed().toStdString();
    putFilled(payload, "account", fields.account);
    putFilled(payload, "takerName", fields.takerName);
    putFilled(payload, "takerTel", fields.takerTel);
    putFilled(payload, "takerEmail", fields.takerEmail);
    putFilled(payload, "definedData", fields.definedData);
    return payload;
}

}  // namespace kestrin::finance
