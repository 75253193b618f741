// The records of received invoices (the invoices suppliers issued to one of the enterprise's
// taxpayer subjects), their filter and query, the tax-bureau synchronisation results and logs,
// with their tolerant readers. Amounts are exact decimals in yuan.
#pragma once

#include "app/backend/api_client.h"
#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kestrin::finance {

using backend::Json;
using ui::Quantity;

struct ReceivedInvoiceItem
{
    QString itemNo;
    QString goodsName = QStringLiteral("-");
    QString taxClassificationCode;
    QString quantity;
    QString unitPrice;
    QString itemAmount;
    QString taxRate;
    QString taxRateAmount;
};

struct ReceivedInvoice
{
    QString id;
    QString buyerName;
    QString buyerTaxpayerNum;
    QString sellerName;
    QString sellerTaxpayerNum;
    QString invoiceKind;
    QString providerInvoiceTypeCode;
    QString invoiceDate;
    QString invoiceCode;
    QString invoiceNo;
    QString electronicInvoiceNo;
    Quantity noTaxAmount;
    Quantity taxAmount;
    Quantity amountWithTax;
    QString invalidFlag;
    QString redFlag;
    QString drawerName;
    QString remark;
    QString deductionStatus = QStringLiteral("UNKNOWN");
    bool deductible = false;
    Quantity validTaxAmount;
    QString deductionTaxPeriod;
    QString selectionTime;
    QList<ReceivedInvoiceItem> items;
};

struct ReceivedInvoiceSummary
{
    qint64 invoiceCount = 0;
    Quantity noTaxAmount;
    Quantity taxAmount;
    Quantity amountWithTax;
};

struct ReceivedInvoicePageResult
{
    qint64 total = 0;
    QList<ReceivedInvoice> records;
};

// What a list or summary request selects; blank texts select everything.
struct ReceivedInvoiceFilter
{
    QString taxpayerNum;
    QString invoiceCategory;
    QString providerInvoiceTypeCode;
    QString deductionStatus;
    QDateTime startDate;  // local midnight of the first day
    QDateTime endDate;    // local midnight of the last day (not its end)
};

inline constexpr int kReceivedInvoicePageSize = 10;

ReceivedInvoiceItem parseReceivedInvoiceItem(const Json &map);
ReceivedInvoice parseReceivedInvoice(const Json &element);
ReceivedInvoiceSummary parseReceivedInvoiceSummary(const Json &data);

// The query of a list request (with its zero-based page) or of the summary (without): pageNumber,
// pageSize, taxpayerNum, invoiceCategory, providerInvoiceTypeCode, deductionStatus,
// invoiceDateStart, invoiceDateEnd in this order; blank values are left for the client to drop.
backend::QueryMap buildReceivedInvoiceQuery(const ReceivedInvoiceFilter &filter, std::optional<int> pageIndex);
// Milliseconds since the epoch, rounded towards minus infinity.
qint64 epochMillis(const QDateTime &time);

// The outcome of a synchronisation request or of one poll of its job.
struct ReceivedInvoiceSyncResult
{
    QString syncLogId;
    QString status;  // upper-cased
    QString message;
    qint64 insertedCount = 0;
    qint64 updatedCount = 0;
};

ReceivedInvoiceSyncResult parseReceivedInvoiceSyncResult(const Json &data);

struct ReceivedInvoiceSyncRequest
{
    QString taxpayerNum;
    QString syncMode;  // "DAY" or "MONTH"
    QDate date;
};

struct ReceivedInvoiceSyncLog
{
    QString syncMode;  // upper-cased
    QString fromDate;
    QString toDate;
    qint64 fetchedCount = 0;
    qint64 insertedCount = 0;
    qint64 updatedCount = 0;
    qint64 failedDays = 0;
    QString status;  // upper-cased
    QString summaryMessage = QStringLiteral("-");
    QString endTime;
};

struct ReceivedInvoiceSyncLogPage
{
    qint64 total = 0;
    QList<ReceivedInvoiceSyncLog> rows;
};

ReceivedInvoiceSyncLog parseReceivedInvoiceSyncLog(const Json &map);

// The number of pages of a list of total rows, ten to a page: at least 1.
int receivedPageCount(qint64 total);

}  // namespace kestrin::finance
