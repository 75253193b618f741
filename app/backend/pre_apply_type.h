#pragma once
// The type of an item application (a pre-approval request), read from the backend record. Shared
// by the item-application screens and the approval detail that shows such a record.

#include "app/backend/json_readers.h"

#include <QString>

namespace kestrin::backend {

// One of "TRAVEL", "PURCHASE", "LEAVE", "OVERTIME", "CAR_USE", "SEAL_USE", from the first non-blank
// of applyType, applyTypeName and applyTypeCode: the numeric codes 1 to 6 in that order, the
// Chinese names contained in the text, or the code itself. Anything else is "LEAVE".
QString normalizePreApplyType(const Json &record);

} // namespace kestrin::backend
