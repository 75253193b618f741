// The JSON text of a request body. nlohmann's numbers are 64-bit integers and doubles; a decimal
// figure beyond both (a server amount of 12345678901234567.89 sent back) is put in the tree with
// wireDecimal and written with its own digits by writeWireJson, never as the nearest double.
#pragma once

#include "app/backend/json_readers.h"

#include <string>
#include <string_view>

namespace kestrin::backend {

// A JSON number written as the given digits. The text must be a JSON number ("-12.50", "7"); any
// other text gives null.
Json wireDecimal(std::string_view number);
// The compact text of value, as dump() writes it, with wireDecimal numbers written as their digits.
std::string writeWireJson(const Json &value);

}  // namespace kestrin::backend
