// The JSON text of a request body. nlohmann's numbers are 64-bit integers and doubles; a decimal
// figure beyond both (a server amount of 12345678901234567.89 sent back) is put in the tree with
// wireDecimal and written with its own digits by writeWireJson, never as the nearest double.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <string>
#include <string_view>

namespace kestrin::backend {

// A JSON number written as the given digits. The text must be a JSON number ("-12.50", "7"); any
// other text gives null.
Json wireDecimal(std::string_view number);
// The figure as a JSON number with its own digits: a double when one carries them, else the digits
// themselves (wireDecimal), never the nearest double.
Json exactNumberJson(const ui::Quantity &value);
// A whole figure within 64 bits as a JSON integer (3), any other as exactNumberJson writes it.
Json decimalJson(const ui::Quantity &value);
// The compact text of value, as dump() writes it, with wireDecimal numbers written as their digits.
std::string writeWireJson(const Json &value);

}  // namespace kestrin::backend
