/*
 * Reads one issued request back and turns its reply map into an InvoiceRequestRecord.
 * fetchInvoiceRequest leaves the request to business::readInvoiceRequest, passes a missing result
 * on as none, and otherwise hands the map to parseInvoiceRequestRecord. The two JSON members go
 * through jsonTextOf there, because they may arrive as text or as real JSON.
 */
#include "app/finance/invoice/invoice_request_record.h"

#include "app/business/collaboration/invoice_request_read.h"
#include "app/finance/invoice/http_invoice_repository.h"

namespace kestrin::finance {

namespace {

QString jsonTextOf(const Json &map, const char *key)
{
    const Json &value = backend::jsonAt(map, key);
    // Serialised whole, so a list [1, 2] becomes the text [1,2]; plain values take the trimming
    // reader below.
    if (value.is_array() || value.is_object())
        return QString::fromStdString(value.dump());
    return invoiceRecordText(map, key);
}

}  // namespace

InvoiceRequestRecord parseInvoiceRequestRecord(const Json &map)
{
    InvoiceRequestRecord record;
    record.amount = Quantity::fromJsonOrZero(backend::jsonAt(map, "amount"));
    record.buyerName = invoiceRecordText(map, "buyerName");
    record.buyerTaxpayerNum = invoiceRecordText(map, "buyerTaxpayerNum");
    record.taxpayerNum = invoiceRecordText(map, "taxpayerNum");
    record.takerEmail = invoiceRecordText(map, "takerEmail");
    record.itemListJson = jsonTextOf(map, "itemListJson");
    record.requestSnapshotJson = jsonTextOf(map, "requestSnapshotJson");
    return record;
}

QCoro::Task<std::optional<InvoiceRequestRecord>> HttpInvoiceRepository::fetchInvoiceRequest(QString serialNo)
{
    const std::optional<Json> data = co_await business::readInvoiceRequest(m_client, std::move(serialNo));
    if (!data)
        co_return std::nullopt;
    co_return parseInvoiceRequestRecord(*data);
}

}  // namespace kestrin::finance
