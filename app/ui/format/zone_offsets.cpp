#include "app/ui/format/zone_offsets.h"

#include "app/ui/format/date_format.h"

#include <algorithm>

namespace kestrin::ui {

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588;  // 1970-01-01
// The years the table covers: 1900 up to 2037, where the zone files' own transitions end for most
// zones (later ones follow a rule that Qt 6.4 lists only in part). Outside, the zone is asked.
constexpr qint64 kTableStart = -2208988800000;  // 1900-01-01T00:00Z
constexpr qint64 kTableEnd = 2114380800000;     // 2037-01-01T00:00Z
// Local fields this close to a transition (or to the table's ends) are left to the zone: there the
// clocks skip or repeat an hour, and no offset moves a clock by a day or more.
constexpr qint64 kLocalMargin = 3 * kMsPerDay;

}  // namespace

ZoneOffsets::ZoneOffsets(const QTimeZone &zone)
    : m_zone(zone)
{
    // A zone whose backend gives no transitions is asked for every value: its offset in 1900 need
    // not hold later.
    if (!zone.isValid() || !zone.hasTransitions())
        return;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(kTableStart, Qt::UTC);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(kTableEnd, Qt::UTC);
    m_offsets.push_back(zone.offsetFromUtc(start));
    for (const QTimeZone::OffsetData &transition : zone.transitions(start, end)) {
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        if (!transition.atUtc.isValid() || at >= kTableEnd || (!m_transitions.empty() && at <= m_transitions.back()))
            continue;
        m_transitions.push_back(at);
        m_offsets.push_back(transition.offsetFromUtc);
    }
}

std::optional<std::size_t> ZoneOffsets::spanAt(qint64 msecsSinceEpoch, qint64 margin) const
{
    if (m_offsets.empty() || msecsSinceEpoch < kTableStart + margin || msecsSinceEpoch >= kTableEnd - margin)
        return std::nullopt;
    const auto next = std::upper_bound(m_transitions.begin(), m_transitions.end(), msecsSinceEpoch);
    if (next != m_transitions.end() && *next - msecsSinceEpoch < margin)
        return std::nullopt;
    if (next != m_transitions.begin() && msecsSinceEpoch - *(next - 1) < margin)
        return std::nullopt;
    return std::size_t(next - m_transitions.begin());
}

QDateTime ZoneOffsets::atLocal(QDate date, QTime time) const
{
    if (!m_zone.isValid())
        return QDateTime(date, time, Qt::LocalTime);
    if (date.isValid() && time.isValid()) {
        // The fields read as if in UTC: at least a day from any transition, they lie in the same
        // span as the instant they stand for.
        const qint64 fields = (date.toJulianDay() - kEpochJulianDay) * kMsPerDay + time.msecsSinceStartOfDay();
        if (const auto span = spanAt(fields, kLocalMargin))
            return QDateTime(date, time, Qt::OffsetFromUTC, m_offsets[*span]);
    }
    const QDateTime zoned(date, time, m_zone);
    if (!zoned.isValid())
        return zoned;
    return QDateTime(zoned.date(), zoned.time(), Qt::OffsetFromUTC, zoned.offsetFromUtc());
}

QDateTime ZoneOffsets::atInstant(qint64 msecsSinceEpoch) const
{
    if (!m_zone.isValid())
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
    if (const auto span = spanAt(msecsSinceEpoch, 0))
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, m_offsets[*span]);
    const QDateTime zoned = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, m_zone);
    if (!zoned.isValid())
        return zoned;
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, zoned.offsetFromUtc());
}

const ZoneOffsets &heldZoneOffsets()
{
    thread_local std::optional<ZoneOffsets> table;
    const QTimeZone &zone = heldLocalZone();
    if (!table || !(table->zone() == zone))
        table.emplace(zone);
    return *table;
}

}  // namespace kestrin::ui
