#pragma once
// Readers of method-call arguments. Arguments count as a map only when they are a codec map; a
// missing key or a value of another type gives the default, never an error: each handler decides
// what a missing value means.

#include "channel/encodable_value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::host {

bool getBoolArgument(const channel::EncodableValue &arguments, const std::string &key, bool defaultValue);
// A 64-bit value is cut to its low 32 bits.
int32_t getIntArgument(const channel::EncodableValue &arguments, const std::string &key, int32_t defaultValue);
std::string getStringArgument(const channel::EncodableValue &arguments, const std::string &key);
// Points into the arguments (callers copy what they keep); nullptr when the value is not a byte list.
const std::vector<uint8_t> *getBytesArgument(const channel::EncodableValue &arguments, const std::string &key);

} // namespace kestrin::host
