/*
 * Turns the backend's JSON replies into the received-invoice records and the page's filter into
 * request parameters. Each reader looks its fields up by key and puts a fallback in place of a
 * missing text, so an incomplete reply still gives a record that can be shown. Statuses that other
 * code compares exactly are upper-cased here. The list and its summary share one query builder,
 * which keeps both on the same selection. The functions hold no state.
 */
#include "app/finance/received_invoice/received_invoice_records.h"

#include <QtMath>

namespace kestrin::finance {

using backend::asStringKeyedMap;
using backend::jsonAt;
using backend::readJsonBool;
using backend::readJsonCode;
using backend::readJsonInt;
using backend::textOrFallback;

namespace {

QString receivedTextAt(const Json &map, const char *key, const QString &fallback = QString())
{
    return textOrFallback(jsonAt(map, key), fallback);
}

Quantity receivedAmountAt(const Json &map, const char *key) { return Quantity::fromJsonOrZero(jsonAt(map, key)); }

// The items may come as an array in itemList or as JSON text in itemListJson. The text is read
// only when the array is missing, empty or of another type.
QList<ReceivedInvoiceItem> receivedItemsOf(const Json &map)
{
    Json list = jsonAt(map, "itemList");
    if (!list.is_array() || list.empty()) {
        const QString text = receivedTextAt(map, "itemListJson");
        list = Json::array();
        if (!text.isEmpty()) {
            const std::optional<Json> decoded = backend::decodeJsonText(text.toStdString());
            // Text that does not parse, or parses to something other than an array, leaves the
            // list empty; the invoice itself is still read.
            if (decoded && decoded->is_array())
                list = *decoded;
        }
    }
    QList<ReceivedInvoiceItem> items;
    for (const Json &element : list)
        items.append(parseReceivedInvoiceItem(asStringKeyedMap(element)));
    return items;
}

// A blank value becomes nullopt, so a filter left at "all" adds a key without a value; other texts
// are sent trimmed.
std::optional<QString> receivedFilled(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

}  // namespace

// Expects a map already passed through asStringKeyedMap, as receivedItemsOf does. Quantities,
// prices and rates stay text, exactly as they are to be shown; nothing calculates with them here.
ReceivedInvoiceItem parseReceivedInvoiceItem(const Json &map)
{
    ReceivedInvoiceItem item;
    item.itemNo = receivedTextAt(map, "itemNo");
    item.goodsName = receivedTextAt(map, "goodsName", QStringLiteral("-"));
    item.taxClassificationCode = receivedTextAt(map, "taxClassificationCode");
    item.quantity = receivedTextAt(map, "quantity");
    item.unitPrice = receivedTextAt(map, "unitPrice");
    item.itemAmount = receivedTextAt(map, "itemAmount");
    item.taxRate = receivedTextAt(map, "taxRate");
    item.taxRateAmount = receivedTextAt(map, "taxRateAmount");
    return item;
}

ReceivedInvoice parseReceivedInvoice(const Json &element)
{
    const Json map = asStringKeyedMap(element);
    const QString dash = QStringLiteral("-");
    ReceivedInvoice invoice;
    // Names and taxpayer numbers fall back to a dash for display. The id and the three invoice
    // numbers stay empty when missing, because receivedInvoiceNumberText and the download check
    // have to tell a missing number from a real one.
    invoice.id = receivedTextAt(map, "id");
    invoice.buyerName = receivedTextAt(map, "buyerName", dash);
    invoice.buyerTaxpayerNum = receivedTextAt(map, "buyerTaxpayerNum", dash);
    invoice.sellerName = receivedTextAt(map, "sellerName", dash);
    invoice.sellerTaxpayerNum = receivedTextAt(map, "sellerTaxpayerNum", dash);
    const Json &kind = jsonAt(map, "invoiceKind");
    invoice.invoiceKind = readJsonCode(kind, textOrFallback(kind));
    invoice.providerInvoiceTypeCode = receivedTextAt(map, "providerInvoiceTypeCode");
    invoice.invoiceDate = receivedTextAt(map, "invoiceDate");
    invoice.invoiceCode = receivedTextAt(map, "invoiceCode");
    invoice.invoiceNo = receivedTextAt(map, "invoiceNo");
    invoice.electronicInvoiceNo = receivedTextAt(map, "electronicInvoiceNo");
    invoice.noTaxAmount = receivedAmountAt(map, "noTaxAmount");
    invoice.taxAmount = receivedAmountAt(map, "taxAmount");
    invoice.amountWithTax = receivedAmountAt(map, "amountWithTax");
    // Both flags are kept as received; voidStatusLook and redStatusLook trim and upper-case them
    // when they look them up.
    invoice.invalidFlag = receivedTextAt(map, "invalidFlag");
    invoice.redFlag = receivedTextAt(map, "redFlag");
    invoice.drawerName = receivedTextAt(map, "drawerName");
    invoice.remark = receivedTextAt(map, "remark");
    // Upper-cased because isSelectableForDeduction and the status table compare exactly. A missing
    // status becomes UNKNOWN, which cannot be ticked for deduction.
    invoice.deductionStatus = receivedTextAt(map, "deductionStatus", QStringLiteral("UNKNOWN")).toUpper();
    invoice.deductible = readJsonBool(jsonAt(map, "deductible"));
    invoice.validTaxAmount = receivedAmountAt(map, "validTaxAmount");
    invoice.deductionTaxPeriod = receivedTextAt(map, "deductionTaxPeriod");
    invoice.selectionTime = receivedTextAt(map, "selectionTime");
    invoice.items = receivedItemsOf(map);
    return invoice;
}

ReceivedInvoiceSummary parseReceivedInvoiceSummary(const Json &data)
{
    const Json map = asStringKeyedMap(data);
    // The values are matched to the fields by position. The three amounts share one type, so
    // swapping two of them would still compile.
    return ReceivedInvoiceSummary{readJsonInt(jsonAt(map, "invoiceCount")), receivedAmountAt(map, "noTaxAmount"),
                                  receivedAmountAt(map, "taxAmount"), receivedAmountAt(map, "amountWithTax")};
}

qint64 epochMillis(const QDateTime &time)
{
    // QDateTime counts whole milliseconds already; floor division keeps pre-epoch times exact.
    return time.toMSecsSinceEpoch();
}

backend::QueryMap buildReceivedInvoiceQuery(const ReceivedInvoiceFilter &filter, std::optional<int> pageIndex)
{
    backend::QueryMap query;
    // The test is whether a page was given, not whether it is non-zero: page 0 sends pageNumber=0
    // and pageSize=10, while the summary sends neither.
    if (pageIndex) {
        query.push_back({QStringLiteral("pageNumber"), QString::number(*pageIndex)});
        query.push_back({QStringLiteral("pageSize"), QString::number(kReceivedInvoicePageSize)});
    }
    query.push_back({QStringLiteral("taxpayerNum"), receivedFilled(filter.taxpayerNum)});
    query.push_back({QStringLiteral("invoiceCategory"), receivedFilled(filter.invoiceCategory)});
    query.push_back({QStringLiteral("providerInvoiceTypeCode"), receivedFilled(filter.providerInvoiceTypeCode)});
    query.push_back({QStringLiteral("deductionStatus"), receivedFilled(filter.deductionStatus)});
    // A date that is not valid leaves its parameter out, which opens the range on that side.
    if (filter.startDate.isValid())
        query.push_back({QStringLiteral("invoiceDateStart"), QString::number(epochMillis(filter.startDate))});
    if (filter.endDate.isValid())
        query.push_back({QStringLiteral("invoiceDateEnd"), QString::number(epochMillis(filter.endDate))});
    return query;
}

ReceivedInvoiceSyncResult parseReceivedInvoiceSyncResult(const Json &data)
{
    const Json map = asStringKeyedMap(data);
    // The status is upper-cased for the exact comparisons with SUCCESS, PROCESSING and FAILED. A
    // missing syncLogId stays empty, which tells the page that there is no job to poll.
    return ReceivedInvoiceSyncResult{receivedTextAt(map, "syncLogId"), receivedTextAt(map, "status").toUpper(), receivedTextAt(map, "message"),
                                     readJsonInt(jsonAt(map, "insertedCount")), readJsonInt(jsonAt(map, "updatedCount"))};
}

// Reads the map as it is given, without asStringKeyedMap, so the caller has to prepare it.
ReceivedInvoiceSyncLog parseReceivedInvoiceSyncLog(const Json &map)
{
    ReceivedInvoiceSyncLog log;
    log.syncMode = receivedTextAt(map, "syncMode").toUpper();
    log.fromDate = receivedTextAt(map, "fromDate");
    log.toDate = receivedTextAt(map, "toDate");
    log.fetchedCount = readJsonInt(jsonAt(map, "fetchedCount"));
    log.insertedCount = readJsonInt(jsonAt(map, "insertedCount"));
    log.updatedCount = readJsonInt(jsonAt(map, "updatedCount"));
    log.failedDays = readJsonInt(jsonAt(map, "failedDays"));
    log.status = receivedTextAt(map, "status").toUpper();
    log.summaryMessage = receivedTextAt(map, "summaryMessage", QStringLiteral("-"));
    log.endTime = receivedTextAt(map, "endTime");
    return log;
}

int receivedPageCount(qint64 total)
{
    return backend::pageCountFor(total, kReceivedInvoicePageSize);
}

}  // namespace kestrin::finance
