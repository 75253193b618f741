/*
 * Turns raw JSON values into display texts and exact money amounts, keeping nothing between calls.
 * Amounts pass through readAmount, which returns the trimmed text together with the exact amount
 * if there is one; formatters can then fall back to the text, while the arithmetic helpers count
 * an unreadable amount as zero. Rates, percentages, ratios and day counts are read as doubles
 * instead and share the rounding in fixedDecimals.
 */
#include "app/finance/reports/report_display.h"

#include "app/finance/reports/report_style.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/money.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kestrin::finance::reports {

namespace {

// An empty money has two meanings, told apart by the text: blank text means no value at all, other
// text means a value that is no amount.
struct AmountReading
{
    QString text;  // trimmed text form
    std::optional<ui::Money> money;
};

AmountReading readAmount(const Json &value)
{
    AmountReading reading;
    reading.text = backend::jsonTextForm(value).value_or(QString()).trimmed();
    if (reading.text.isEmpty())
        return reading;
    // A JSON number is converted directly, not by way of its text. A string loses its commas on a
    // copy, so "1,234.50" parses while the kept text stays as it was written. Other JSON types
    // never become money and can only be shown as text.
    if (value.is_number())
        reading.money = ui::Money::fromJson(value);
    else if (value.is_string())
        reading.money = ui::Money::parse(QString(reading.text).remove(QLatin1Char(',')).toStdString());
    return reading;
}

}  // namespace

QString formatAmountText(const Json &value, const QString &fallback)
{
    const AmountReading reading = readAmount(value);
    if (reading.text.isEmpty())
        return fallback;
    return reading.money ? ui::formatAmount(*reading.money) : reading.text;
}

QString formatSignedAmount(const ui::Money &value)
{
    const QString text = ui::formatAmount(value);  // its own "-" for a negative amount, even the lowest
    if (value.isZero() || value.isNegative())
        return text;
    return QStringLiteral("+") + text;
}

QString formatSignedAmount(const std::optional<ui::Money> &value)
{
    return value ? formatSignedAmount(*value) : QStringLiteral("-");
}

QString formatSignedAmount(const Json &value)
{
    const AmountReading reading = readAmount(value);
    // Blank and unreadable differ: the first shows "-", the second its own text without a sign.
    if (reading.text.isEmpty())
        return QStringLiteral("-");
    return reading.money ? formatSignedAmount(*reading.money) : reading.text;
}

QString fixedDecimals(double value, int decimals)
{
    // Rounded half up from the number's shortest decimal text, so 0.95 shows as 1.0 although the
    // double closest to it lies just below; written by the one decimal writer.
    const auto exact = std::isfinite(value) ? ui::Quantity::parse(QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString())
                                            : std::nullopt;
    // Infinities, NaN and numbers the exact decimal cannot hold are left to Qt's own formatting.
    if (!exact)
        return QString::number(value, 'f', decimals);
    const QString text = exact->fixedText(decimals);
    // Keeps the sign of a negative number that rounds to zero: -0.04 with one decimal reads
    // "-0.0".
    return value < 0 && !text.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + text : text;
}

QString formatRateText(const Json &value)
{
    // NaN marks an unreadable value, since 0 is a valid rate and could not serve as the marker.
    double rate = backend::readJsonDouble(value, std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(rate))
        return QString();
    // The magnitude alone decides the unit: 0.125 and 12.5 both give "+12.5%". Exactly 1 is taken
    // as a ratio and gives "+100.0%", while 1.5 is taken as a percentage and gives "+1.5%".
    if (std::fabs(rate) <= 1)
        rate *= 100;
    return (rate > 0 ? QStringLiteral("+") : QString()) + fixedDecimals(rate, 1) + QLatin1Char('%');
}

QString trimmedOr(const Json &value, const QString &fallback) { return backend::textOrFallback(value, fallback); }

QString formatValueByKind(const Json &value, const QString &kind)
{
    if (kind == QLatin1String("text"))
        return trimmedOr(value, QStringLiteral("-"));
    // Unlike formatRateText, this neither scales nor adds a plus sign: 0.5 shows as "0.5%".
    if (kind == QLatin1String("percent"))
        return fixedDecimals(backend::readJsonDouble(value), 1) + QLatin1Char('%');
    if (kind == QLatin1String("ratio"))
        return fixedDecimals(backend::readJsonDouble(value), 2);
    if (kind == QLatin1String("days"))
        return fixedDecimals(backend::readJsonDouble(value), 1) + QStringLiteral(" 天");
    if (kind == QLatin1String("count"))
        return QString::number(backend::readJsonInt(value));
    return formatAmountText(value);
}

Json listOfMaps(const Json &value)
{
    Json list = Json::array();
    if (!value.is_array())
        return list;
    // One entry is added per element, so positions and length match the source list.
    for (const Json &element : value)
        list.push_back(backend::asStringKeyedMap(element));
    return list;
}

// A real zero and an unreadable text look the same in the result; a caller that must tell them
// apart needs the text as well.
ui::Money moneyOrZero(const Json &value)
{
    const AmountReading reading = readAmount(value);
    return reading.money.value_or(ui::Money());
}

std::optional<ui::Money> moneyDifference(const Json &minuend, const Json &subtrahend)
{
    // Money reports a difference out of range by throwing. It becomes an empty result here, which
    // formatSignedAmount shows as "-".
    try {
        return moneyOrZero(minuend) - moneyOrZero(subtrahend);
    } catch (const ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

// Keys are compared exactly, case included, and an unknown one gets grey.
QColor financeCategoryColor(const QString &key)
{
    if (key == QLatin1String("asset") || key == QLatin1String("cash"))
        return style::kAssetBlue;
    if (key == QLatin1String("payable") || key == QLatin1String("liability"))
        return style::kLiabilityViolet;
    if (key == QLatin1String("receivable") || key == QLatin1String("revenue"))
        return style::kGreen;
    if (key == QLatin1String("expense") || key == QLatin1String("profit"))
        return style::kAmber;
    return style::kGrey;
}

}  // namespace kestrin::finance::reports
