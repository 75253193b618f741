#pragma once
// Values carried by the standard method codec between the host and the application library.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kestrin::channel {

class EncodableValue;

// Map key order: by type, then by value. A named comparator rather than operator<, because C++20's
// rewritten comparisons make `<` on a recursive std::variant ill-formed.
struct EncodableValueLess {
    bool operator()(const EncodableValue &a, const EncodableValue &b) const;
};

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue, EncodableValueLess>;

using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                                      std::vector<double>, EncodableList, EncodableMap, std::vector<float>>;

class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    using EncodableVariant::operator=;

    EncodableValue() = default;
    EncodableValue(const char *text) : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T> bool is() const { return std::holds_alternative<T>(*this); }
    template <typename T> const T *getIf() const { return std::get_if<T>(this); }

    // Integers of either width; nullopt-like false when the value is not an integer.
    bool toInt64(int64_t &out) const;

    const EncodableVariant &variant() const { return *this; }
};

// Looks a string key up in a map value; nullptr when the value is not a map or the key is missing.
const EncodableValue *findKey(const EncodableValue &map, const std::string &key);

} // namespace kestrin::channel
