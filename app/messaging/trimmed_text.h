#pragma once
// The text of any backend value with the white space at both ends removed; "" for none.

#include "app/backend/json_readers.h"

namespace kestrin::messaging {

inline QString trimmedText(const backend::Json &value)
{
    return backend::jsonTextForm(value).value_or(QString()).trimmed();
}

}  // namespace kestrin::messaging
