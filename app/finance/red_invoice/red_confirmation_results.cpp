/*
 * Turns the reply of a confirmation operation into the label and value lines that its result
 * sheets show. Text fields are read through firstFilledField, so a missing, null or blank value
 * gives way to the next key or a fallback, mostly "-". For a viewed form, confirmationDetailLines
 * mixes the reply with the record asked for. For a download, prepareConfirmationDownload runs
 * first: its result feeds confirmationDownloadSummary, and its confirmations are what
 * downloadedConfirmationLines and downloadStatusText read. The functions keep no state between
 * calls.
 */
#include "app/finance/red_invoice/red_confirmation_results.h"

#include "app/backend/business_fields.h"

namespace kestrin::finance {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

const QColor kSuccessGreen(0x2E, 0x7D, 0x32);
const QColor kFailureRed(0xE5, 0x39, 0x35);
const QColor kPendingBlue(0x15, 0x65, 0xC0);
// Doubles as the marker for an absent value: prepareConfirmationDownload stores it and
// confirmationDownloadSummary compares against it, so both must use this same constant.
const QString kNone = QStringLiteral("-");

// Matches substrings, not whole texts, so "开具失败" hits the word "失败".
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

}  // namespace

// Key order is precedence: with {"redBillNo", "applyBillNo"} the second is read only when the
// first is blank. The fallback comes back untouched, so a caller that needs it trimmed has to trim
// it beforehand.
QString firstFilledField(const Json &map, std::initializer_list<const char *> keys, const QString &fallback)
{
    for (const char *key : keys)
        if (const QString text = textOrFallback(jsonAt(map, key)); !text.isEmpty())
            return text;
    return fallback;
}

QString providerOutcomeText(bool success) { return success ? QStringLiteral("成功") : QStringLiteral("未完成"); }
QColor providerOutcomeColor(bool success) { return success ? kSuccessGreen : kFailureRed; }

// Code and number are resolved separately, so a reply with just invoiceCode "011" and invoiceNo
// "123" still reads "011/123".
QString detailBlueNumber(const Json &data)
{
    return blueInvoiceNumberText(firstFilledField(data, {"blueAllEleInvNo"}, QString()),
                                 firstFilledField(data, {"blueInvoiceCode", "invoiceCode"}, QString()),
                                 firstFilledField(data, {"blueInvoiceNo", "invoiceNo"}, QString()));
}

QList<ResultInfoLine> confirmationDetailLines(const RedConfirmationRecord &record, const Json &data)
{
    const auto pair = [&data](const char *nameKey, const char *numberKey) {
        return firstFilledField(data, {nameKey}, kNone) + QStringLiteral(" / ") + firstFilledField(data, {numberKey}, kNone);
    };
    // firstFilledField hands its fallback back as given, so the record's value is trimmed and
    // dashed here first.
    const auto orRecord = [](const QString &value) {
        const QString trimmed = value.trimmed();
        return trimmed.isEmpty() ? kNone : trimmed;
    };
    return {
        {QStringLiteral("确认单号"), firstFilledField(data, {"redBillNo", "applyBillNo"}, orRecord(record.redBillNo))},
        {QStringLiteral("申请流水号"), firstFilledField(data, {"redApplySerialNo"}, orRecord(record.redApplySerialNo))},
        {QStringLiteral("蓝票号码"), detailBlueNumber(data)},
        {QStringLiteral("税号"), firstFilledField(data, {"taxpayerNum"}, orRecord(record.taxpayerNum))},
        {QStringLiteral("销售方"), pair("sellerName", "sellerTaxpayerNum")},
        {QStringLiteral("购买方"), pair("buyerName", "buyerTaxpayerNum")},
        {QStringLiteral("状态"), firstFilledField(data, {"statusMsg"}, confirmationStatusLabel(record))},
        {QStringLiteral("蓝票日期"), firstFilledField(data, {"blueInvoiceDate", "invoiceDate"}, kNone)},
        {QStringLiteral("价税合计"), firstFilledField(data, {"invoiceTotalAmount", "blueInvTotalAmount"}, kNone)},
    };
}

QList<Json> confirmationDetailItems(const Json &data)
{
    QList<Json> items;
    const Json &list = jsonAt(data, "itemList");
    // A missing or null itemList fails this test and leaves the result empty; an array gives one
    // map per entry, in reply order.
    if (list.is_array())
        for (const Json &entry : list)
            items.append(backend::asStringKeyedMap(entry));
    return items;
}

QList<ResultInfoLine> confirmationItemLines(const Json &item)
{
    return {
        {QStringLiteral("项目名称"), firstFilledField(item, {"itemName", "goodsName"}, kNone)},
        {QStringLiteral("规格型号"), firstFilledField(item, {backend::kGoodsTemplateVariantKey}, kNone)},
        {QStringLiteral("单位"), firstFilledField(item, {"itemUnitName", "meteringUnit"}, kNone)},
        {QStringLiteral("数量"), firstFilledField(item, {"itemQuantity", "quantity"}, kNone)},
        {QStringLiteral("金额"), firstFilledField(item, {"itemPrice", "invoiceAmount"}, kNone)},
        {QStringLiteral("税率"), firstFilledField(item, {"taxRate", "taxRateValue"}, kNone)},
        {QStringLiteral("税额"), firstFilledField(item, {"taxAmount", "taxRateAmount"}, kNone)},
    };
}

QString downloadStatusText(const Json &confirmation)
{
    return firstFilledField(confirmation, {"statusMsg", "processState", "confirmationStatus"}, kNone);
}

// The failure words are tested first because one text can hold both kinds: "已确认后作废" contains 已确认
// and 作废 and has to turn red. A text with none of the words, such as a bare state code or "-",
// falls through to blue.
QColor downloadStatusColor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (containsAny(trimmed, {"失败", "作废", "异常"}))
        return kFailureRed;
    if (containsAny(trimmed, {"成功", "无需确认", "已确认"}))
        return kSuccessGreen;
    return kPendingBlue;
}

// Unlike detailBlueNumber, this does not accept the plain invoiceCode and invoiceNo keys.
QString downloadedBlueNumber(const Json &confirmation)
{
    return blueInvoiceNumberText(firstFilledField(confirmation, {"blueAllEleInvNo"}, QString()),
                                 firstFilledField(confirmation, {"blueInvoiceCode"}, QString()),
                                 firstFilledField(confirmation, {"blueInvoiceNo"}, QString()));
}

QList<ResultInfoLine> downloadedConfirmationLines(const Json &confirmation)
{
    QList<ResultInfoLine> lines = {
        {QStringLiteral("确认单号"), firstFilledField(confirmation, {"redBillNo", "applyBillNo"}, kNone)},
        {QStringLiteral("申请流水号"), firstFilledField(confirmation, {"redApplySerialNo"}, kNone)},
        {QStringLiteral("蓝票号码"), downloadedBlueNumber(confirmation)},
        {QStringLiteral("税号"), firstFilledField(confirmation, {"taxpayerNum"}, kNone)},
        {QStringLiteral("购买方"), firstFilledField(confirmation, {"buyerName"}, kNone)},
        {QStringLiteral("价税合计"), firstFilledField(confirmation, {"invoiceTotalAmount"}, kNone)},
        {QStringLiteral("申请时间"), firstFilledField(confirmation, {"applyTime", "updateTime"}, kNone)},
    };
    // Appended after the fixed lines, so the count comes last; a missing, null or empty itemList
    // adds no line rather than a zero.
    if (const Json &items = jsonAt(confirmation, "itemList"); items.is_array() && !items.empty())
        lines.append({QStringLiteral("明细条数"), QString::number(items.size())});
    return lines;
}

ConfirmationDownloadResult prepareConfirmationDownload(const Json &data)
{
    ConfirmationDownloadResult download;
    download.businessSerialText = firstFilledField(data, {"businessSerialNo"}, firstFilledField(jsonAt(data, "payload"), {"businessSerialNo"}, kNone));
    download.fileText = firstFilledField(data, {"fileUrl"}, kNone);
    // An empty or non-object entry would show as a sheet of dashes and inflate 结果数量, so it is
    // dropped here.
    if (const Json &list = jsonAt(data, "redInfoTableList"); list.is_array())
        for (const Json &entry : list)
            if (entry.is_object() && !entry.empty())
                download.confirmations.append(entry);
    // Covers a reply that is itself one confirmation. The list is checked after filtering, so [{}]
    // beside a redBillNo also lands here; the key's presence is enough, even with a blank value.
    if (download.confirmations.isEmpty() && data.is_object() && data.contains("redBillNo"))
        download.confirmations.append(data);
    return download;
}

QList<ResultInfoLine> confirmationDownloadSummary(const ConfirmationDownloadResult &download)
{
    QList<ResultInfoLine> lines = {{QStringLiteral("业务流水号"), download.businessSerialText},
                                   {QStringLiteral("结果数量"), QString::number(download.confirmations.size())}};
    if (download.fileText != kNone)
        lines.append({QStringLiteral("结果文件"), download.fileText});
    return lines;
}

}  // namespace kestrin::finance
