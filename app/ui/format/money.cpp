#include "app/ui/format/money.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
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

// A decimal text as its parts, read in place: value = sign * (whole digits, fraction digits) *
// 10^exponent, where exponent is the written one.
struct DecimalText {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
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
    const std::size_t wholeStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    d.whole = text.substr(wholeStart, i - wholeStart);
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        d.fraction = text.substr(fractionStart, i - fractionStart);
    }
    if (d.whole.empty() && d.fraction.empty())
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
        d.exponent = negativeExponent ? -e : e;
    }
    if (i != text.size())
        return std::nullopt;
    return d;
}

// The significant digits of a decimal text: positions [first, last) of whole + fraction read as
// one run, value = digits * 10^exponent.
struct Significant {
    const DecimalText *text = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    long exponent = 0;

    char at(std::size_t position) const
    {
        return position < text->whole.size() ? text->whole[position] : text->fraction[position - text->whole.size()];
    }
    bool empty() const { return first == last; }
    // Trailing zeros of the fraction carry no value.
    void dropTrailingZeros()
    {
        while (exponent < 0 && last > first && at(last - 1) == '0') {
            --last;
            ++exponent;
        }
    }
};

Significant significantDigits(const DecimalText &d)
{
    Significant s{&d, 0, d.whole.size() + d.fraction.size(), d.exponent - long(d.fraction.size())};
    while (s.first < s.last && s.at(s.first) == '0')
        ++s.first;
    s.dropTrailingZeros();
    if (s.empty())
        s.exponent = 0;
    return s;
}

constexpr auto kPowersOfTen = [] {
    std::array<u128, kMaxDigits + 1> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// 10^exponent for 0..38 (the powers 128 bits hold).
u128 powerOfTen(int exponent) { return kPowersOfTen[std::size_t(exponent)]; }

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
    if (value.high == 0) {
        const u128 quotient = value.low / divisor;
        const bool up = roundsAway(value.low % divisor, divisor, rounding);
        if (up && quotient == ~u128(0))
            return std::nullopt;
        return quotient + (up ? 1 : 0);
    }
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
    // Written from the end: 128-bit divisions only for the parts above 64 bits, 19 digits at a time.
    constexpr std::uint64_t kNineteenDigits = 10'000'000'000'000'000'000ULL;
    char buffer[kMaxDigits + 2];
    char *const end = buffer + sizeof buffer;
    char *at = end;
    while (value > std::numeric_limits<std::uint64_t>::max()) {
        auto chunk = std::uint64_t(value % kNineteenDigits);
        value /= kNineteenDigits;
        for (int i = 0; i < 19; ++i, chunk /= 10)
            *--at = char('0' + chunk % 10);
    }
    auto rest = std::uint64_t(value);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    return std::string(at, end);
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

// The value of a decimal text's significant digits (Quantity::parse's rules for the range).
std::optional<Quantity> quantityOf(bool negative, const Significant &s)
{
    if (s.empty())
        return Quantity{0, 0};
    if (s.exponent < -Quantity::kMaxScale)
        return std::nullopt;
    const long wholeDigits = long(s.last - s.first) + std::max(s.exponent, 0L);
    if (wholeDigits > kMaxDigits + 1)
        return std::nullopt;
    // 19 digits always fit 64 bits; only what follows needs 128-bit steps.
    std::size_t position = s.first;
    std::uint64_t head = 0;
    for (; position < s.last && position < s.first + 19; ++position)
        head = head * 10 + std::uint64_t(s.at(position) - '0');
    u128 magnitude = head;
    for (; position < s.last; ++position) {
        if (__builtin_mul_overflow(magnitude, u128(10), &magnitude) ||
            __builtin_add_overflow(magnitude, u128(s.at(position) - '0'), &magnitude))
            return std::nullopt;
    }
    if (s.exponent > 0 && __builtin_mul_overflow(magnitude, powerOfTen(int(s.exponent)), &magnitude))
        return std::nullopt;
    if (magnitude > u128(kMax) + (negative ? 1 : 0))
        return std::nullopt;
    return Quantity{signedOf(negative, magnitude), s.exponent < 0 ? int(-s.exponent) : 0};
}

// A JSON number or decimal text read by `read` from its text, in place: integers as they are,
// floats through their shortest text. Nothing for other kinds and non-finite floats.
template <typename Result, typename Read>
std::optional<Result> readJsonNumber(const nlohmann::ordered_json &value, const Read &read)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
        return read(std::string_view(buffer, std::size_t(written.ptr - buffer)));
    }
    if (value.is_string())
        return read(std::string_view(value.get_ref<const std::string &>()));
    return std::nullopt;
}

// A JSON integer as a 128-bit value; none for other kinds.
std::optional<i128> jsonInteger(const nlohmann::ordered_json &value)
{
    if (value.is_number_unsigned())
        return i128(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return i128(value.get<std::int64_t>());
    return std::nullopt;
}

}  // namespace

std::optional<Quantity> Quantity::parse(std::string_view text)
{
    const auto d = splitDecimal(text);
    if (!d)
        return std::nullopt;
    return quantityOf(d->negative, significantDigits(*d));
}

std::optional<Quantity> Quantity::fromJson(const nlohmann::ordered_json &value)
{
    if (const auto integer = jsonInteger(value))
        return Quantity{*integer, 0};
    return readJsonNumber<Quantity>(value, [](std::string_view text) { return parse(text); });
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
    const auto d = splitDecimal(text);
    if (!d)
        return std::nullopt;
    Significant s = significantDigits(*d);
    // Rounding to cents looks at the third decimal only: digits beyond 18 decimals can go.
    if (s.exponent < -Quantity::kMaxScale) {
        const auto cut = std::size_t(-Quantity::kMaxScale - s.exponent);
        s.last = s.last - s.first > cut ? s.last - cut : s.first;
        s.exponent = -Quantity::kMaxScale;
        s.dropTrailingZeros();
        if (s.empty())
            s.exponent = 0;
    }
    const auto value = quantityOf(d->negative, s);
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
    // Any 64-bit integer fits in cents.
    if (const auto integer = jsonInteger(value))
        return Money(*integer * kCentsPerYuan);
    return readJsonNumber<Money>(value, [rounding](std::string_view text) { return parse(text, rounding); });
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
