#include "app/ui/format/date_format.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QTime>

#include <limits>

namespace kestrin::ui {

namespace {

constexpr qint64 kSmallestEpochMilliseconds = 100000000000;  // exclusive
constexpr qint64 kLargestEpochMilliseconds = 8640000000000000;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

bool isAllDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

std::optional<QDateTime> epochInRange(qint64 milliseconds)
{
    if (milliseconds < -kLargestEpochMilliseconds || milliseconds > kLargestEpochMilliseconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
}

// Offset of "Z", "+08", "+0800" or "+08:00" in seconds east of UTC; none when out of range.
std::optional<int> zoneOffsetSeconds(const QString &zone)
{
    if (zone == QLatin1String("Z"))
        return 0;
    const int sign = zone.front() == QLatin1Char('-') ? -1 : 1;
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

}  // namespace

QString formatDateYmd(QDate date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString formatDateYmd(const QDateTime &dateTime) { return formatDateYmd(dateTime.date()); }

QDateTime dateOnly(const QDateTime &dateTime) { return QDateTime(dateTime.date(), QTime(0, 0)); }

QString formatDateTimeMinutes(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-')
        + twoDigits(date.day()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':')
        + twoDigits(time.minute());
}

QString valueOrEmDash(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-") || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("—");
    return trimmed;
}

std::optional<QDateTime> parseDateTimeText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!match.hasCaptured(4))
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    const int hour = match.captured(4).toInt();
    const int minute = match.hasCaptured(5) ? match.captured(5).toInt() : 0;
    const int second = match.hasCaptured(6) ? match.captured(6).toInt() : 0;
    const int millisecond = match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        return std::nullopt;
    if (!match.hasCaptured(8)) {
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? std::optional<QDateTime>(local) : std::nullopt;
    }
    const auto offset = zoneOffsetSeconds(match.captured(8));
    if (!offset)
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-*offset);
}

std::optional<QDateTime> parseEpochTimestamp(qint64 milliseconds)
{
    if (milliseconds <= kSmallestEpochMilliseconds)
        return std::nullopt;
    return epochInRange(milliseconds);
}

std::optional<QDateTime> parseEpochTimestamp(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (isAllDigits(trimmed) && trimmed.size() == 13)
        return epochInRange(trimmed.toLongLong());
    if (isAllDigits(trimmed) && trimmed.size() == 10)
        return epochInRange(trimmed.toLongLong() * 1000);
    return parseDateTimeText(trimmed);
}

std::optional<QDateTime> parseEpochTimestamp(const nlohmann::ordered_json &value)
{
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        if (raw > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return parseEpochTimestamp(qint64(raw));
    }
    if (value.is_number_integer())
        return parseEpochTimestamp(value.get<qint64>());
    if (value.is_string())
        return parseEpochTimestamp(QString::fromStdString(value.get_ref<const std::string &>()));
    return std::nullopt;
}

}  // namespace kestrin::ui
