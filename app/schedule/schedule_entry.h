// One line of the schedule calendar: read from a backend item, or one of the sample entries of a
// non-production build.
#pragma once

#include "app/backend/json_readers.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::schedule {

struct ScheduleEntry {
    std::optional<qint64> id;  // backend entries always have one (0 without a usable "id")
    QString dateKey;
    QString timeText;
    QString title;
    QString summary;
    std::optional<QString> detailLine;

    bool operator==(const ScheduleEntry &) const = default;
};

// "全天"; "09:30"; "09:30 - 10:30"; "--:--" without a start.
ScheduleEntry parseScheduleEntry(const backend::Json &item, QDate fallbackDay);

// The id as text when there is one (also 0); else dateKey-timeText-title.
QString scheduleEntryRowKey(const ScheduleEntry &entry);
// The row's second line: the detail line when it is not empty, else the summary.
QString scheduleEntrySecondLine(const ScheduleEntry &entry);

// The fixed sample entries (a fictional firm's visit among them).
const QList<ScheduleEntry> &scheduleSampleEntries();

// "2026-03-05 09:30" of a time text; the text itself when it does not parse; "-" when it is empty.
QString formatScheduleDateTime(const QString &text);

}  // namespace kestrin::schedule
