#include "app/finance/invoice/invoice_numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace kestrin::finance {

using ui::Rounding;

std::optional<Quantity> parseOptionalDecimal(const QString &text)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !plainDecimal.match(trimmed).hasMatch())
        return std::nullopt;
    return Quantity::parse(trimmed.toStdString());
}

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr i128 kFigureMax = i128((~u128(0)) >> 1);

u128 tenTo(int exponent)
{
    u128 value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

u128 magnitude(i128 value) { return value < 0 ? u128(-(value + 1)) + 1 : u128(value); }

i128 signedFigure(bool negative, u128 units)
{
    if (units > u128(kFigureMax))
        throw ui::MoneyOverflow();
    return negative ? -i128(units) : i128(units);
}

// top / bottom rounded half away from zero (bottom not 0).
u128 roundedQuotient(u128 top, u128 bottom)
{
    const u128 quotient = top / bottom;
    const u128 remainder = top % bottom;
    return quotient + (remainder != 0 && remainder >= bottom - remainder ? 1 : 0);
}

// top × 10^digits / bottom rounded half away from zero (bottom not 0, below 2^124), digit by digit
// so that no step leaves 128 bits: the remainder stays below the divisor.
u128 scaledQuotient(u128 top, u128 bottom, int digits)
{
    u128 quotient = top / bottom;
    u128 remainder = top % bottom;
    for (int digit = 0; digit < digits; ++digit) {
        if (quotient > u128(kFigureMax) / 10)
            throw ui::MoneyOverflow();
        remainder *= 10;
        quotient = quotient * 10 + remainder / bottom;
        remainder %= bottom;
    }
    return quotient + (remainder != 0 && remainder >= bottom - remainder ? 1 : 0);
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

}  // namespace

ItemFigure::ItemFigure(const Quantity &value)
{
    // |units| < 2^63 and 10^18 < 2^60: the product stays inside 128 bits.
    m_units = i128(value.units) * i128(tenTo(kDecimals - value.scale));
}

ItemFigure ItemFigure::product(const Quantity &value, const Quantity &factor)
{
    const bool negative = (value.units < 0) != (factor.units < 0);
    u128 units = magnitude(value.units) * magnitude(factor.units);  // below 2^126
    const int scale = value.scale + factor.scale;
    if (scale > kDecimals) {
        units = roundedQuotient(units, tenTo(scale - kDecimals));
    } else {
        const u128 shift = tenTo(kDecimals - scale);
        if (units > u128(kFigureMax) / shift)
            throw ui::MoneyOverflow();
        units *= shift;
    }
    ItemFigure figure;
    figure.m_units = signedFigure(negative, units);
    return figure;
}

ItemFigure ItemFigure::quotient(const Quantity &value, const Quantity &divisor)
{
    if (divisor.units == 0)
        throw std::domain_error("item figure divided by zero");
    const bool negative = (value.units < 0) != (divisor.units < 0);
    // units = value.units × 10^(18 + divisor.scale − value.scale) / divisor.units
    const u128 quotient =
        scaledQuotient(magnitude(value.units), magnitude(divisor.units), kDecimals + divisor.scale - value.scale);
    ItemFigure figure;
    figure.m_units = signedFigure(negative, quotient);
    return figure;
}

ItemFigure ItemFigure::operator+(const ItemFigure &other) const
{
    ItemFigure sum;
    if (__builtin_add_overflow(m_units, other.m_units, &sum.m_units))
        throw ui::MoneyOverflow();
    return sum;
}

ItemFigure ItemFigure::operator-(const ItemFigure &other) const
{
    ItemFigure difference;
    if (__builtin_sub_overflow(m_units, other.m_units, &difference.m_units))
        throw ui::MoneyOverflow();
    return difference;
}

Quantity ItemFigure::toQuantity() const
{
    i128 units = m_units;
    int scale = kDecimals;
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    if (units > i128(std::numeric_limits<std::int64_t>::max()) || units < i128(std::numeric_limits<std::int64_t>::min()))
        throw ui::MoneyOverflow();
    return Quantity{std::int64_t(units), scale};
}

Quantity ItemFigure::rounded(int decimals) const
{
    if (decimals < 0 || decimals > kDecimals)
        throw std::invalid_argument("item figure decimals out of range");
    const u128 units = roundedQuotient(magnitude(m_units), tenTo(kDecimals - decimals));
    if (units > u128(std::numeric_limits<std::int64_t>::max()))
        throw ui::MoneyOverflow();
    return Quantity{m_units < 0 ? -std::int64_t(units) : std::int64_t(units), decimals};
}

Quantity ItemFigure::dividedBy(const Quantity &divisor, int decimals) const
{
    if (divisor.units == 0)
        throw std::domain_error("item figure divided by zero");
    if (decimals < 0 || decimals > kDecimals)
        throw std::invalid_argument("item figure decimals out of range");
    const bool negative = (m_units < 0) != (divisor.units < 0);
    // result = units × 10^(divisor.scale + decimals − 18) / divisor.units; a negative power goes to the
    // divisor (below 2^63 × 10^18 < 2^124).
    const int shift = divisor.scale + decimals - kDecimals;
    const u128 bottom = magnitude(divisor.units) * (shift < 0 ? tenTo(-shift) : u128(1));
    const u128 quotient = scaledQuotient(magnitude(m_units), bottom, std::max(shift, 0));
    if (quotient > u128(std::numeric_limits<std::int64_t>::max()))
        throw ui::MoneyOverflow();
    return Quantity{negative ? -std::int64_t(quotient) : std::int64_t(quotient), decimals};
}

QString ItemFigure::twoDecimalText() const
{
    const u128 cents = roundedQuotient(magnitude(m_units), tenTo(kDecimals - 2));
    std::string text = digitsOf(cents / 100);
    const int fraction = int(cents % 100);
    text += '.';
    text += char('0' + fraction / 10);
    text += char('0' + fraction % 10);
    return QString::fromLatin1((m_units < 0 && cents != 0 ? "-" : "") + text);
}

QString formatTwoDecimals(const Quantity &value) { return value.fixedText(2); }

QString formatDecimalTrimmed(const Quantity &value) { return value.rounded(8, Rounding::halfUp).shortestText(); }

QString formatTaxRatePercent(const QString &rate)
{
    const auto value = parseOptionalDecimal(rate);
    if (!value)
        return rate.trimmed();
    const Quantity percent = *value * Quantity{100, 0};
    return (percent.isWhole() ? percent.fixedText(0) : percent.fixedText(2)) + QLatin1Char('%');
}

QString normalizeTaxRate(const QString &rate)
{
    const QString trimmed = rate.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const bool percentSign = trimmed.endsWith(QLatin1Char('%'));
    const auto value = parseOptionalDecimal(percentSign ? trimmed.chopped(1).trimmed() : trimmed);
    if (!value)
        return trimmed;
    Quantity fraction = *value;
    if (percentSign || fraction.compareTo(Quantity{1, 0}) > 0)
        fraction = fraction.dividedBy(Quantity{100, 0}, 18);
    if (fraction.isZero())
        return QStringLiteral("0.00");
    return formatDecimalTrimmed(fraction);
}

namespace {

const QString kCapitalDigits[] = {QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
                                  QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
                                  QStringLiteral("捌"), QStringLiteral("玖")};

}  // namespace

QString fourDigitGroupInCapitals(int value)
{
    static const QString positionUnits[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    QString text;
    bool zero = false;
    for (int position = 0; value > 0 && position < 4; ++position) {
        const int digit = value % 10;
        value /= 10;
        if (digit != 0) {
            text = kCapitalDigits[digit] + positionUnits[position] + (zero ? QStringLiteral("零") : QString()) + text;
            zero = false;
        } else if (!text.isEmpty()) {
            zero = true;
        }
    }
    return text;
}

QString amountInChineseCapitals(const Quantity &amount)
{
    static const QString groupUnits[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("兆")};
    if (!amount.isPositive())
        return QStringLiteral("零圆整");
    const Quantity cents = amount.rounded(2, Rounding::halfUp);
    // cents.units / 10^scale yuan; at scale 0 or 1 the value is already below the range checked next.
    qint64 yuan = cents.units;
    int fraction = 0;
    if (cents.scale == 2) {
        yuan = cents.units / 100;
        fraction = int(cents.units % 100);
    } else if (cents.scale == 1) {
        yuan = cents.units / 10;
        fraction = int(cents.units % 10) * 10;
    }
    constexpr qint64 kCapitalsLimit = 10000000000000000LL;  // 10^16 yuan: no fifth group unit
    if (yuan >= kCapitalsLimit)
        return QStringLiteral("超出大写金额范围");
    if (yuan == 0 && fraction == 0)
        return QStringLiteral("零圆整");
    QString text;
    bool zero = false;
    for (int group = 0; yuan > 0; ++group) {
        const int value = int(yuan % 10000);
        yuan /= 10000;
        if (value != 0) {
            text = fourDigitGroupInCapitals(value) + groupUnits[group] + (zero ? QStringLiteral("零") : QString()) + text;
            zero = value < 1000;
        } else if (!text.isEmpty()) {
            zero = true;
        }
    }
    if (text.isEmpty())
        text = QStringLiteral("零");
    const int tenths = fraction / 10;
    const int hundredths = fraction % 10;
    if (tenths == 0 && hundredths == 0)
        return text + QStringLiteral("圆整");
    text += QStringLiteral("圆");
    if (tenths != 0)
        text += kCapitalDigits[tenths] + QStringLiteral("角");
    if (hundredths != 0)
        text += (tenths == 0 ? QStringLiteral("零") : QString()) + kCapitalDigits[hundredths] + QStringLiteral("分");
    return text;
}

}  // namespace kestrin::finance
