#include "app/ui/format/date_format.h"

#include "app/ui/format/zone_offsets.h"

#include <nlohmann/json.hpp>

#include <QTime>

#include <charconv>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

namespace kestrin::ui {

namespace {

constexpr qint64 kSmallestEpochMilliseconds = 100000000000;  // exclusive
constexpr qint64 kLargestEpochMilliseconds = 8640000000000000;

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

// Reads fixed-width ASCII digit groups from an ISO text, left to right (a list reads thousands of
// times: no regular expression per value). Over a QStringView, or a QLatin1String of bytes read in
// place from a reply.
template <typename View>
class IsoReader {
public:
    explicit IsoReader(View text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    qsizetype position() const { return m_at; }
    bool next(char c) const { return !atEnd() && at(m_at) == char16_t(c); }
    bool take(char c)
    {
        if (!next(c))
            return false;
        ++m_at;
        return true;
    }
    bool nextIsDigit() const { return !atEnd() && at(m_at) >= u'0' && at(m_at) <= u'9'; }
    // Exactly count digits as a number; none (nothing read) when fewer are there.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at + i >= m_text.size())
                return std::nullopt;
            const char16_t c = at(m_at + i);
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_at += count;
        return value;
    }
    void skipDigits()
    {
        while (nextIsDigit())
            ++m_at;
    }

private:
    char16_t at(qsizetype index) const { return m_text[index].unicode(); }

    View m_text;
    qsizetype m_at = 0;
};

// The ISO reading of parseDateTimeText; makeLocal builds a date-time without a zone designator.
template <typename View, typename MakeLocal>
std::optional<QDateTime> parseIsoDateTime(View text, const MakeLocal &makeLocal)
{
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);  // one final line break is tolerated, as "$" does in a pattern
    IsoReader<View> reader(text);
    const auto year = reader.digits(4);
    if (!year || !reader.take('-'))
        return std::nullopt;
    const auto month = reader.digits(2);
    if (!month || !reader.take('-'))
        return std::nullopt;
    const auto day = reader.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (reader.atEnd())
        return date.isValid() ? std::optional<QDateTime>(makeLocal(date, QTime(0, 0))) : std::nullopt;
    if (!reader.take('T') && !reader.take(' '))
        return std::nullopt;
    const auto hour = reader.digits(2);
    if (!hour)
        return std::nullopt;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    if (reader.take(':')) {
        const auto minutes = reader.digits(2);
        if (!minutes)
            return std::nullopt;
        minute = *minutes;
        if (reader.take(':')) {
            const auto seconds = reader.digits(2);
            if (!seconds)
                return std::nullopt;
            second = *seconds;
            if (reader.take('.') || reader.take(',')) {
                if (!reader.nextIsDigit())
                    return std::nullopt;
                // The first three digits, padded: ".5" is 500 ms.
                for (int i = 0; i < 3; ++i)
                    millisecond = millisecond * 10 + (reader.nextIsDigit() ? *reader.digits(1) : 0);
                reader.skipDigits();
            }
        }
    }
    // "Z", "+08", "+0800" or "+08:00": the offset in seconds east of UTC.
    std::optional<int> offset;
    const bool east = reader.next('+');
    if (reader.take('+') || reader.take('-')) {
        const auto offsetHours = reader.digits(2);
        if (!offsetHours)
            return std::nullopt;
        std::optional<int> offsetMinutes = 0;
        if (!reader.atEnd()) {
            reader.take(':');
            offsetMinutes = reader.digits(2);
            if (!offsetMinutes)
                return std::nullopt;
        }
        if (*offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offset = (east ? 1 : -1) * (*offsetHours * 3600 + *offsetMinutes * 60);
    } else if (reader.take('Z')) {
        offset = 0;
    }
    if (!reader.atEnd() || !date.isValid())
        return std::nullopt;
    const QTime time(*hour, minute, second, millisecond);
    if (!time.isValid())
        return std::nullopt;
    if (!offset) {
        const QDateTime local = makeLocal(date, time);
        return local.isValid() ? std::optional<QDateTime>(local) : std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-*offset);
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

QString formatFilingPeriod(QDate date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'));
}

QDateTime dateOnly(const QDateTime &dateTime) { return QDateTime(dateTime.date(), QTime(0, 0)); }

QString formatDateTimeMinutes(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Built in a buffer and made a text once: a list formats thousands of these.
    char text[32];
    char *end = std::to_chars(std::begin(text), std::end(text), date.year()).ptr;
    const auto twoDigits = [&end](char separator, int value) {
        *end++ = separator;
        *end++ = char('0' + value / 10);
        *end++ = char('0' + value % 10);
    };
    twoDigits('-', date.month());
    twoDigits('-', date.day());
    twoDigits(' ', time.hour());
    twoDigits(':', time.minute());
    return QString::fromLatin1(text, end - text);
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
    return parseIsoDateTime(QStringView(text), [](QDate date, QTime time) { return QDateTime(date, time, Qt::LocalTime); });
}

std::optional<QDateTime> parseDateTimeText(const QString &text, const ZoneOffsets &localZone)
{
    return parseIsoDateTime(QStringView(text),
                            [&localZone](QDate date, QTime time) { return localZone.atLocal(date, time); });
}

std::optional<QDateTime> parseDateTimeText(QLatin1String text, const ZoneOffsets &localZone)
{
    return parseIsoDateTime(text, [&localZone](QDate date, QTime time) { return localZone.atLocal(date, time); });
}

const QTimeZone &heldLocalZone()
{
    // Per thread, so readers on worker threads need no lock; made again when TZ changes.
    thread_local bool made = false;
    thread_local std::optional<std::string> madeFor;  // the TZ setting; none when unset
    thread_local QTimeZone zone;
    const char *setting = std::getenv("TZ");
    const bool unchanged = made && (setting ? madeFor && *madeFor == setting : !madeFor);
    if (!unchanged) {
        zone = QTimeZone::systemTimeZone();
        madeFor = setting ? std::optional<std::string>(setting) : std::nullopt;
        made = true;
    }
    return zone;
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
