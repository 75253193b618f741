/*
 * Looks up one invoice request by its serial and answers none in three cases: a blank serial, for
 * which no request is sent, data that is not a map, and an empty map.
 */
#include "app/business/collaboration/invoice_request_read.h"

#include "app/backend/json_readers.h"
#include "app/backend/path_segment.h"

namespace kestrin::business {

QCoro::Task<std::optional<backend::Json>> readInvoiceRequest(backend::ApiClientPtr client, QString serialNo)
{
    const QString serial = serialNo.trimmed();
    if (serial.isEmpty())
        co_return std::nullopt;
    const backend::Json reply =
        co_await backend::getJson(*client, QStringLiteral("/invoice/requests/") + backend::pathSegment(serial), {});
    const backend::Json &data = backend::jsonAt(reply, "data");
    if (!data.is_object() || data.empty())
        co_return std::nullopt;
    co_return data;
}

}  // namespace kestrin::business
