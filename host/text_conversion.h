#pragma once
// Strict conversions between UTF-8 and UTF-16 for everything the host passes across the channels.
// Invalid input never yields a partial result: the result is then empty.

#include <string>
#include <string_view>

namespace kestrin::host {

// A zero-terminated UTF-16 text to UTF-8; empty for a null pointer or text that is not valid UTF-16.
std::string utf8FromUtf16(const char16_t *text);
// Empty for empty input and for input that is not valid UTF-8 (overlong forms, surrogates,
// code points above U+10FFFF and cut-off sequences included).
std::u16string utf8ToWide(std::string_view utf8);
// Empty for empty input and for input with an unpaired surrogate.
std::string wideToUtf8(std::u16string_view wide);

bool isValidUtf8(std::string_view utf8);

} // namespace kestrin::host
