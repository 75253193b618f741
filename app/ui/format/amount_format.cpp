#include "app/ui/format/amount_format.h"

#include "app/ui/format/money.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace kestrin::ui {

namespace {

using u128 = unsigned __int128;

std::string decimalDigits(u128 value)
{
    if (value == 0)
        return "0";
    std::string digits;
    while (value > 0) {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

// sign + integer digits grouped by "," in threes + "." + two decimals.
QString composeAmount(bool negative, u128 cents)
{
    const std::string integer = decimalDigits(cents / 100);
    const int decimals = int(cents % 100);
    std::string text;
    if (negative)
        text += '-';
    const std::size_t length = integer.size();
    for (std::size_t j = 0; j < length; ++j) {
        text += integer[j];
        const std::size_t rest = length - j;
        if (rest > 1 && rest % 3 == 1)
            text += ',';
    }
    text += '.';
    text += char('0' + decimals / 10);
    text += char('0' + decimals % 10);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The magnitude in units of 1 / perOne (100: cents), rounded half-up from the double's exact
// binary value.
u128 roundedUnits(double magnitude, unsigned perOne)
{
    if (magnitude == 0)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;  // magnitude = mantissa * 2^exponent, exactly
    const u128 scaled = u128(mantissa) * perOne;
    if (exponent >= 0)
        return scaled << exponent;
    const int shift = -exponent;
    if (shift >= 127)
        return 0;  // far below half a unit
    const u128 quotient = scaled >> shift;
    const u128 remainder = scaled - (quotient << shift);
    const u128 half = u128(1) << (shift - 1);
    return quotient + (remainder >= half ? 1 : 0);
}

}  // namespace

QString formatAmount(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return QString::number(value, 'f', 2);
    return composeAmount(value < 0, roundedUnits(std::fabs(value), 100));
}

QString formatAmount(const Money &value)
{
    const std::int64_t cents = value.cents();
    const u128 magnitude = cents < 0 ? u128(-(cents + 1)) + 1 : u128(cents);
    return composeAmount(cents < 0, magnitude);
}

QString formatAmountTenThousands(double value)
{
    constexpr double kTenThousand = 10000;
    if (!std::isfinite(value) || std::fabs(value) < kTenThousand || std::fabs(value) >= 1e21)
        return formatAmount(value);
    const u128 tenths = roundedUnits(std::fabs(value) / kTenThousand, 10);
    const QString number = QString::fromStdString(decimalDigits(tenths / 10)) + QLatin1Char('.') +
                           QChar(u'0' + int(tenths % 10));
    return (value < 0 ? QStringLiteral("-") : QString()) + number + QLatin1Char('w');
}

QString formatAmount(const Quantity &value)
{
    const Quantity rounded = value.rounded(2, Rounding::halfUp);
    const std::int64_t units = rounded.units;
    u128 cents = units < 0 ? u128(-(units + 1)) + 1 : u128(units);
    for (int scale = rounded.scale; scale < 2; ++scale)
        cents *= 10;
    return composeAmount(value.units < 0, cents);
}

}  // namespace kestrin::ui
