// Where a reply holds a number that no reader of the client can take as the server wrote it.
#pragma once

#include "app/backend/json_readers.h"

namespace kestrin::backend {

// decodeJsonText, and where the first number sits that neither the exact types hold (more digits or
// decimals than they keep) nor a double's spelling explains (more than 17 significant digits):
// "data.rows[2].amount". Such a number is kept as its text, which no exact reader takes.
struct DecodedJson
{
    std::optional<Json> value;
    std::optional<QString> unreadableNumberAt;
};
DecodedJson decodeJsonWithUnreadableNumbers(std::string_view text, DeepJson deep = DeepJson::refuseWhole);

}  // namespace kestrin::backend
