// The check every typed money figure of the finance forms passes: money keeps whole cents, so a
// figure with a part of a cent is refused with one message, never rounded away behind the user.
#pragma once

#include "app/ui/format/money.h"

namespace kestrin::finance {

inline constexpr const char *kPartOfACentText = "金额最多保留两位小数";

// A value with a part of a cent ("100.005", "0.001"); trailing zeros ("12.500") are whole cents.
bool hasPartOfACent(const kestrin::ui::Quantity &value);

}  // namespace kestrin::finance
