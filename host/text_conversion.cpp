#include "host/text_conversion.h"

#include <optional>

namespace kestrin::host {

namespace {

// Decodes the next code point, advancing pos; nullopt for an invalid sequence.
std::optional<char32_t> nextUtf8(std::string_view s, size_t &pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        cp = lead & 0x1f;
        minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        cp = lead & 0x0f;
        minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() - pos < static_cast<size_t>(length))
        return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xc0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (c & 0x3f);
    }
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return std::nullopt;
    pos += length;
    return cp;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

} // namespace

bool isValidUtf8(std::string_view utf8)
{
    size_t pos = 0;
    while (pos < utf8.size()) {
        if (!nextUtf8(utf8, pos))
            return false;
    }
    return true;
}

std::u16string utf8ToWide(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = nextUtf8(utf8, pos);
        if (!cp)
            return {};
        if (*cp < 0x10000) {
            out.push_back(static_cast<char16_t>(*cp));
        } else {
            const char32_t v = *cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (v & 0x3ff)));
        }
    }
    return out;
}

std::string wideToUtf8(std::u16string_view wide)
{
    std::string out;
    out.reserve(wide.size() * 3);
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i + 1 >= wide.size() || wide[i + 1] < 0xdc00 || wide[i + 1] > 0xdfff)
                return {};
            const char32_t cp = 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(wide[i + 1]) - 0xdc00);
            appendUtf8(out, cp);
            ++i;
        } else if (unit >= 0xdc00 && unit <= 0xdfff) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string utf8FromUtf16(const char16_t *text)
{
    if (!text)
        return {};
    return wideToUtf8(std::u16string_view(text));
}

} // namespace kestrin::host
