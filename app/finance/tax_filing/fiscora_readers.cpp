/*
 * Reads tax-service replies leniently: a missing or wrongly typed value becomes an empty map, an
 * empty list, the fallback, false or zero rather than an error.
 */
#include "app/finance/tax_filing/fiscora_readers.h"

namespace kestrin::finance::tax_filing {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;

Json readDataMap(const Json &reply)
{
    return asStringKeyedMap(jsonAt(reply, "data"));
}

QList<Json> readDataMapList(const Json &reply)
{
    return asJsonMapList(jsonAt(reply, "data"));
}

QList<Json> asJsonMapList(const Json &value)
{
    QList<Json> maps;
    if (!value.is_array())
        return maps;
    maps.reserve(qsizetype(value.size()));
    for (const Json &element : value)
        maps.append(asStringKeyedMap(element));
    return maps;
}

QString readText(const Json &map, std::string_view key, const QString &fallback)
{
    return kestrin::backend::textOrFallback(jsonAt(map, key), fallback);
}

bool readFlag(const Json &map, std::string_view key)
{
    const Json &value = jsonAt(map, key);
    // The type test must come first, because get<bool>() throws on any other type; the text "true"
    // and the number 1 therefore read as false.
    return value.is_boolean() && value.get<bool>();
}

Quantity readAmount(const Json &map, std::string_view key)
{
    return Quantity::fromJsonOrZero(jsonAt(map, key));
}

}  // namespace kestrin::finance::tax_filing
