#include "app/ui/format/amount_format.h"

#include "app/ui/format/money.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace kestrin::ui {

namespace {

using u128 = unsigned __int128;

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

QString groupThousands(const QString &plain)
{
    QString text = plain;
    const qsizetype sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    for (qsizetype at = point - 3; at > sign; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString formatAmount(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return QString::number(value, 'f', 2);
    const u128 cents = roundedUnits(std::fabs(value), 100);
    const Quantity magnitude{__int128(cents), 2};
    return (value < 0 ? QStringLiteral("-") : QString()) + groupThousands(magnitude.toString());
}

QString formatAmount(const Money &value) { return groupThousands(value.toString()); }

QString formatAmountTenThousands(double value)
{
    constexpr double kTenThousand = 10000;
    if (!std::isfinite(value) || std::fabs(value) < kTenThousand || std::fabs(value) >= 1e21)
        return formatAmount(value);
    const u128 tenths = roundedUnits(std::fabs(value) / kTenThousand, 10);
    const QString number = Quantity{__int128(tenths), 1}.toString();
    return (value < 0 ? QStringLiteral("-") : QString()) + number + QLatin1Char('w');
}

QString formatTwoDecimals(const Quantity &value)
{
    const QString text = value.fixedText(2);
    // The sign comes from the unrounded value.
    return value.isNegative() && !text.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + text : text;
}

QString formatAmount(const Quantity &value) { return groupThousands(formatTwoDecimals(value)); }

}  // namespace kestrin::ui
