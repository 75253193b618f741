// The issuing side's records: seller shops, goods templates, tax classification codes, the reply
// form of every tax-bureau step (ProviderInvokeResult), and the bodies of the issue request and of
// a new invoice application.
#pragma once

#include "app/finance/invoice/invoice_item_rows.h"
#include "app/finance/invoice/invoice_records.h"

namespace kestrin::finance {

struct SellerShop
{
    QString shopNum;
    QString shopName;
    QString address;
    QString contactPhone;
    QString bankName;
    QString bankAccount;
    bool defaultShop = false;

    bool operator==(const SellerShop &) const = default;
};

struct GoodsTemplate
{
    QString templateName;
    QString summary;
    InvoiceItemRows rows;  // exactly one
    bool defaultSelected = false;
};

struct TaxClassificationRecord
{
    QString code;
    QString name;
    QString taxRate;
    QString description;
    QString specialTag;
    QString levyRate;
    QString specialManagement;
    QString keywords;

    bool operator==(const TaxClassificationRecord &) const = default;
};

SellerShop parseSellerShop(const Json &map);
GoodsTemplate parseGoodsTemplate(const Json &map);
// None when the item has no code or no name.
std::optional<TaxClassificationRecord> parseTaxClassificationRecord(const Json &map);
// "建筑服务", "货物运输", "不动产销售", "不动产租赁", "旅客运输", "机动车" for 03/04/05/06/09/13, else "".
QString scenarioLabelOfTag(const QString &tag);
// The lower-case text a search looks in: code, name, description, rate, levy rate, scenario,
// special management and keywords.
QString taxCatalogSearchText(const TaxClassificationRecord &record);
// The default shop, else the first; none without shops. The default template likewise.
std::optional<SellerShop> defaultShop(const QList<SellerShop> &shops);
std::optional<GoodsTemplate> defaultTemplate(const QList<GoodsTemplate> &templates);
// The first account that needs no action, else the first; none without accounts.
std::optional<SellerTaxAccount> defaultIssuingAccount(const QList<SellerTaxAccount> &accounts);

// 81 数电专票, 82 数电普票 (a new blue invoice's default), 83 数电机动车销售统一发票.
inline constexpr int kDefaultInvoiceKind = 82;
QString invoiceKindLabel(int code);

inline constexpr const char *kIdentityAuthRequiredCode = "720007";

struct ProviderInvokeResult
{
    bool success = false;
    QString message;
    QString actionHint;
    QString rawProviderCode;
    Json data = Json::object();
};

ProviderInvokeResult parseProviderInvokeResult(const Json &reply);

struct IssueRequestOutcome
{
    ProviderInvokeResult result;
    std::optional<qint64> applicationId;
};

struct IssueRequestDraft
{
    std::optional<qint64> applicationId;
    std::optional<qint64> tradeId;
    QString invoiceReqSerialNo;
    QString taxpayerNum;
    QString shopNum;
    QString account;
    Quantity invoiceAmount;
    int invoiceIssueKindCode = kDefaultInvoiceKind;
    QString buyerName;
    QString buyerTaxpayerNum;
    QString takerEmail;
    QString takerTel;
    QString tradeNo;
    QString remark;
    QString qrcodeNo;
    QString itemListJson;
    QString requestSnapshotJson;
};

struct IssueApplicationDraft
{
    std::optional<qint64> tradeId;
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
};

Json issueItemJson(const InvoiceItemRow &row);
// The compact JSON text of the rows' issueItemJson list.
QString issueItemListJson(const InvoiceItemRows &rows);
Json buildIssueRequestBody(const IssueRequestDraft &draft);
Json buildApplicationBody(const IssueApplicationDraft &draft);

// Compact JSON text of a value (what the request carries as a text field).
QString compactJsonText(const Json &value);

InvoiceApplicationDetail parseInvoiceApplicationDetail(const Json &map);

// A sales order ("2") or project ("3") prefill with a source id: its application can be bound.
bool isBindablePrefill(const InvoiceIssuePrefill &prefill);

}  // namespace kestrin::finance
