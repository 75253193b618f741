#include "host/argument_readers.h"

namespace kestrin::host {

using channel::EncodableValue;
using channel::findKey;

bool getBoolArgument(const EncodableValue &arguments, const std::string &key, bool defaultValue)
{
    const EncodableValue *value = findKey(arguments, key);
    const bool *b = value ? value->getIf<bool>() : nullptr;
    return b ? *b : defaultValue;
}

int32_t getIntArgument(const EncodableValue &arguments, const std::string &key, int32_t defaultValue)
{
    const EncodableValue *value = findKey(arguments, key);
    int64_t n = 0;
    if (!value || !value->toInt64(n))
        return defaultValue;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n) & 0xffffffffu));
}

std::string getStringArgument(const EncodableValue &arguments, const std::string &key)
{
    const EncodableValue *value = findKey(arguments, key);
    const std::string *s = value ? value->getIf<std::string>() : nullptr;
    return s ? *s : std::string();
}

const std::vector<uint8_t> *getBytesArgument(const EncodableValue &arguments, const std::string &key)
{
    const EncodableValue *value = findKey(arguments, key);
    return value ? value->getIf<std::vector<uint8_t>>() : nullptr;
}

} // namespace kestrin::host
