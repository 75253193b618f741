/*
 * Reads the texts of invoice lines as exact decimals and writes figures back as line amounts,
 * trimmed decimals, percent rates and Chinese capitals. Parsing goes through one
 * optional-returning reader, so a text that is no number falls back to its trimmed self in the
 * rate functions. The capitals are built from the lowest digit upwards, by four-digit groups, with
 * a pending zero carried between steps.
 */
#include "app/finance/invoice/invoice_numbers.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace kestrin::finance {

using ui::Rounding;

std::optional<Quantity> parseOptionalDecimal(const QString &text, ui::NumberKind kind)
{
    return ui::typedNumberValue(text, kind);
}

QString lineAmountText(const Quantity &value)
{
    // The check reads back the finished text, not the value, so what is tested is exactly what the
    // line would keep.
    const QString text = formatTwoDecimals(value);
    if (!parseOptionalDecimal(text, ui::NumberKind::amount))
        throw ui::MoneyOverflow();
    return text;
}

QString formatDecimalTrimmed(const Quantity &value) { return value.rounded(8, Rounding::halfUp).shortestText(); }

QString formatTaxRatePercent(const QString &rate)
{
    const auto value = parseOptionalDecimal(rate, ui::NumberKind::rate);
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
    const auto value = parseOptionalDecimal(percentSign ? trimmed.chopped(1).trimmed() : trimmed, ui::NumberKind::rate);
    if (!value)
        return trimmed;
    Quantity fraction = *value;
    // Without a percent sign only values above 1 are taken as percents: "13" becomes 0.13 and "1"
    // stays 1, while "1%" becomes 0.01. The strict comparison decides the case of exactly 1.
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
            // Digits are put in front of the text. A run of zeros between digits gives one 零, and
            // zeros at the end give none: 1005 reads 壹仟零伍, 1200 reads 壹仟贰佰.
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
    const Quantity yuanPart = cents.rounded(0, Rounding::towardZero);
    constexpr qint64 kCapitalsLimit = 10000000000000000LL;  // 10^16 yuan: no fifth group unit
    // Must stay ahead of the group loop, which indexes the four group units without a check of its
    // own.
    if (yuanPart.units >= kCapitalsLimit)
        return QStringLiteral("超出大写金额范围");
    qint64 yuan = qint64(yuanPart.units);
    const int fraction = int(((cents - yuanPart) * Quantity{100, 0}).units);
    if (yuan == 0 && fraction == 0)
        return QStringLiteral("零圆整");
    QString text;
    bool zero = false;
    for (int group = 0; yuan > 0; ++group) {
        const int value = int(yuan % 10000);
        yuan /= 10000;
        if (value != 0) {
            text = fourDigitGroupInCapitals(value) + groupUnits[group] + (zero ? QStringLiteral("零") : QString()) + text;
            // A group below 1000 lacks its leading digit, so the next higher group has to add 零:
            // for 10500 the low group 500 sets this, and the result is 壹万零伍佰.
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
    // Cents without tenths need 零 after 圆: 3.05 ends in 叁圆零伍分.
    if (hundredths != 0)
        text += (tenths == 0 ? QStringLiteral("零") : QString()) + kCapitalDigits[hundredths] + QStringLiteral("分");
    return text;
}

}  // namespace kestrin::finance
