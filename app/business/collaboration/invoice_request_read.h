// The invoice service's copy of an issued blue invoice request, read by its serial: what tells
// whether an issue whose answer was lost was made.
#pragma once

#include "app/backend/api_client.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::business {

// The "data" map of GET /invoice/requests/<serial>; none when the service holds no request of that
// serial, or the serial is blank (nothing read). Fails as the read does.
QCoro::Task<std::optional<backend::Json>> readInvoiceRequest(backend::ApiClientPtr client, QString serialNo);

}  // namespace kestrin::business
