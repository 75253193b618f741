// The invoice service's records as the screens use them, with their tolerant readers: issuing
// statistics, seller subjects and tax accounts, collaborative apply tasks, issued results, and the
// prefill that opens the blue-invoice form for an apply task.
#pragma once

#include "app/backend/json_readers.h"
#include "app/business/collaboration/invoice_issue_prefill.h"
#include "app/ui/format/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance {

using backend::Json;
using business::InvoiceIssuePrefill;
using ui::Quantity;

struct IssuingStats
{
    QString usableCreditLine;
    QString totalInvoiceCount;
    QString blueInvoiceAmount;
    QString redInvoiceAmount;

    bool operator==(const IssuingStats &) const = default;
};

struct TaxpayerSubject
{
    QString taxpayerNum;
    QString subjectName;
    QString address;
    QString phone;
    QString bankName;
    QString bankAccount;
    bool defaultSubject = false;
    QString taxpayerType;

    bool operator==(const TaxpayerSubject &) const = default;
};

struct SellerTaxAccount
{
    QString sellerName;
    QString taxpayerNum;
    QString accountNo;
    QString accountName;
    QString mobile;
    QString authStatus;
    bool authNeedAction = false;
    QString bindStatus;
    std::optional<qint64> fiscoraAccountId;
    QString authActionHint;
    QString loginAuthStatus;
    bool taxFilingDefaultAccount = false;
    bool sharedServiceAccount = false;

    bool operator==(const SellerTaxAccount &) const = default;
};

struct InvoiceApplyTask
{
    qint64 id = 0;
    std::optional<qint64> invoiceApplyId;
    std::optional<qint64> tradeId;
    std::optional<QString> sourceType;  // "2" sales order, "3" project
    QString sourceTypeLabel;
    QString sourceId;
    QString sourceNo;
    QString partyName;
    Quantity applyAmount;
    QString status;
    QString taskStatusCode;
    QString taskStatusLabel;
    QString buyerName;
    QString buyerTaxNo;
    QString email;
    QString phone;
    QString goodsName;
    QString taxClassificationCode;
    QString remark;
    QString currentOwnerName;
    QString currentHandlerName;
    QString applicationTime;
};

struct IssuedInvoiceResult
{
    QString invoiceReqSerialNo;
    QString buyerName;
    QString sellerName;
    Quantity noTaxAmount;
    Quantity taxAmount;
    Quantity totalAmount;
    QString resultStatus;
    QString platformStatus;
    QString redFlushStatus;
    QString issueDate;
    QString createTime;
    qint64 invoiceType = 0;
    qint64 invoiceKind = 0;
    QString sourceInvoiceReqSerialNo;
    QString account;
    QString taxpayerNum;
    QString buyerTaxpayerNum;
    QString invoiceCode;
    QString invoiceNo;
    QString electronicInvoiceNo;
    QString pdfUrl;
    QString xmlUrl;
    QString ofdUrl;
    QString qrCodePath;
    QString message;
    QString origin = QStringLiteral("local");
    bool needsConfirmation = false;
    QString eligibilityText;
};

template <typename T>
struct InvoicePage
{
    qint64 total = 0;
    QList<T> items;
};

using SellerAccountPage = InvoicePage<SellerTaxAccount>;
// The first page of the apply tasks: wholeList when it held every task the server counts, so a
// task it does not show has left the list; otherwise such a task may only be further down.
struct ApplyTaskPage : InvoicePage<InvoiceApplyTask>
{
    bool wholeList = false;
};
using IssuedResultPage = InvoicePage<IssuedInvoiceResult>;

// The trimmed text under key (textOrFallback): the fallback when it is missing, null or blank.
QString invoiceRecordText(const Json &map, const char *key, const QString &fallback = QString());

IssuingStats parseIssuingStats(const Json &map);
TaxpayerSubject parseTaxpayerSubject(const Json &map);
SellerTaxAccount parseSellerTaxAccount(const Json &map);
InvoiceApplyTask parseInvoiceApplyTask(const Json &map);
IssuedInvoiceResult parseIssuedInvoiceResult(const Json &map);

// "todo", "failed" or "success" from the task status code, its label, then the status text.
QString normalizeApplyTaskStatus(const InvoiceApplyTask &task);
// "2" (sales order), "3" (project) or none.
std::optional<QString> normalizeApplySourceType(const Json &value);
// "某公司（备注）" -> "某公司": one trailing note in round brackets; brackets inside stay.
QString stripTrailingBracketNote(const QString &name);
bool isResultSuccess(const IssuedInvoiceResult &result);
bool isResultFailed(const IssuedInvoiceResult &result);
InvoiceIssuePrefill prefillFromApplyTask(const InvoiceApplyTask &task);

// The subject a seller issues for: the default one, else the first; none for an empty list.
std::optional<TaxpayerSubject> preferredSubject(const QList<TaxpayerSubject> &subjects);

}  // namespace kestrin::finance
