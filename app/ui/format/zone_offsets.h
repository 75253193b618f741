// A time zone's offsets from UTC as a table of its transitions, so that lists of thousands of times
// are read and shown without asking the zone for each one (a zone look-up costs about a
// microsecond, the table a binary search).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace kestrin::ui {

class ZoneOffsets
{
public:
    // An invalid zone stands for the system's local time, asked per value.
    explicit ZoneOffsets(const QTimeZone &zone);

    const QTimeZone &zone() const { return m_zone; }

    // The instant the zone's clocks show as date and time, holding those fields with the zone's
    // offset at that instant (DST-correct). Where the clocks show the fields twice, and where they
    // skip them (invalid then), the result is that of a QDateTime in the zone.
    QDateTime atLocal(QDate date, QTime time) const;
    // The instant as the zone's clocks show it, with the zone's offset at that instant.
    QDateTime atInstant(qint64 msecsSinceEpoch) const;

private:
    // The index into m_offsets of the span holding the instant, at least margin away from its
    // transitions and the table's ends; none otherwise.
    std::optional<std::size_t> spanAt(qint64 msecsSinceEpoch, qint64 margin) const;

    QTimeZone m_zone;
    std::vector<qint64> m_transitions;  // instants in ms since the epoch, ascending
    std::vector<int> m_offsets;         // seconds east of UTC: before the first transition, then after each
};

// The table of heldLocalZone(), made again with it when TZ changes. Per thread.
const ZoneOffsets &heldZoneOffsets();

}  // namespace kestrin::ui
