/*
 * Turns loosely shaped JSON replies into plain values: integers, codes, flags, dates, display
 * texts and lists of records. The scalar readers take numbers or text, some also an object that
 * wraps the value, and answer unreadable input with an empty optional, a default or a fallback.
 * The milestone functions combine such readings into a state number. For lists, readPageRecords
 * looks at fixed places under data, while readResponseRecords descends through nested objects with
 * flattenRecordList and a list of keys whose order matters.
 */
#include "app/business/shared/record_readers.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kestrin::business {

namespace {

QString readerPlainText(const Json &value) { return backend::jsonTextForm(value).value_or(QString()); }

}  // namespace

std::optional<qint64> parseIntOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // The JSON library reports unsigned numbers as integers too; they are kept out here so that
    // the next branch can check their range.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        // A number above the signed range gives none instead of wrapping to a negative one.
        return n > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt : std::optional<qint64>(qint64(n));
    }
    if (value.is_number_float()) {
        // The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(value.get<double>());
        // The limits are plus and minus 2^63, both exact as doubles. The upper one is already too
        // large for qint64 and is refused, the lower one is its smallest value and passes. Without
        // this test the conversion below would be undefined.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    const QString text = trimmedText(value);
    if (text.isEmpty())
        return std::nullopt;
    return backend::parseIntegerLiteral(text);
}

std::optional<qint64> readCodeValue(const Json &value)
{
    return parseIntOrNull(value.is_object() ? backend::jsonAt(value, "code") : value);
}

Json readMapField(const Json &value, std::string_view key)
{
    return value.is_object() ? backend::jsonAt(value, key) : Json();
}

Json readCodeField(const Json &value) { return readMapField(value, "code"); }

int readStatusCode(const Json &value)
{
    const QString text = readerPlainText(value.is_object() ? backend::jsonAt(value, "code") : value);
    const auto code = backend::parseIntegerLiteral(text);
    // The range is checked before narrowing: 4294967297 gives 0, where a plain cast to int would
    // typically give 1.
    return code && *code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max() ? int(*code) : 0;
}

int readPercent(const Json &value)
{
    const auto percent = backend::parseIntegerLiteral(readerPlainText(value));
    // Clamped to 0 to 100, so 150 reads as 100 and -5 as 0, the same as an unreadable value.
    return percent ? int(qBound(qint64(0), *percent, qint64(100))) : 0;
}

bool readFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    const QString text = readerPlainText(value).trimmed().toLower();
    // Anything but these three words, in whatever case, reads as false, a missing value included.
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

QString formatTwoDecimals(const Json &value) { return formatTwoDecimals(figureOrZero(value)); }

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // The separators are optional, so 20240305 matches as well as 2024-03-05; the year first grabs
    // six digits and gives two back to let month and day match. A fraction of a second is accepted
    // but not used.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?(?:([zZ])|([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that did not take part are empty and read as 0, so a date alone means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only digits; 2024-02-30 or hour 25 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const bool utc = !m.captured(8).isEmpty();
    const bool offset = !m.captured(9).isEmpty();
    // Without a zone the text is taken as local time; with one, the result below is in UTC.
    if (!utc && !offset)
        return QDateTime(date, time);
    QDateTime instant(date, time, Qt::UTC);
    if (offset) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int seconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        // The offset is taken away to reach UTC: 01:00+08:00 on 5 March becomes 17:00 on 4 March.
        instant = instant.addSecs(-seconds);
    }
    return instant;
}

QString formatDateTimeText(const Json &value)
{
    const QString text = trimmedText(value);
    if (text.isEmpty())
        return QStringLiteral("-");
    const auto parsed = parseIsoDateTime(text);
    // Text that is no date is shown as it came rather than hidden behind a dash.
    if (!parsed)
        return text;
    const QDate d = parsed->date();
    const QTime t = parsed->time();
    const int year = d.year();
    const QString yearText = (year < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(year)).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(yearText)
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString optionText(const Json &value, const QString &fallback)
{
    if (value.is_object()) {
        const QString label = firstNonBlank({backend::jsonAt(value, "label"), backend::jsonAt(value, "value"),
                                             backend::jsonAt(value, "description"), backend::jsonAt(value, "name")});
        // An object with none of these fields filled gets the fallback; its own JSON text is not
        // used.
        return label.isEmpty() ? fallback : label;
    }
    const QString text = trimmedText(value);
    return text.isEmpty() ? fallback : text;
}

QString codedValueLabel(const Json &value, const QString &fallback)
{
    if (value.is_object()) {
        // The empty fallback lets a blank value be told from a real label, so that the whole
        // object gets its turn below.
        const QString label = displayTextOrDash(backend::jsonAt(value, "value"), QString());
        if (!label.isEmpty())
            return label;
    }
    return displayTextOrDash(value, fallback);
}

// The tests run in order of precedence. Acceptance counts only where it is required, and a current
// status of 6 holds only below 100 percent: at 40 it stays 6, at 100 it gives way to 3 or 5.
int deriveMilestoneStatus(bool acceptanceRequired, bool accepted, int progressPercent, int currentStatus)
{
    if (acceptanceRequired && accepted)
        return 4;
    if (progressPercent < 100 && currentStatus == 6)
        return 6;
    if (progressPercent < 1)
        return 1;
    if (progressPercent < 100)
        return 2;
    return acceptanceRequired ? 3 : 5;
}

bool isMilestoneClosed(const Json &milestone)
{
    const bool accepted = readFlag(backend::jsonAt(milestone, "accepted"));
    // Accepted counts as full progress, so an accepted milestone ends in 4 or 5 and is closed
    // whatever its stored percentage. One at 100 that still needs acceptance gets 3 and stays
    // open.
    const int progress = accepted ? 100 : readPercent(backend::jsonAt(milestone, "progressPercent"));
    const int state = deriveMilestoneStatus(readFlag(backend::jsonAt(milestone, "acceptanceRequired")), accepted, progress,
                                            readStatusCode(backend::jsonAt(milestone, "status")));
    return state == 4 || state == 5;
}

const QStringList &standardRecordKeys()
{
    static const QStringList keys{QStringLiteral("records"), QStringLiteral("list"), QStringLiteral("rows"),
                                  QStringLiteral("items"), QStringLiteral("content"), QStringLiteral("children")};
    return keys;
}

const QStringList &projectFormRecordKeys()
{
    // The extra key comes last, so a standard key on the same level is followed first.
    static const QStringList keys = standardRecordKeys() + QStringList{QStringLiteral("data")};
    return keys;
}

namespace {

QList<Json> readerRecordsOfList(const Json &list)
{
    QList<Json> records;
    records.reserve(qsizetype(list.size()));
    for (const Json &element : list)
        records.append(backend::asStringKeyedMap(element));
    return records;
}

}  // namespace

QList<Json> readPageRecords(const Json &reply)
{
    const Json &data = backend::jsonAt(reply, "data");
    if (data.is_array())
        return readerRecordsOfList(data);
    // A key whose value is not an array is passed over and the next one tried, whereas
    // flattenRecordList commits to the first key that is not null.
    for (const char *key : {"records", "list", "rows", "items"}) {
        const Json &inner = backend::jsonAt(data, key);
        if (inner.is_array())
            return readerRecordsOfList(inner);
    }
    return {};
}

QList<Json> flattenRecordList(const Json &node, const QStringList &keys)
{
    // Followed down one map at a time: deep nesting costs no stack.
    const Json *current = &node;
    while (current->is_object()) {
        const Json *next = nullptr;
        for (const QString &key : keys) {
            const Json &entry = backend::jsonAt(*current, key.toStdString());
            if (!entry.is_null()) {
                next = &entry;
                break;
            }
        }
        // An object with none of the keys is itself the record, so {"id": 5} gives a list of one.
        // An object with an entry under one of them is treated as a wrapper and is not returned
        // itself.
        if (!next)
            return {*current};
        current = next;
    }
    // The descent ended on something other than an object: an array gives its elements, a plain
    // value nothing.
    return current->is_array() ? readerRecordsOfList(*current) : QList<Json>{};
}

QList<Json> readResponseRecords(const Json &reply, const QStringList &keys)
{
    // Without this an empty object would reach flattenRecordList and come back as one empty
    // record.
    if (reply.is_null() || (reply.is_object() && reply.empty()))
        return {};
    const Json &data = backend::jsonAt(reply, "data");
    return flattenRecordList(data.is_null() ? reply : data, keys);
}

}  // namespace kestrin::business
