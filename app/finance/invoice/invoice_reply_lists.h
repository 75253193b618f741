// The records of a reply member that should be a list: each element read as a map (anything that
// is no map as an empty one); a member that is no list gives no records.
#pragma once

#include "app/backend/json_readers.h"

#include <QList>

namespace kestrin::finance {

template <typename Record, typename Reader>
QList<Record> dataListOf(const backend::Json &list, Reader read)
{
    QList<Record> records;
    if (!list.is_array())
        return records;
    for (const backend::Json &element : list)
        records.append(read(backend::asStringKeyedMap(element)));
    return records;
}

template <typename Record, typename Reader>
QList<Record> dataListOf(const backend::Json &reply, const char *key, Reader read)
{
    return dataListOf<Record>(backend::jsonAt(reply, key), read);
}

}  // namespace kestrin::finance
