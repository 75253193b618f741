/*
 * Turns loosely typed JSON values into texts, numbers, flags and display strings, with a default
 * where a value cannot be read. The text readers build on trimmedText, which takes the text form
 * and strips blanks at both ends, so a number sent as a padded string reads like an unpadded one.
 * Amounts take a separate route: figureOrZero yields a Quantity rather than a double, and the
 * amount formatters work on that.
 */
#include "app/business/shared/business_values.h"

#include "app/ui/format/amount_format.h"

#include <QHash>

#include <cmath>

namespace kestrin::business {

namespace {

// U+FEFF, the byte order mark, is not white space to QChar::isSpace, so it is tested on its own.
bool isBusinessBlank(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

QString trimUnicode(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBusinessBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBusinessBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<double> readNumberText(const QString &text)
{
    const QString t = trimUnicode(text);
    if (t.isEmpty())
        return std::nullopt;
    // NaN and infinity are turned away even if the parser accepts them, so a caller that falls
    // back to 0 gets a finite number from any text.
    const auto value = backend::parseDecimalLiteral(t);
    if (!value || std::isnan(*value) || std::isinf(*value))
        return std::nullopt;
    return value;
}

bool readTrueOrOne(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Case is ignored, so "TRUE" counts; an empty text or any other word reads as false.
    const QString text = trimmedText(value).toLower();
    return text == QStringLiteral("true") || text == QStringLiteral("1");
}

}  // namespace

QString trimmedText(const Json &value)
{
    const auto text = backend::jsonTextForm(value);
    return text ? trimUnicode(*text) : QString();
}

QString textOr(const Json &value, const QString &fallback)
{
    const QString text = trimmedText(value);
    return text.isEmpty() ? fallback : text;
}

std::optional<qint64> toIntOrNull(const Json &value)
{
    // Absence stays distinct from zero here: null or unreadable text gives nullopt, and
    // toIntOrZero is what merges the two.
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return backend::readIntValue(value);  // truncated; beyond the 64-bit range: absent
    return backend::parseDecimalInteger(trimmedText(value));
}

qint64 toIntOrZero(const Json &value) { return toIntOrNull(value).value_or(0); }

double toNumOrZero(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    return readNumberText(trimmedText(value)).value_or(0.0);
}

double toDoubleOrZero(const Json &value) { return toNumOrZero(value); }

QString displayTextOrDash(const Json &value, const QString &fallback)
{
    const QString text = trimmedText(value);
    // The word "null" in lower case counts as missing, while "NULL" is shown as it is.
    return text.isEmpty() || text == QStringLiteral("null") ? fallback : text;
}

QString firstNonBlankText(std::initializer_list<Json> values, const QString &fallback)
{
    for (const Json &value : values) {
        const QString text = trimmedText(value);
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

QString businessStatusLabel(const Json &value, const QString &fallback)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("DRAFT"), QStringLiteral("草稿")},
        {QStringLiteral("APPROVING"), QStringLiteral("审批中")},
        {QStringLiteral("APPROVED"), QStringLiteral("已通过")},
        {QStringLiteral("REJECTED"), QStringLiteral("已驳回")},
        {QStringLiteral("TO_PERFORM"), QStringLiteral("待履约")},
        {QStringLiteral("PERFORMING"), QStringLiteral("履约中")},
        {QStringLiteral("WAITING_DELIVERY"), QStringLiteral("待出库")},
        {QStringLiteral("DELIVERING"), QStringLiteral("出库中")},
        {QStringLiteral("TO_RECEIVE"), QStringLiteral("待回款")},
        {QStringLiteral("WAITING_RECEIPT"), QStringLiteral("待回款")},
        {QStringLiteral("COMPLETED"), QStringLiteral("已完成")},
        {QStringLiteral("INITIATING"), QStringLiteral("立项中")},
        {QStringLiteral("IN_PROGRESS"), QStringLiteral("执行中")},
        {QStringLiteral("EXECUTING"), QStringLiteral("执行中")},
        {QStringLiteral("TO_ACCEPTANCE"), QStringLiteral("待验收")},
        {QStringLiteral("WAITING_ACCEPTANCE"), QStringLiteral("待验收")},
        {QStringLiteral("PARTIAL_RECEIPT"), QStringLiteral("部分回款")},
    };
    // In a map the ready label in "value" wins and is returned without a look-up; only when it is
    // blank does "code" go through the table.
    if (value.is_object()) {
        const QString label = trimmedText(backend::jsonAt(value, "value"));
        if (!label.isEmpty())
            return label;
        const QString code = trimmedText(backend::jsonAt(value, "code"));
        if (!code.isEmpty())
            return labels.value(code, code);
    }
    const QString code = trimmedText(value);
    if (code.isEmpty())
        return fallback;
    // The look-up is exact and case-sensitive, and a code without an entry is its own label:
    // "DRAFT" gives "草稿", "draft" comes back as "draft".
    return labels.value(code, code);
}

ui::Quantity figureOrZero(const Json &value)
{
    if (value.is_string())
        return ui::Quantity::parse(trimmedText(value).toStdString()).value_or(ui::Quantity{});
    return ui::Quantity::fromJsonOrZero(value);
}

QString formatAmountCompact(const ui::Quantity &value)
{
    QString rendered = ui::formatTwoDecimals(value);
    QString sign;
    // The sign is set aside so that only digits are grouped: "-1234.50" splits into "-", "1234"
    // and "50" and is joined as "-1,234.50".
    if (rendered.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        rendered.remove(0, 1);
    }
    const qsizetype dot = rendered.indexOf(QLatin1Char('.'));
    const QString fraction = rendered.mid(dot + 1);
    QString out = sign + ui::groupThousands(rendered.left(dot));
    // Both decimals go or both stay. Rounding came first, so 999.996 is already "1000.00" here and
    // comes out as "1,000".
    if (fraction != QStringLiteral("00"))
        out += QLatin1Char('.') + fraction;
    return out;
}

QString formatAmountCompact(const Json &value) { return formatAmountCompact(figureOrZero(value)); }

ui::Quantity atLeastZero(const ui::Quantity &value) { return value.isNegative() ? ui::Quantity{} : value; }

bool isMilestoneAccepted(const Json &record) { return readTrueOrOne(backend::jsonAt(record, "accepted")); }

bool isAcceptanceRequired(const Json &record) { return readTrueOrOne(backend::jsonAt(record, "acceptanceRequired")); }

int milestoneProgressPercent(const Json &record)
{
    const Json &raw = backend::jsonAt(record, "progressPercent");
    const auto text = backend::jsonTextForm(raw);
    const qint64 percent = text ? backend::parseDecimalInteger(trimUnicode(*text)).value_or(0) : 0;
    // Acceptance overrides the recorded figure, so an accepted milestone stored at 40 still gives
    // 100.
    if (isMilestoneAccepted(record))
        return 100;
    // Clamping comes before the cast to int, so 5000000000 becomes 100 instead of losing its high
    // bits; -5 becomes 0.
    return int(std::clamp<qint64>(percent, 0, 100));
}

QString formatDateTimeYmdHms(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    // Month, day and time are padded to two digits in base 10, so March gives "03". The inserted
    // numbers contain no percent sign, so chaining arg cannot mistake one for a place marker.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString trimmedNumberText(const ui::Quantity &number) { return number.rounded(2).shortestText(); }

}  // namespace kestrin::business
