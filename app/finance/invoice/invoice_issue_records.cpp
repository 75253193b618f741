/*
 * Turns reply maps into the issuing records and turns drafts into the JSON bodies that are posted.
 * The parsers read one string-keyed map field by field and fill gaps with fixed fallbacks; the one
 * for tax classifications can also reject its input. The body builders write their full set of
 * keys and use null for what is missing. Item rows travel as text: issueItemListJson serialises
 * them into the string that a draft carries as itemListJson, and buildIssueRequestBody passes that
 * string on without parsing it. No mutable state is shared, so the functions can be called in any
 * order.
 */
#include "app/finance/invoice/invoice_issue_records.h"

#include "app/backend/business_fields.h"

#include <limits>

namespace kestrin::finance {

using backend::asStringKeyedMap;
using backend::firstFilledText;
using backend::jsonAt;
using backend::nullIfBlank;
using backend::readJsonBool;
using backend::readJsonCode;
using backend::readJsonInt;
using backend::textOrFallback;

namespace {

// A missing id becomes an explicit null and the key stays in the body. An id that is present is
// not checked, so 0 goes out as 0.
Json optionalIdJson(const std::optional<qint64> &id) { return id ? Json(*id) : Json(nullptr); }

// The exact value as a JSON number: whole values as integers (113), others through their shortest
// decimal text (113.0565).
Json exactJsonNumber(const Quantity &value)
{
    // At scale 0 the units are the number itself, so they can be cast once they fit 64 bits. Whole
    // values beyond that range take the decimal path below, because the cast would change them.
    if (const Quantity whole = value.rounded(0); value.isWhole() && whole.units >= std::numeric_limits<std::int64_t>::min() &&
                                                 whole.units <= std::numeric_limits<std::int64_t>::max())
        return Json(std::int64_t(whole.units));
    return value.toJsonNumber();
}

// Zero and negative values become null, meaning not given. The application body uses this; the
// issue request sends its amount through exactJsonNumber, where 0 stays 0.
Json positiveAmountJson(const Quantity &value) { return value.isPositive() ? exactJsonNumber(value) : Json(nullptr); }

}  // namespace

// The values are matched to the struct's members by position. Six of them are texts, so a changed
// member order would still compile and put them in the wrong fields.
SellerShop parseSellerShop(const Json &map)
{
    return {invoiceRecordText(map, "shopNum", QStringLiteral("-")),
            invoiceRecordText(map, "shopName", QStringLiteral("-")),
            invoiceRecordText(map, "address"),
            invoiceRecordText(map, "contactPhone"),
            invoiceRecordText(map, "bankName"),
            invoiceRecordText(map, "bankAccount"),
            readJsonBool(jsonAt(map, "defaultShop"))};
}

// Builds the template's single item row and a one-line summary from the same texts. The row gets
// quantity 1.00 but no amount or unit price; those come later from the user or a prefill.
GoodsTemplate parseGoodsTemplate(const Json &map)
{
    const QString goodsName = invoiceRecordText(map, "goodsName");
    const QString variant = invoiceRecordText(map, backend::kGoodsTemplateVariantKey);
    const QString unit = invoiceRecordText(map, "meteringUnit");
    // A template without a rate counts as 0.06, both in the summary and in the row that is
    // calculated with.
    const QString rate = invoiceRecordText(map, "taxRateValue", QStringLiteral("0.06"));
    const QString remark = invoiceRecordText(map, "remark");
    GoodsTemplate goods;
    goods.templateName = firstFilledText({invoiceRecordText(map, "templateName"), goodsName}, QStringLiteral("未命名模板"));
    QStringList parts;
    if (!goodsName.isEmpty())
        parts.append(goodsName);
    if (!variant.isEmpty())
        parts.append(variant);
    if (!unit.isEmpty())
        parts.append(QStringLiteral("单位") + unit);
    // Added without a condition, so the summary has at least the rate even when the other fields
    // are empty.
    parts.append(QStringLiteral("税率") + formatTaxRatePercent(rate));
    if (!remark.isEmpty())
        parts.append(remark);
    goods.summary = parts.join(QStringLiteral(" · "));
    InvoiceItemRow row;
    row.goodsName = goodsName;
    row.variant = variant;
    row.unit = unit;
    row.taxClassificationCode = invoiceRecordText(map, "taxClassificationCode");
    row.quantity = QStringLiteral("1.00");
    row.taxRateValue = rate;
    goods.rows = {row};
    goods.defaultSelected = readJsonBool(jsonAt(map, "defaultSelected"));
    return goods;
}

// The short name stands in for a missing name. A record is refused only after that, so a code with
// just a short name is kept.
std::optional<TaxClassificationRecord> parseTaxClassificationRecord(const Json &map)
{
    TaxClassificationRecord record;
    record.code = invoiceRecordText(map, "code");
    const QString shortName = invoiceRecordText(map, "shortName");
    record.name = firstFilledText({invoiceRecordText(map, "name")}, shortName);
    if (record.code.isEmpty() || record.name.isEmpty())
        return std::nullopt;
    record.taxRate = normalizeTaxRate(invoiceRecordText(map, "taxRate"));
    record.specialTag = invoiceRecordText(map, "specialTag");
    record.levyRate = invoiceRecordText(map, "levyRate");
    record.specialManagement = invoiceRecordText(map, "specialManagement");
    record.keywords = invoiceRecordText(map, "keywords");
    QStringList description;
    // A short name that already serves as the name is not repeated in the description; one that
    // differs from the name comes first in it.
    if (!shortName.isEmpty() && shortName != record.name)
        description.append(shortName);
    if (const QString text = invoiceRecordText(map, "description"); !text.isEmpty())
        description.append(text);
    if (!record.specialManagement.isEmpty())
        description.append(record.specialManagement);
    record.description = description.join(QStringLiteral(" · "));
    return record;
}

// The tag is compared as exact text: "03" finds its label, while "3" or "03 " gives an empty
// string.
QString scenarioLabelOfTag(const QString &tag)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("03"), QStringLiteral("建筑服务")},   {QStringLiteral("04"), QStringLiteral("货物运输")},
        {QStringLiteral("05"), QStringLiteral("不动产销售")}, {QStringLiteral("06"), QStringLiteral("不动产租赁")},
        {QStringLiteral("09"), QStringLiteral("旅客运输")},   {QStringLiteral("13"), QStringLiteral("机动车")},
    };
    for (const auto &[code, label] : labels)
        if (code == tag)
            return label;
    return QString();
}

// The result is lower case, so the search term must be lowered too before it is looked for. The
// space between fields keeps a term from matching across the end of one and the start of the next.
QString taxCatalogSearchText(const TaxClassificationRecord &record)
{
    return QStringList{record.code,     record.name,     record.description, record.taxRate.trimmed(),
                       record.levyRate, scenarioLabelOfTag(record.specialTag), record.specialManagement, record.keywords}
        .join(QLatin1Char(' '))
        .toLower();
}

// With several shops flagged as default, the first in list order wins.
std::optional<SellerShop> defaultShop(const QList<SellerShop> &shops)
{
    for (const SellerShop &shop : shops)
        if (shop.defaultShop)
            return shop;
    return shops.isEmpty() ? std::nullopt : std::optional(shops.first());
}

std::optional<GoodsTemplate> defaultTemplate(const QList<GoodsTemplate> &templates)
{
    for (const GoodsTemplate &goods : templates)
        if (goods.defaultSelected)
            return goods;
    return templates.isEmpty() ? std::nullopt : std::optional(templates.first());
}

// When all accounts need action, the first is still returned, so a caller must check
// authNeedAction on the result before relying on it.
std::optional<SellerTaxAccount> defaultIssuingAccount(const QList<SellerTaxAccount> &accounts)
{
    for (const SellerTaxAccount &account : accounts)
        if (!account.authNeedAction)
            return account;
    return accounts.isEmpty() ? std::nullopt : std::optional(accounts.first());
}

// A code without a label shows as its bare number, so 85 gives "85".
QString invoiceKindLabel(int code)
{
    switch (code) {
    case 81:
        return QStringLiteral("81 - 数电专票");
    case 82:
        return QStringLiteral("82 - 数电普票");
    case 83:
        return QStringLiteral("83 - 数电机动车销售统一发票");
    }
    return QString::number(code);
}

// Accepts the provider's result either wrapped in the reply's data or as the reply itself.
// {"data":{"success":true,"data":{"applicationId":12}}} has a result key inside data, so the inner
// map is read. {"success":true,"data":{"applicationId":12}} has none there, so the reply is read.
// Both end with applicationId 12 in result.data, where postInvoiceRequest looks for it.
ProviderInvokeResult parseProviderInvokeResult(const Json &reply)
{
    const Json inner = asStringKeyedMap(jsonAt(reply, "data"));
    bool innerHasResult = false;
    // One of these keys is enough, and its presence counts even when its value is null.
    for (const char *key : {"success", "platformStatus", "rawProviderCode", "displayMessage", "actionHint"})
        innerHasResult = innerHasResult || inner.contains(key);
    const Json &source = innerHasResult ? inner : reply;
    const Json &platformStatus = jsonAt(source, "platformStatus");
    const QString code = readJsonCode(platformStatus, textOrFallback(platformStatus));
    ProviderInvokeResult result;
    // Any one sign suffices: a true success flag, status 1, or the word success in any case. A
    // false flag with status 1 therefore still counts as success.
    result.success = readJsonBool(jsonAt(source, "success")) || code == QLatin1String("1") ||
                     code.toUpper() == QLatin1String("SUCCESS");
    // Set before the message, which uses the hint as its third choice.
    result.actionHint = invoiceRecordText(source, "actionHint", invoiceRecordText(source, "rawProviderHint"));
    // The last text tried is msg of the outer reply, even when the result came from the inner map.
    // If all four are blank, the fixed text depends on success, which must be known by now.
    result.message = firstFilledText({invoiceRecordText(source, "displayMessage"), invoiceRecordText(source, "rawProviderMsg"),
                                      result.actionHint, invoiceRecordText(reply, "msg")},
                                     result.success ? QStringLiteral("操作成功") : QStringLiteral("操作未完成"));
    result.rawProviderCode = invoiceRecordText(source, "rawProviderCode");
    result.data = asStringKeyedMap(jsonAt(source, "data"));
    return result;
}

// Figures are sent as trimmed text, not as JSON numbers, so the decimals typed survive. Blank
// fields go out as empty strings, except the tax flag, where blank means "1", tax included.
Json issueItemJson(const InvoiceItemRow &row)
{
    Json item = Json::object();
    item["goodsName"] = row.goodsName.trimmed().toStdString();
    item[backend::kProductVariantKey] = row.variant.trimmed().toStdString();
    item["unit"] = row.unit.trimmed().toStdString();
    item["taxClassificationCode"] = row.taxClassificationCode.trimmed().toStdString();
    item["invoiceAmount"] = row.invoiceAmount.trimmed().toStdString();
    item["quantity"] = row.quantity.trimmed().toStdString();
    item["unitPrice"] = row.unitPrice.trimmed().toStdString();
    item["taxRateValue"] = row.taxRateValue.trimmed().toStdString();
    const QString flag = row.includeTaxFlag.trimmed();
    item["includeTaxFlag"] = flag.isEmpty() ? std::string("1") : flag.toStdString();
    item["taxAmount"] = row.taxAmount.trimmed().toStdString();
    return item;
}

// Non-ASCII text stays as it is instead of being escaped. With the replace handler, invalid UTF-8
// becomes a replacement character; the default handler would throw from dump.
QString compactJsonText(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// No rows give "[]", which is not blank, so buildIssueRequestBody sends that text and not null.
QString issueItemListJson(const InvoiceItemRows &rows)
{
    Json list = Json::array();
    for (const InvoiceItemRow &row : rows)
        list.push_back(issueItemJson(row));
    return compactJsonText(list);
}

// The serial number and the taxpayer number are sent as given, even when empty, while the shop,
// account, buyer, taker and trade texts become null when blank.
Json buildIssueRequestBody(const IssueRequestDraft &draft)
{
    Json body = Json::object();
    body["applicationId"] = optionalIdJson(draft.applicationId);
    body["tradeId"] = optionalIdJson(draft.tradeId);
    body["invoiceReqSerialNo"] = draft.invoiceReqSerialNo.toStdString();
    body["taxpayerNum"] = draft.taxpayerNum.toStdString();
    body["shopNum"] = nullIfBlank(draft.shopNum);
    body["account"] = nullIfBlank(draft.account);
    body["invoiceAmount"] = exactJsonNumber(draft.invoiceAmount);
    body["invoiceIssueKindCode"] = draft.invoiceIssueKindCode;
    body["buyerName"] = nullIfBlank(draft.buyerName);
    body["buyerTaxpayerNum"] = nullIfBlank(draft.buyerTaxpayerNum);
    body["takerEmail"] = nullIfBlank(draft.takerEmail);
    body["takerTel"] = nullIfBlank(draft.takerTel);
    body["tradeNo"] = nullIfBlank(draft.tradeNo);
    body["remark"] = nullIfBlank(draft.remark);
    body["qrcodeNo"] = nullIfBlank(draft.qrcodeNo);
    // The list goes in as a JSON string, not as a nested array. The trim serves the blank test
    // alone; the text is sent untrimmed.
    body["itemListJson"] = draft.itemListJson.trimmed().isEmpty() ? Json(nullptr) : Json(draft.itemListJson.toStdString());
    body["requestSnapshotJson"] =
        draft.requestSnapshotJson.trimmed().isEmpty() ? Json(nullptr) : Json(draft.requestSnapshotJson.toStdString());
    return body;
}

// Several keys differ from the issue request for similar data: buyerTaxNo here against
// buyerTaxpayerNum there, email against takerEmail, phone against takerTel. Code shared between
// the two bodies would have to keep them apart.
Json buildApplicationBody(const IssueApplicationDraft &draft)
{
    Json body = Json::object();
    body["tradeId"] = optionalIdJson(draft.tradeId);
    body["tradeNo"] = nullIfBlank(draft.tradeNo);
    body["buyerName"] = nullIfBlank(draft.buyerName);
    body["buyerTaxNo"] = nullIfBlank(draft.buyerTaxNo);
    body["goodsName"] = nullIfBlank(draft.goodsName);
    body["taxClassificationCode"] = nullIfBlank(draft.taxClassificationCode);
    body["email"] = nullIfBlank(draft.email);
    body["phone"] = nullIfBlank(draft.phone);
    body["amount"] = positiveAmountJson(draft.amount);
    body["quantity"] = positiveAmountJson(draft.quantity);
    body["remark"] = nullIfBlank(draft.remark);
    return body;
}

// An amount or quantity that cannot be read becomes zero, which goodsPrefillSource later treats as
// not given.
InvoiceApplicationDetail parseInvoiceApplicationDetail(const Json &map)
{
    InvoiceApplicationDetail detail;
    detail.id = readJsonInt(jsonAt(map, "id"));
    detail.applicationNo = invoiceRecordText(map, "applicationNo");
    detail.tradeId = readJsonInt(jsonAt(map, "tradeId"));
    detail.tradeNo = invoiceRecordText(map, "tradeNo");
    detail.buyerName = invoiceRecordText(map, "buyerName");
    detail.buyerTaxNo = invoiceRecordText(map, "buyerTaxNo");
    detail.goodsName = invoiceRecordText(map, "goodsName");
    detail.taxClassificationCode = invoiceRecordText(map, "taxClassificationCode");
    detail.email = invoiceRecordText(map, "email");
    detail.phone = invoiceRecordText(map, "phone");
    detail.amount = Quantity::fromJsonOrZero(jsonAt(map, "amount"));
    detail.quantity = Quantity::fromJsonOrZero(jsonAt(map, "quantity"));
    detail.remark = invoiceRecordText(map, "remark");
    return detail;
}

// Both parts are trimmed first, so " 2 " with a filled source id passes. bindApplicationToSource
// trims the same way and takes anything but "2" as a project, so a type added here must be handled
// there too.
bool isBindablePrefill(const InvoiceIssuePrefill &prefill)
{
    const QString type = prefill.sourceType.value_or(QString()).trimmed();
    return (type == QLatin1String("2") || type == QLatin1String("3")) && !prefill.sourceId.value_or(QString()).trimmed().isEmpty();
}

}  // namespace kestrin::finance
