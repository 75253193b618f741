#include "app/ui/format/money.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kestrin::ui {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr int kMaxExponentDigits = 6;

// A decimal text split into its digits (leading zeros removed) and a power of ten:
// value = sign * digits * 10^exponent.
struct DecimalText {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<DecimalText> splitDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    DecimalText d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        d.negative = text[i++] == '-';
    bool anyDigit = false;
    while (i < text.size() && isDigit(text[i])) {
        d.digits += text[i++];
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            d.digits += text[i++];
            --d.exponent;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        long e = 0;
        int count = 0;
        while (i < text.size() && isDigit(text[i])) {
            if (++count > kMaxExponentDigits)
                return std::nullopt;
            e = e * 10 + (text[i++] - '0');
        }
        if (count == 0)
            return std::nullopt;
        d.exponent += negativeExponent ? -e : e;
    }
    if (i != text.size())
        return std::nullopt;
    const auto firstNonZero = d.digits.find_first_not_of('0');
    d.digits = firstNonZero == std::string::npos ? std::string() : d.digits.substr(firstNonZero);
    return d;
}

std::optional<u128> digitsValue(std::string_view digits)
{
    if (digits.size() > 38)
        return std::nullopt;
    u128 value = 0;
    for (char c : digits)
        value = value * 10 + u128(c - '0');
    return value;
}

// Rounds digits * 10^exponent to an integer (exponent may be negative).
std::optional<u128> roundToInteger(const std::string &digits, long exponent, Rounding rounding)
{
    if (digits.empty())
        return u128(0);
    if (exponent >= 0) {
        if (long(digits.size()) + exponent > 38)
            return std::nullopt;
        return digitsValue(digits + std::string(std::size_t(exponent), '0'));
    }
    const std::size_t drop = std::size_t(-exponent);
    const std::string kept = drop >= digits.size() ? std::string() : digits.substr(0, digits.size() - drop);
    const std::string dropped =
        drop > digits.size() ? std::string(drop - digits.size(), '0') + digits : digits.substr(digits.size() - drop);
    auto value = digitsValue(kept);
    if (!value)
        return std::nullopt;
    const char first = dropped.empty() ? '0' : dropped.front();
    const bool restZero = dropped.size() <= 1 || dropped.find_first_not_of('0', 1) == std::string::npos;
    bool up = false;
    switch (rounding) {
    case Rounding::halfUp:
        up = first >= '5';
        break;
    case Rounding::halfEven:
        up = first > '5' || (first == '5' && (!restZero || (*value % 2) == 1));
        break;
    case Rounding::towardZero:
        break;
    }
    return *value + (up ? 1 : 0);
}

std::optional<std::int64_t> signedCents(bool negative, u128 magnitude)
{
    if (negative) {
        if (magnitude > u128(kMax) + 1)
            return std::nullopt;
        return magnitude == u128(kMax) + 1 ? kMin : -std::int64_t(magnitude);
    }
    if (magnitude > u128(kMax))
        return std::nullopt;
    return std::int64_t(magnitude);
}

i128 powerOfTen(int exponent)
{
    i128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

u128 magnitudeOf(i128 value) { return value < 0 ? u128(-(value + 1)) + 1 : u128(value); }

// Rounds numerator / divisor (divisor not zero) to an integer.
i128 divideRoundedBy(i128 numerator, i128 divisor, Rounding rounding)
{
    const bool negative = (numerator < 0) != (divisor < 0);
    const u128 top = magnitudeOf(numerator);
    const u128 bottom = magnitudeOf(divisor);
    u128 quotient = top / bottom;
    const u128 remainder = top % bottom;
    // remainder < bottom, so comparing remainder with bottom - remainder avoids doubling it.
    const u128 rest = bottom - remainder;
    bool up = false;
    switch (rounding) {
    case Rounding::halfUp:
        up = remainder != 0 && remainder >= rest;
        break;
    case Rounding::halfEven:
        up = remainder != 0 && (remainder > rest || (remainder == rest && quotient % 2 == 1));
        break;
    case Rounding::towardZero:
        break;
    }
    quotient += up ? 1 : 0;
    return negative ? -i128(quotient) : i128(quotient);
}

// Rounds numerator / 10^scale to an integer.
i128 divideRounded(i128 numerator, int scale, Rounding rounding)
{
    if (scale == 0)
        return numerator;
    return divideRoundedBy(numerator, powerOfTen(scale), rounding);
}

void checkScale(int scale)
{
    if (scale < 0 || scale > 18)
        throw std::invalid_argument("quantity scale out of range");
}

// Drops trailing zeros of the fraction.
Quantity normalized(i128 units, int scale)
{
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (units > i128(kMax) || units < i128(kMin))
        throw MoneyOverflow();
    return Quantity{std::int64_t(units), scale};
}

std::int64_t checked(i128 value)
{
    if (value > i128(kMax) || value < i128(kMin))
        throw MoneyOverflow();
    return std::int64_t(value);
}

// A double holds 15 significant decimal digits for sure; what a 16th or 17th digit adds is the
// binary rounding of a sum or product made in floating point (0.1 + 0.2 = 0.30000000000000004).
constexpr int kFloatDigits = 15;

// The decimal text of a JSON number: integers as they are, floats rounded to 15 significant digits
// (the shortest text of any double read from a decimal of up to 15 digits, so 0.3 stays 0.3).
std::optional<std::string> numberText(const nlohmann::ordered_json &value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, kFloatDigits);
        return std::string(buffer, written.ptr);
    }
    if (value.is_number())
        return value.dump();
    if (value.is_string())
        return value.get<std::string>();
    return std::nullopt;
}

}  // namespace

std::optional<Quantity> Quantity::parse(std::string_view text)
{
    auto d = splitDecimal(text);
    if (!d)
        return std::nullopt;
    // Trailing zeros of the fraction carry no value.
    while (d->exponent < 0 && !d->digits.empty() && d->digits.back() == '0') {
        d->digits.pop_back();
        ++d->exponent;
    }
    if (d->digits.empty())
        return Quantity{0, 0};
    if (d->exponent < -18)
        return std::nullopt;
    const auto magnitude = roundToInteger(d->digits, d->exponent > 0 ? d->exponent : 0, Rounding::towardZero);
    if (!magnitude)
        return std::nullopt;
    const auto units = signedCents(d->negative, *magnitude);
    if (!units)
        return std::nullopt;
    return Quantity{*units, d->exponent < 0 ? int(-d->exponent) : 0};
}

std::optional<Quantity> Quantity::fromJson(const nlohmann::ordered_json &value)
{
    const auto text = numberText(value);
    return text ? parse(*text) : std::nullopt;
}

QuantityReading Quantity::read(std::string_view text)
{
    // Beyond 18 decimals the digits are cut (not a reason to read the whole value as 0).
    auto d = splitDecimal(text);
    if (!d)
        return {};
    while (d->exponent < -18 && !d->digits.empty()) {
        d->digits.pop_back();
        ++d->exponent;
    }
    if (d->digits.empty())
        return {};
    std::string rebuilt = d->negative ? "-" : "";
    rebuilt += d->digits;
    rebuilt += 'e';
    rebuilt += std::to_string(d->exponent);
    const auto value = parse(rebuilt);
    return value ? QuantityReading{*value, false} : QuantityReading{Quantity{}, true};
}

Quantity Quantity::parseOrZero(std::string_view text) { return read(text).value; }

Quantity Quantity::fromJsonOrZero(const nlohmann::ordered_json &value)
{
    const auto text = numberText(value);
    return text ? parseOrZero(*text) : Quantity{};
}

std::strong_ordering Quantity::compareTo(const Quantity &b) const
{
    const Quantity &a = *this;
    checkScale(a.scale);
    checkScale(b.scale);
    const int common = std::max(a.scale, b.scale);
    // Both fit in 128 bits: |units| < 2^63 and 10^18 < 2^60.
    const i128 left = i128(a.units) * powerOfTen(common - a.scale);
    const i128 right = i128(b.units) * powerOfTen(common - b.scale);
    return left <=> right;
}

Quantity Quantity::operator-() const
{
    checkScale(scale);
    return Quantity{checked(-i128(units)), scale};
}

Quantity Quantity::operator*(const Quantity &other) const
{
    checkScale(scale);
    checkScale(other.scale);
    const bool negative = (units < 0) != (other.units < 0);
    // The magnitudes' product stays below 2^126, within the unsigned 128-bit range.
    u128 product = magnitudeOf(units) * magnitudeOf(other.units);
    int productScale = scale + other.scale;
    // Drop decimals, rounded once half-up: those beyond 18, then as many as the digits need to fit in
    // 64 bits.
    int drop = std::max(0, productScale - 18);
    while (drop < productScale && product / u128(powerOfTen(drop)) > u128(kMax))
        ++drop;
    if (drop > 0) {
        const u128 divisor = u128(powerOfTen(drop));
        const u128 remainder = product % divisor;
        product = product / divisor + (remainder * 2 >= divisor ? 1 : 0);
        productScale -= drop;
        if (product > u128(kMax) && productScale > 0) {  // the rounding carried into a new digit
            product = (product + 5) / 10;
            --productScale;
        }
    }
    if (product > u128(kMax))
        throw MoneyOverflow();
    return normalized(negative ? -i128(product) : i128(product), productScale);
}

QString Quantity::shortestText() const
{
    checkScale(scale);
    return normalized(units, scale).toString();
}

QString Quantity::fixedText(int decimals) const
{
    // Padded as text, not scaled, so a value near the range still writes.
    const Quantity value = rounded(decimals, Rounding::halfUp);
    QString text = value.toString();
    if (value.scale < decimals) {
        if (value.scale == 0)
            text += QLatin1Char('.');
        text += QString(decimals - value.scale, QLatin1Char('0'));
    }
    return text;
}

nlohmann::ordered_json Quantity::toJsonNumber() const
{
    // from_chars reads the point whatever the C locale says (strtod would stop at it under de_DE).
    const std::string text = shortestText().toStdString();
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return nlohmann::ordered_json(number);
}

bool Quantity::isWhole() const
{
    checkScale(scale);
    return i128(units) % powerOfTen(scale) == 0;
}

Quantity Quantity::operator+(const Quantity &other) const
{
    checkScale(scale);
    checkScale(other.scale);
    const int common = std::max(scale, other.scale);
    return normalized(i128(units) * powerOfTen(common - scale) + i128(other.units) * powerOfTen(common - other.scale),
                      common);
}

Quantity Quantity::rounded(int decimals, Rounding rounding) const
{
    checkScale(scale);
    if (decimals < 0)
        throw std::invalid_argument("negative decimals");
    if (decimals >= scale)
        return *this;
    return Quantity{std::int64_t(divideRounded(units, scale - decimals, rounding)), decimals};
}

Quantity Quantity::dividedBy(const Quantity &divisor, int decimals, Rounding rounding) const
{
    checkScale(scale);
    checkScale(divisor.scale);
    checkScale(decimals);
    if (divisor.units == 0)
        throw std::domain_error("quantity divided by zero");
    // value = units / 10^scale / (divisor.units / 10^divisor.scale); scaled by 10^decimals.
    const int shift = decimals + divisor.scale - scale;
    i128 numerator = units;
    i128 denominator = divisor.units;
    if (shift >= 0) {
        // |units| < 2^63 and 10^shift must keep the product below 2^126.
        if (shift > 36 || magnitudeOf(numerator) > (u128(1) << 126) / u128(powerOfTen(shift)))
            throw MoneyOverflow();
        numerator *= powerOfTen(shift);
    } else {
        denominator *= powerOfTen(-shift);
    }
    return Quantity{checked(divideRoundedBy(numerator, denominator, rounding)), decimals};
}

QString Quantity::toString() const
{
    checkScale(scale);
    const u128 magnitude = magnitudeOf(units);
    const u128 divisor = u128(powerOfTen(scale));
    std::string text = units < 0 ? "-" : "";
    text += std::to_string(static_cast<unsigned long long>(magnitude / divisor));
    if (scale > 0) {
        std::string fraction = std::to_string(static_cast<unsigned long long>(magnitude % divisor));
        text += '.';
        text += std::string(std::size_t(scale) - fraction.size(), '0') + fraction;
    }
    return QString::fromStdString(text);
}

Money Money::fromYuan(std::int64_t yuan) { return Money(checked(i128(yuan) * kCentsPerYuan)); }

std::optional<Money> Money::parse(std::string_view text, Rounding rounding)
{
    const auto d = splitDecimal(text);
    if (!d)
        return std::nullopt;
    const auto magnitude = roundToInteger(d->digits, d->exponent + kScale, rounding);
    if (!magnitude)
        return std::nullopt;
    const auto cents = signedCents(d->negative, *magnitude);
    if (!cents)
        return std::nullopt;
    return Money(*cents);
}

std::optional<Money> Money::fromJson(const nlohmann::ordered_json &value, Rounding rounding)
{
    const auto text = numberText(value);
    return text ? parse(*text, rounding) : std::nullopt;
}

std::string Money::toStdString() const
{
    const bool negative = m_cents < 0;
    const u128 magnitude = negative ? u128(-(m_cents + 1)) + 1 : u128(m_cents);
    const auto whole = static_cast<unsigned long long>(magnitude / 100);
    const int fraction = int(magnitude % 100);
    std::string text = negative ? "-" : "";
    text += std::to_string(whole);
    text += '.';
    text += char('0' + fraction / 10);
    text += char('0' + fraction % 10);
    return text;
}

QString Money::toString() const { return QString::fromStdString(toStdString()); }

nlohmann::ordered_json Money::toJson() const
{
    return nlohmann::ordered_json(double(m_cents) / double(kCentsPerYuan));
}

Money Money::operator+(Money other) const { return Money(checked(i128(m_cents) + other.m_cents)); }
Money Money::operator-(Money other) const { return Money(checked(i128(m_cents) - other.m_cents)); }
Money Money::operator-() const { return Money(checked(-i128(m_cents))); }

Money &Money::operator+=(Money other)
{
    *this = *this + other;
    return *this;
}

Money &Money::operator-=(Money other)
{
    *this = *this - other;
    return *this;
}

Money Money::times(std::int64_t factor) const { return Money(checked(i128(m_cents) * factor)); }

Money Money::times(const Quantity &quantity, Rounding rounding) const
{
    checkScale(quantity.scale);
    return Money(checked(divideRounded(i128(m_cents) * quantity.units, quantity.scale, rounding)));
}

Money Money::dividedBy(const Quantity &divisor, Rounding rounding) const
{
    checkScale(divisor.scale);
    if (divisor.units == 0)
        throw std::domain_error("money divided by zero");
    return Money(checked(divideRoundedBy(i128(m_cents) * powerOfTen(divisor.scale), divisor.units, rounding)));
}

}  // namespace kestrin::ui
