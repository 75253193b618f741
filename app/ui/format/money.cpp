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

constexpr i128 kMax = i128(~u128(0) >> 1);
constexpr i128 kMin = -kMax - 1;
constexpr int kMaxExponentDigits = 6;
constexpr int kMaxDigits = 38;  // every 38-digit number fits in 128 bits

// A decimal text split into its digits (leading zeros removed) and a power of ten:
// value = sign * digits * 10^exponent.
struct DecimalText {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<DecimalText> splitDecimal(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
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
    // Trailing zeros of the fraction carry no value.
    while (d.exponent < 0 && !d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    if (d.digits.empty())
        d.exponent = 0;
    return d;
}

u128 powerOfTen(int exponent)
{
    u128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

u128 magnitudeOf(i128 value) { return value < 0 ? u128(-(value + 1)) + 1 : u128(value); }

i128 signedOf(bool negative, u128 magnitude)
{
    if (magnitude > u128(kMax) + (negative ? 1 : 0))
        throw MoneyOverflow();
    if (negative)
        return magnitude == u128(kMax) + 1 ? kMin : -i128(magnitude);
    return i128(magnitude);
}

bool roundsAway(u128 remainder, u128 divisor, Rounding rounding)
{
    // remainder < divisor, so comparing remainder with divisor - remainder avoids doubling it.
    return rounding == Rounding::halfUp && remainder != 0 && remainder >= divisor - remainder;
}

// top / bottom rounded to an integer as asked (bottom not 0).
u128 roundedQuotient(u128 top, u128 bottom, Rounding rounding)
{
    return top / bottom + (roundsAway(top % bottom, bottom, rounding) ? 1 : 0);
}

// top × 10^digits / bottom rounded as asked, one digit at a time so no step leaves 128 bits (bottom
// below 2^124 keeps ten times the remainder inside).
u128 scaledQuotient(u128 top, u128 bottom, int digits, Rounding rounding)
{
    if (bottom >= (u128(1) << 124))
        throw MoneyOverflow();
    u128 quotient = top / bottom;
    u128 remainder = top % bottom;
    for (int digit = 0; digit < digits; ++digit) {
        if (quotient > u128(kMax) / 10)
            throw MoneyOverflow();
        remainder *= 10;
        quotient = quotient * 10 + remainder / bottom;
        remainder %= bottom;
    }
    return quotient + (roundsAway(remainder, bottom, rounding) ? 1 : 0);
}

// The 256-bit product of two magnitudes as high and low halves.
struct Wide {
    u128 high = 0;
    u128 low = 0;
};

Wide wideProduct(u128 a, u128 b)
{
    const u128 mask = (u128(1) << 64) - 1;
    const u128 a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
    const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u128 middle = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    Wide w;
    w.low = (middle << 64) | (p00 & mask);
    w.high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
    return w;
}

// value / divisor rounded as asked (divisor below 2^126); none when the quotient leaves 128 bits.
std::optional<u128> wideQuotient(Wide value, u128 divisor, Rounding rounding)
{
    u128 quotientHigh = 0, quotientLow = 0, remainder = 0;
    for (int bit = 255; bit >= 0; --bit) {
        const u128 next = bit >= 128 ? (value.high >> (bit - 128)) & 1 : (value.low >> bit) & 1;
        remainder = (remainder << 1) | next;
        if (remainder >= divisor) {
            remainder -= divisor;
            if (bit >= 128)
                quotientHigh |= u128(1) << (bit - 128);
            else
                quotientLow |= u128(1) << bit;
        }
    }
    if (quotientHigh != 0)
        return std::nullopt;
    const bool up = roundsAway(remainder, divisor, rounding);
    if (up && quotientLow == ~u128(0))
        return std::nullopt;
    return quotientLow + (up ? 1 : 0);
}

std::string digitsOf(u128 value)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

void checkScale(int scale)
{
    if (scale < 0 || scale > Quantity::kMaxScale)
        throw std::invalid_argument("quantity scale out of range");
}

// Drops trailing zeros of the fraction.
Quantity normalized(i128 units, int scale)
{
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return Quantity{units, scale};
}

// Both values at their larger scale; throws MoneyOverflow when a value cannot be scaled up.
std::pair<i128, i128> atCommonScale(const Quantity &a, const Quantity &b, int &common)
{
    checkScale(a.scale);
    checkScale(b.scale);
    common = std::max(a.scale, b.scale);
    i128 left = 0, right = 0;
    if (__builtin_mul_overflow(a.units, i128(powerOfTen(common - a.scale)), &left) ||
        __builtin_mul_overflow(b.units, i128(powerOfTen(common - b.scale)), &right))
        throw MoneyOverflow();
    return {left, right};
}

// The decimal text of a JSON number: integers as they are, floats through their shortest text.
std::optional<std::string> numberText(const nlohmann::ordered_json &value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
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
    const auto d = splitDecimal(text);
    if (!d)
        return std::nullopt;
    if (d->digits.empty())
        return Quantity{0, 0};
    if (d->exponent < -kMaxScale)
        return std::nullopt;
    const long wholeDigits = long(d->digits.size()) + std::max(d->exponent, 0L);
    if (wholeDigits > kMaxDigits + 1)
        return std::nullopt;
    u128 magnitude = 0;
    for (char c : d->digits) {
        if (__builtin_mul_overflow(magnitude, u128(10), &magnitude) || __builtin_add_overflow(magnitude, u128(c - '0'), &magnitude))
            return std::nullopt;
    }
    for (long i = 0; i < d->exponent; ++i)
        if (__builtin_mul_overflow(magnitude, u128(10), &magnitude))
            return std::nullopt;
    if (magnitude > u128(kMax) + (d->negative ? 1 : 0))
        return std::nullopt;
    return Quantity{signedOf(d->negative, magnitude), d->exponent < 0 ? int(-d->exponent) : 0};
}

std::optional<Quantity> Quantity::fromJson(const nlohmann::ordered_json &value)
{
    const auto text = numberText(value);
    return text ? parse(*text) : std::nullopt;
}

Quantity Quantity::fromJsonOrZero(const nlohmann::ordered_json &value) { return fromJson(value).value_or(Quantity{}); }

std::strong_ordering Quantity::compareTo(const Quantity &other) const
{
    // Compared on the common scale; when one side cannot be scaled up, the signs and the whole
    // parts decide first.
    int common = 0;
    try {
        const auto [left, right] = atCommonScale(*this, other, common);
        return left <=> right;
    } catch (const MoneyOverflow &) {
        const i128 leftWhole = units / i128(powerOfTen(scale));
        const i128 rightWhole = other.units / i128(powerOfTen(other.scale));
        if (leftWhole != rightWhole)
            return leftWhole <=> rightWhole;
        // Same whole part: the fractions fit in 18 decimals.
        const i128 leftFraction = (units % i128(powerOfTen(scale))) * i128(powerOfTen(kMaxScale - scale));
        const i128 rightFraction = (other.units % i128(powerOfTen(other.scale))) * i128(powerOfTen(kMaxScale - other.scale));
        return leftFraction <=> rightFraction;
    }
}

Quantity Quantity::operator-() const
{
    checkScale(scale);
    if (units == kMin)
        throw MoneyOverflow();
    return Quantity{-units, scale};
}

Quantity Quantity::operator+(const Quantity &other) const
{
    int common = 0;
    const auto [left, right] = atCommonScale(*this, other, common);
    i128 sum = 0;
    if (__builtin_add_overflow(left, right, &sum))
        throw MoneyOverflow();
    return normalized(sum, common);
}

Quantity Quantity::operator-(const Quantity &other) const { return *this + -other; }

Quantity Quantity::operator*(const Quantity &other) const
{
    checkScale(scale);
    checkScale(other.scale);
    const bool negative = (units < 0) != (other.units < 0);
    const Wide product = wideProduct(magnitudeOf(units), magnitudeOf(other.units));
    const int productScale = scale + other.scale;
    // Decimals dropped, rounded once from the exact product: those beyond 18, then as many as the
    // digits need to fit.
    for (int drop = std::max(0, productScale - kMaxScale); drop <= productScale; ++drop) {
        const auto kept = wideQuotient(product, powerOfTen(drop), Rounding::halfUp);
        if (kept && *kept <= u128(kMax))
            return normalized(signedOf(negative, *kept), productScale - drop);
    }
    throw MoneyOverflow();
}

Quantity Quantity::rounded(int decimals, Rounding rounding) const
{
    checkScale(scale);
    if (decimals < 0)
        throw std::invalid_argument("negative decimals");
    if (decimals >= scale)
        return *this;
    const u128 magnitude = roundedQuotient(magnitudeOf(units), powerOfTen(scale - decimals), rounding);
    return Quantity{signedOf(units < 0, magnitude), decimals};
}

Quantity Quantity::dividedBy(const Quantity &divisor, int decimals, Rounding rounding) const
{
    checkScale(scale);
    checkScale(divisor.scale);
    checkScale(decimals);
    if (divisor.units == 0)
        throw std::domain_error("quantity divided by zero");
    const bool negative = (units < 0) != (divisor.units < 0);
    // result = units × 10^(divisor.scale + decimals − scale) / divisor.units; a negative power goes
    // to the divisor.
    const int shift = divisor.scale + decimals - scale;
    u128 bottom = magnitudeOf(divisor.units);
    if (shift < 0 && __builtin_mul_overflow(bottom, powerOfTen(-shift), &bottom))
        return Quantity{0, decimals};  // the quotient is below half a unit of the last place
    const u128 magnitude = scaledQuotient(magnitudeOf(units), bottom, std::max(shift, 0), rounding);
    return Quantity{signedOf(negative, magnitude), decimals};
}

int Quantity::decimalsNeeded() const
{
    checkScale(scale);
    return normalized(units, scale).scale;
}

bool Quantity::isWhole() const { return decimalsNeeded() == 0; }

std::string Quantity::toStdString() const
{
    checkScale(scale);
    const u128 magnitude = magnitudeOf(units);
    const u128 divisor = powerOfTen(scale);
    std::string text = units < 0 ? "-" : "";
    text += digitsOf(magnitude / divisor);
    if (scale > 0) {
        const std::string fraction = digitsOf(magnitude % divisor);
        text += '.';
        text += std::string(std::size_t(scale) - fraction.size(), '0') + fraction;
    }
    return text;
}

QString Quantity::toString() const { return QString::fromStdString(toStdString()); }

QString Quantity::shortestText() const
{
    checkScale(scale);
    return normalized(units, scale).toString();
}

QString Quantity::fixedText(int decimals) const
{
    Quantity value = rounded(decimals, Rounding::halfUp);
    // Padded as text, not scaled, so a value near the range still writes.
    QString text = value.toString();
    if (value.scale < decimals) {
        if (value.scale == 0)
            text += QLatin1Char('.');
        text += QString(decimals - value.scale, QLatin1Char('0'));
    }
    return text;
}

bool Quantity::isWritable() const
{
    try {
        (void)toJsonNumber();
        return true;
    } catch (const MoneyOverflow &) {
        return false;
    }
}

nlohmann::ordered_json Quantity::toJsonNumber() const
{
    // from_chars and to_chars read and write the point whatever the C locale says.
    const std::string text = shortestText().toStdString();
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    const auto carried = parse(std::string_view(buffer, std::size_t(written.ptr - buffer)));
    if (carried && carried->compareTo(*this) == 0)
        return nlohmann::ordered_json(number);
    if (isWhole()) {
        const Quantity whole = normalized(units, scale);
        if (whole.units >= std::numeric_limits<std::int64_t>::min() && whole.units <= std::numeric_limits<std::int64_t>::max())
            return nlohmann::ordered_json(std::int64_t(whole.units));
        if (whole.units > 0 && whole.units <= i128(std::numeric_limits<std::uint64_t>::max()))
            return nlohmann::ordered_json(std::uint64_t(whole.units));
    }
    throw MoneyOverflow();
}

Money Money::fromQuantity(const Quantity &value, Rounding rounding)
{
    const Quantity cents = value.rounded(kScale, rounding);
    i128 units = 0;
    if (__builtin_mul_overflow(cents.units, i128(powerOfTen(kScale - cents.scale)), &units))
        throw MoneyOverflow();
    return Money(units);
}

std::optional<Money> Money::parse(std::string_view text, Rounding rounding)
{
    auto d = splitDecimal(text);
    if (!d)
        return std::nullopt;
    // Rounding to cents looks at the third decimal only: digits beyond 18 decimals can go.
    if (d->exponent < -Quantity::kMaxScale) {
        const long cut = -Quantity::kMaxScale - d->exponent;
        d->digits.resize(std::size_t(std::max(0L, long(d->digits.size()) - cut)));
        d->exponent = -Quantity::kMaxScale;
    }
    std::string rebuilt = d->negative ? "-" : "";
    rebuilt += d->digits.empty() ? std::string("0") : d->digits;
    rebuilt += 'e' + std::to_string(d->exponent);
    const auto value = Quantity::parse(rebuilt);
    if (!value)
        return std::nullopt;
    try {
        return fromQuantity(*value, rounding);
    } catch (const MoneyOverflow &) {
        return std::nullopt;
    }
}

std::optional<Money> Money::fromJson(const nlohmann::ordered_json &value, Rounding rounding)
{
    const auto text = numberText(value);
    return text ? parse(*text, rounding) : std::nullopt;
}

std::string Money::toStdString() const { return toQuantity().toStdString(); }

QString Money::toString() const { return QString::fromStdString(toStdString()); }

nlohmann::ordered_json Money::toJson() const { return toQuantity().toJsonNumber(); }

Money Money::operator+(Money other) const
{
    i128 sum = 0;
    if (__builtin_add_overflow(m_cents, other.m_cents, &sum))
        throw MoneyOverflow();
    return Money(sum);
}

Money Money::operator-(Money other) const { return *this + -other; }

Money Money::operator-() const
{
    if (m_cents == kMin)
        throw MoneyOverflow();
    return Money(-m_cents);
}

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

Money Money::times(std::int64_t factor) const
{
    i128 product = 0;
    if (__builtin_mul_overflow(m_cents, i128(factor), &product))
        throw MoneyOverflow();
    return Money(product);
}

Money Money::times(const Quantity &quantity, Rounding rounding) const
{
    checkScale(quantity.scale);
    const bool negative = (m_cents < 0) != (quantity.units < 0);
    const auto kept =
        wideQuotient(wideProduct(magnitudeOf(m_cents), magnitudeOf(quantity.units)), powerOfTen(quantity.scale), rounding);
    if (!kept)
        throw MoneyOverflow();
    return Money(signedOf(negative, *kept));
}

Money Money::dividedBy(const Quantity &divisor, Rounding rounding) const
{
    return Money(toQuantity().dividedBy(divisor, kScale, rounding).units);
}

}  // namespace kestrin::ui
