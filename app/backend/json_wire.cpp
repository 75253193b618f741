#include "app/backend/json_wire.h"

#include <cstdint>

namespace kestrin::backend {

namespace {

// The subtype that marks a binary value as the digits of a number.
constexpr std::uint64_t kDecimalSubtype = 0x6b64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// RFC 8259's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool isJsonNumber(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-')
        ++i;
    if (i >= n || !isDigit(text[i]))
        return false;
    if (text[i] == '0')
        ++i;
    else
        while (i < n && isDigit(text[i]))
            ++i;
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    return i == n;
}

bool isWireDecimal(const Json &value)
{
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kDecimalSubtype;
}

void write(const Json &value, std::string &out)
{
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto &[key, element] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            out += Json(key).dump();
            out += ':';
            write(element, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out += ',';
            first = false;
            write(element, out);
        }
        out += ']';
    } else if (isWireDecimal(value)) {
        const auto &digits = value.get_binary();
        out.append(digits.begin(), digits.end());
    } else {
        out += value.dump();
    }
}

}  // namespace

Json wireDecimal(std::string_view number)
{
    if (!isJsonNumber(number))
        return nullptr;
    return Json::binary(Json::binary_t::container_type(number.begin(), number.end()), kDecimalSubtype);
}

Json exactNumberJson(const ui::Quantity &value)
{
    try {
        return value.toJsonNumber();
    } catch (const ui::MoneyOverflow &) {
        return wireDecimal(value.toStdString());
    }
}

Json decimalJson(const ui::Quantity &value)
{
    if (value.isWhole())
        if (const std::optional<qint64> whole = parseDecimalInteger(value.shortestText()))
            return *whole;
    return exactNumberJson(value);
}

std::string writeWireJson(const Json &value)
{
    std::string out;
    write(value, out);
    return out;
}

}  // namespace kestrin::backend
