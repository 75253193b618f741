#include "app/approval/card/card_value_texts.h"

#include "app/ui/format/date_format.h"

#include <QRegularExpression>
#include <QStringList>

namespace kestrin::approval {

namespace {

std::optional<std::string> looseNumberText(const Json &value)
{
    const auto text = nonEmptyText(value);
    if (!text)
        return std::nullopt;
    return QString(*text).remove(QLatin1Char(',')).toStdString();
}

QString dashIfEmpty(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

}  // namespace

std::optional<Quantity> parseLooseNumber(const Json &value)
{
    const auto text = looseNumberText(value);
    return text ? Quantity::parse(*text) : std::nullopt;
}

Quantity numberOrZero(const Json &value) { return parseLooseNumber(value).value_or(Quantity{}); }

std::optional<Money> parseLooseAmount(const Json &value)
{
    const auto text = looseNumberText(value);
    return text ? Money::parse(*text) : std::nullopt;
}

Money amountOrZero(const Json &value) { return parseLooseAmount(value).value_or(Money()); }

QString cardAmountText(const Json &value)
{
    const auto text = nonEmptyText(value);
    if (!text)
        return QStringLiteral("-");
    const auto amount = parseLooseAmount(value);
    return amount ? amount->toString() : *text;
}

QString cardAmountTextOrDash(const Json &value)
{
    const auto amount = parseLooseAmount(value);
    return amount ? amount->toString() : QStringLiteral("-");
}

QString countText(const Quantity &count)
{
    if (count.isWhole())
        return count.rounded(0, kestrin::ui::Rounding::towardZero).toString();
    return count.rounded(1, kestrin::ui::Rounding::halfUp).toString();
}

QString datePartText(const Json &value)
{
    const QString text = textOrDefault(value);
    if (text.isEmpty())
        return QStringLiteral("-");
    return text.size() < 10 ? text : text.left(10);
}

QString firstNonBlankOrDash(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return firstNonBlankText({a, b}).value_or(QStringLiteral("-"));
}

QString yesNoText(const Json &value)
{
    if ((value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1))
        return QStringLiteral("是");
    if ((value.is_boolean() && !value.get<bool>()) || (value.is_number() && value.get<double>() == 0))
        return QStringLiteral("否");
    const QString text = textOrDefault(value, QStringLiteral("-"));
    if (value.is_string() && text == QLatin1String("1"))
        return QStringLiteral("是");
    if (value.is_string() && text == QLatin1String("0"))
        return QStringLiteral("否");
    return text;
}

QString textWithUnit(const std::optional<QString> &text, const QString &unit)
{
    if (!text || text->trimmed().isEmpty())
        return QStringLiteral("-");
    return *text + QLatin1Char(' ') + unit;
}

QString joinFilledTexts(const QList<std::optional<QString>> &texts, const QString &separator)
{
    QStringList filled;
    for (const auto &text : texts) {
        if (text && !text->trimmed().isEmpty())
            filled.append(text->trimmed());
    }
    return filled.isEmpty() ? QStringLiteral("-") : filled.join(separator);
}

std::optional<QString> cardDateText(const Json &value)
{
    if (const auto date = kestrin::ui::parseEpochTimestamp(value))
        return kestrin::ui::formatDateYmd(*date);
    return nonEmptyText(value);
}

QString applicationTimeRangeText(const Json &record)
{
    const auto start = cardDateText(jsonAt(record, "startDate"));
    const auto end = cardDateText(jsonAt(record, "endDate"));
    const auto days = nonEmptyText(jsonAt(record, "dayCount"));
    if (!start && !end)
        return QStringLiteral("-");
    QString text = end && end != start ? start.value_or(QStringLiteral("-")) + QStringLiteral(" 至 ") + *end
                                       : start.value_or(QStringLiteral("-"));
    if (days)
        text += QStringLiteral(" · ") + *days + QStringLiteral(" 天");
    return text;
}

QString travelBudgetText(const Json &detail)
{
    QStringList parts;
    const std::pair<const char *, const char *> budgets[] = {
        {"travelBudgetTransport", "交通 "}, {"travelBudgetAccommodation", "住宿 "}, {"travelBudgetOther", "其他 "}};
    for (const auto &[key, prefix] : budgets) {
        if (const auto text = nonEmptyText(jsonAt(detail, key)))
            parts.append(QString::fromUtf8(prefix) + *text);
    }
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" / "));
}

QPair<QString, QString> splitPayeeAccount(const QString &text)
{
    static const QRegularExpression separated(QStringLiteral(R"(^(.*?)(?:\s*[\/|,，;；]\s*)(.+)$)"));
    static const QRegularExpression trailingNumber(QStringLiteral(R"(^(.*?)\s+([0-9A-Za-z*_-]{4,})$)"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {QStringLiteral("-"), QStringLiteral("-")};
    if (trimmed.contains(QStringLiteral("尾号"))) {
        const QStringList parts = trimmed.split(QStringLiteral("尾号"));
        return {dashIfEmpty(parts.at(0).trimmed()), dashIfEmpty(parts.size() >= 2 ? parts.at(1).trimmed() : QString())};
    }
    QRegularExpressionMatch match = separated.match(trimmed);
    if (!match.hasMatch())
        match = trailingNumber.match(trimmed);
    if (!match.hasMatch())
        return {trimmed, QStringLiteral("-")};
    return {dashIfEmpty(match.captured(1).trimmed()), dashIfEmpty(match.captured(2).trimmed())};
}

}  // namespace kestrin::approval
