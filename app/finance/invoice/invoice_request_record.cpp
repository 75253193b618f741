#include "app/finance/invoice/invoice_request_record.h"

#include "app/finance/invoice/http_invoice_repository.h"
#include "app/backend/path_segment.h"

namespace kestrin::finance {

namespace {

QString jsonTextOf(const Json &map, const char *key)
{
    const Json &value = backend::jsonAt(map, key);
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
    const backend::ApiClientPtr client = m_client;
    const QString serial = serialNo.trimmed();
    if (serial.isEmpty())
        co_return std::nullopt;
    const Json reply =
        co_await backend::getJson(*client, QStringLiteral("/invoice/requests/") + backend::pathSegment(serial), {});
    const Json &data = backend::jsonAt(reply, "data");
    if (!data.is_object() || data.empty())
        co_return std::nullopt;
    co_return parseInvoiceRequestRecord(data);
}

}  // namespace kestrin::finance
