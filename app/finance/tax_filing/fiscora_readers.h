// How every tax-service reply is read: the "data" member as a map or a list of maps, texts trimmed
// with a default, flags true only for the JSON boolean true, and amounts as exact decimals.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance::tax_filing {

using kestrin::backend::Json;
using kestrin::ui::Quantity;

// The reply's "data" as a map; anything else gives an empty map.
Json readDataMap(const Json &reply);
// The reply's "data" as a list of maps (asJsonMapList).
QList<Json> readDataMapList(const Json &reply);
// A list gives one map per element (an element that is no map becomes an empty map); anything else
// gives an empty list.
QList<Json> asJsonMapList(const Json &value);

// The trimmed text under key; the fallback when it is missing, null or blank.
QString readText(const Json &map, std::string_view key, const QString &fallback = QString());
// True only for the JSON boolean true.
bool readFlag(const Json &map, std::string_view key);
// The number (or decimal text) under key, digit for digit; 0 when absent or unreadable.
Quantity readAmount(const Json &map, std::string_view key);

}  // namespace kestrin::finance::tax_filing
