/*
 * Turns the typed fields and lines of a red-letter application into checked, request-ready data.
 * Values stay text and become a Quantity only inside a calculation, so half-typed input can be
 * held. Prefilling fills the gaps in the fields, while each new or edited line passes through the
 * recalculation, which derives unit price, amount and tax. The problem functions return the first
 * notice that applies, and the payload builders do no checking of their own, so a caller has to
 * ask for problems first. Apart from the constant preset table nothing is shared between calls.
 */
#include "app/finance/red_invoice/red_application_rules.h"

#include "app/finance/red_invoice/red_confirmation_records.h"
#include "app/finance/red_invoice/red_invoice_payloads.h"

#include <QRegularExpression>

#include <stdexcept>

namespace kestrin::finance {

namespace {

// Used when a line's quantity does not parse, so a line holding only the amount -100 gets the
// positive unit price 100.
const Quantity kMinusOne{-1, 0};

// Text made of spaces alone counts as blank in each check and prefill here.
bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

// Neither a digital number nor both code and number.
bool lacksBlueInvoiceIdentity(const ConfirmationApplicationFields &fields)
{
    // A code without its number, or a number without its code, is not enough.
    return isBlank(fields.allEleInvNo) && (isBlank(fields.invoiceCode) || isBlank(fields.invoiceNo));
}

// Typed text wins over the value; a field holding only spaces is overwritten.
void fillWhenBlank(QString &field, const QString &value)
{
    if (isBlank(field))
        field = value;
}

// Runs one step of the recalculation; a value beyond the range leaves the row as the step found it.
template <typename Step>
void tryStep(InvoiceItemRow &row, Step step)
{
    // The step works on a copy, so one that throws halfway cannot leave a half-changed row. Only
    // the two number errors are swallowed; anything else reaches the caller.
    InvoiceItemRow changed = row;
    try {
        step(changed);
        row = std::move(changed);
    } catch (const ui::MoneyOverflow &) {
    } catch (const std::domain_error &) {
    }
}

}  // namespace

const QList<ApplicationTaxCodePreset> &applicationTaxCodePresets()
{
    // Built once on first use, so the returned reference stays valid. The order matters, because
    // applicationPresetLine takes the first entry and needs the list not to be empty.
    static const QList<ApplicationTaxCodePreset> presets = {
        {QStringLiteral("3040502020200000000"), QStringLiteral("现代服务"), QStringLiteral("0.06"), QStringLiteral("咨询服务费"), QStringLiteral("项")},
        {QStringLiteral("3040502010100000000"), QStringLiteral("信息技术服务"), QStringLiteral("0.06"), QStringLiteral("软件服务费"), QStringLiteral("项")},
        {QStringLiteral("3040502030100000000"), QStringLiteral("设计服务"), QStringLiteral("0.06"), QStringLiteral("设计服务费"), QStringLiteral("项")},
        {QStringLiteral("3070101010100000000"), QStringLiteral("货物销售"), QStringLiteral("0.13"), QStringLiteral("一般商品销售"), QStringLiteral("件")},
        {QStringLiteral("3070101050100000000"), QStringLiteral("电子设备"), QStringLiteral("0.13"), QStringLiteral("电子设备销售"), QStringLiteral("台")},
        {QStringLiteral("3040403000000000000"), QStringLiteral("租赁服务"), QStringLiteral("0.09"), QStringLiteral("房屋租赁"), QStringLiteral("月")},
    };
    return presets;
}

std::optional<ApplicationTaxCodePreset> applicationTaxCodePreset(const QString &code)
{
    // The match is exact: a code with surrounding spaces finds no preset.
    for (const ApplicationTaxCodePreset &preset : applicationTaxCodePresets())
        if (preset.code == code)
            return preset;
    return std::nullopt;
}

InvoiceItemRow applicationPresetLine()
{
    // The amount stays blank here, so once a unit price is typed the recalculation can derive the
    // amount from it and the quantity -1.
    const ApplicationTaxCodePreset &preset = applicationTaxCodePresets().first();
    InvoiceItemRow row;
    row.goodsName = preset.goodsName;
    row.unit = preset.unit;
    row.taxClassificationCode = preset.code;
    row.quantity = QStringLiteral("-1.00");
    row.taxRateValue = preset.rate;
    row.includeTaxFlag = QStringLiteral("1");
    return row;
}

InvoiceItemRow blankApplicationLine() { return InvoiceItemRow{}; }

InvoiceItemRow defaultApplicationLine(const Quantity &blueTotal)
{
    InvoiceItemRow row = applicationPresetLine();
    // A positive total is negated and a negative one kept. For 106.00 the amount becomes -106.00,
    // and the recalculation then gives the unit price 106 (-106 / -1) and, at the preset rate 0.06
    // with tax included, the tax -6.00.
    const Quantity negative = blueTotal.isPositive() ? -blueTotal : blueTotal;
    row.invoiceAmount = formatTwoDecimals(negative);
    row.unitPrice = row.invoiceAmount;
    return recalculateApplicationItemRow(row);
}

InvoiceItemRow recalculateApplicationItemRow(InvoiceItemRow row)
{
    // All three figures are read before anything is written, so the steps below work from the text
    // as it was entered.
    const auto parsedQuantity = parseOptionalDecimal(row.quantity, ui::NumberKind::quantity);
    const Quantity q = parsedQuantity.value_or(kMinusOne);
    const auto a = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
    const auto p = parseOptionalDecimal(row.unitPrice, ui::NumberKind::unitPrice);
    // The amount takes precedence over the unit price: as long as it parses, a typed unit price is
    // replaced. Amount -106 with quantity -2 gives 53.
    if (a) {
        tryStep(row, [&](InvoiceItemRow &r) { r.invoiceAmount = formatTwoDecimals(*a); });
        // A zero quantity cannot divide the amount, so the unit price keeps its text.
        if (!q.isZero())
            tryStep(row, [&](InvoiceItemRow &r) { r.unitPrice = formatDecimalTrimmed(a->dividedBy(q, 8)); });
    } else if (p && row.invoiceAmount.trimmed().isEmpty()) {
        // Reached only with a blank amount: quantity -2 and unit price 50 make -100. Amount text
        // that is not a number is left for the user to correct.
        tryStep(row, [&](InvoiceItemRow &r) { r.invoiceAmount = lineAmountText(q * *p); });
    }
    // Parsed again because the steps above may have rounded or created the amount; the tax must
    // follow from the figure the row now shows. Without an amount the old tax text stays.
    const auto f = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
    if (!f)
        return row;
    // A rate that is missing or does not parse counts as zero and gives the tax 0.00.
    const Quantity r = parseOptionalDecimal(row.taxRateValue, ui::NumberKind::rate).value_or(Quantity{});
    if (r.isZero()) {
        row.taxAmount = QStringLiteral("0.00");
        return row;
    }
    tryStep(row, [&](InvoiceItemRow &line) {
        // With tax included the tax is taken out of the amount: -106 at 0.06 gives -106 - (-106 /
        // 1.06) = -6.00. Otherwise it is added on top: -100 × 0.06 = -6.00. The quotient keeps the
        // full scale so that only the final tax is rounded to two decimals.
        const bool inclusive = line.includeTaxFlag.trimmed() == QLatin1String("1") && r.isPositive();
        const Quantity tax = inclusive ? *f - f->dividedBy(Quantity{1, 0} + r, Quantity::kMaxScale) : (*f * r);
        line.taxAmount = formatTwoDecimals(tax);
    });
    return row;
}

InvoiceItemRow withApplicationTaxCode(InvoiceItemRow row, const QString &code)
{
    row.taxClassificationCode = code;
    // A code outside the presets leaves unit and rate alone. The tax is not refreshed here, so the
    // row still has to go through recalculateApplicationItemRow after a rate change.
    if (const auto preset = applicationTaxCodePreset(code)) {
        row.unit = preset->unit;
        row.taxRateValue = preset->rate;
        if (isBlank(row.goodsName))
            row.goodsName = preset->goodsName;
    }
    return row;
}

bool isApplicationRowIncomplete(const InvoiceItemRow &row)
{
    // Quantity, unit price and tax are not required here.
    return isBlank(row.goodsName) || isBlank(row.taxClassificationCode) || isBlank(row.invoiceAmount) || isBlank(row.taxRateValue);
}

ConfirmationApplicationFields prefilledApplicationFields(ConfirmationApplicationFields fields, const IssuedInvoiceResult &blue)
{
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    fillWhenBlank(fields.taxpayerNum, blue.taxpayerNum.trimmed());
    fillWhenBlank(fields.invoiceCode, blue.invoiceCode.trimmed());
    fillWhenBlank(fields.invoiceNo, blue.invoiceNo.trimmed());
    fillWhenBlank(fields.allEleInvNo, blue.electronicInvoiceNo.trimmed());
    // Separators go first, then the time of day is cut off: "2024-05-06 10:20:30" becomes
    // "20240506102030" and then "20240506".
    fillWhenBlank(fields.blueDate, QString(blue.issueDate).remove(nonDigits).left(8));
    fillWhenBlank(fields.account, blue.account.trimmed());
    // An existing serial survives repeated prefills, so the application keeps its identity.
    if (isBlank(fields.serialNo))
        fields.serialNo = generateRedApplySerialNo();
    return fields;
}

std::optional<QString> applicationLookupProblem(const ConfirmationApplicationFields &fields)
{
    if (isBlank(fields.taxpayerNum))
        return QStringLiteral("请先填写税号");
    if (lacksBlueInvoiceIdentity(fields))
        return QStringLiteral("税局校验至少需要数电发票号码，或发票代码 + 发票号码");
    return std::nullopt;
}

std::optional<QString> applicationSubmitProblem(const ConfirmationApplicationFields &fields, const InvoiceItemRows &rows)
{
    if (isBlank(fields.taxpayerNum))
        return QStringLiteral("请填写税号");
    if (lacksBlueInvoiceIdentity(fields))
        return QStringLiteral("请至少提供一种蓝票标识：数电发票号码，或发票代码 + 发票号码");
    bool anyLine = false;
    for (const InvoiceItemRow &row : rows) {
        // Untouched blank lines are passed over rather than reported, but they do not count as a
        // line either.
        if (isInvoiceItemRowBlank(row))
            continue;
        anyLine = true;
        if (isApplicationRowIncomplete(row))
            return QStringLiteral("红冲明细至少要填写项目名称、税编、金额和税率");
    }
    if (!anyLine)
        return QStringLiteral("请至少填写一条红冲明细");
    // The figures are checked last, when each line with content is known to have its required
    // texts.
    return redLineFigureProblem(rows, true);
}

Json applicationLookupPayload(const ConfirmationApplicationFields &fields)
{
    Json payload = Json::object();
    payload["taxpayerNum"] = fields.taxpayerNum.trimmed().toStdString();
    payload["applySource"] = "0";
    putFilled(payload, "invoiceCode", fields.invoiceCode);
    putFilled(payload, "invoiceNo", fields.invoiceNo);
    putFilled(payload, "blueAllEleInvNo", fields.allEleInvNo);
    putFilled(payload, "blueInvoiceDate", fields.blueDate);
    putFilled(payload, "account", fields.account);
    return payload;
}

Json confirmationApplicationPayload(const ConfirmationApplicationFields &fields, const QString &redReason,
                                    std::optional<qint64> invoiceKind, const InvoiceItemRows &rows)
{
    Json payload = Json::object();
    payload["taxpayerNum"] = fields.taxpayerNum.trimmed().toStdString();
    payload["redApplySerialNo"] = fields.serialNo.trimmed().toStdString();
    // Code and number are always present here, empty if need be, whereas the lookup payload passes
    // them through putFilled.
    payload["invoiceCode"] = fields.invoiceCode.trimmed().toStdString();
    payload["invoiceNo"] = fields.invoiceNo.trimmed().toStdString();
    putFilled(payload, "blueAllEleInvNo", fields.allEleInvNo);
    putFilled(payload, "blueInvoiceDate", fields.blueDate);
    payload["redReason"] = redReason.toStdString();
    payload["applySource"] = "0";
    putFilled(payload, "account", fields.account);
    if (invoiceKind && *invoiceKind != 0)
        payload["invoiceKind"] = *invoiceKind;
    payload["itemList"] = applicationItemList(rows);
    return payload;
}

}  // namespace kestrin::finance
