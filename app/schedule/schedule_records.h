// The schedule event as it travels between client and backend: reading its map, the editor's rows,
// the write form of create and update, the display colour and the member options of "/userOrg".
#pragma once

#include "app/backend/json_readers.h"
#include "app/schedule/schedule_participant_input.h"
#include "app/schedule/schedule_time.h"
#include "app/ui/controls/select_option.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace kestrin::schedule {

using backend::Json;

// The map as it is; anything else an empty map.
Json asScheduleJsonMap(const Json &value);
// The value's text form, trimmed ("" for a missing value or null).
QString scheduleText(const Json &map, std::string_view key);
// The list under key with every item as a map (items that are no map become empty maps); a value
// that is no list gives an empty list.
QList<Json> scheduleMapList(const Json &map, std::string_view key);
// "id" as an integer, or its text parsed as a decimal integer; none otherwise.
std::optional<qint64> scheduleEventId(const Json &event);
// Six hexadecimal digits once every "#" is removed give an opaque colour; anything else 4F7CC2.
QColor scheduleDisplayColour(const QString &text);

inline const QString kScheduleDefaultColour = QStringLiteral("#5C8EF2");
inline const QString kScheduleTimezone = QStringLiteral("Asia/Shanghai");

struct ScheduleReminderRow {
    QString reminderType = QStringLiteral("APP");
    std::optional<ScheduleTime> remindAt;
    QString remark;
    bool operator==(const ScheduleReminderRow &) const = default;
};

struct ScheduleRelationRow {
    QString relationType = QStringLiteral("PROJECT");
    QString relationNo;
    QString relationTitle;
    QString relationId;
    bool operator==(const ScheduleRelationRow &) const = default;
};

ScheduleParticipantInput readParticipantRow(const Json &item);
ScheduleReminderRow readReminderRow(const Json &item);
ScheduleRelationRow readRelationRow(const Json &item);

Json participantToJson(const ScheduleParticipantInput &row);
Json reminderToJson(const ScheduleReminderRow &row);
int relationTypeCode(const QString &code);
Json relationToJson(const ScheduleRelationRow &row);

// What the editor holds of one event.
struct ScheduleEventForm {
    QString title;
    QString description;
    ScheduleTime start;
    ScheduleTime end;
    bool allDay = false;
    QString location;
    QString color;
    QString visibility = QStringLiteral("PRIVATE");
    QList<ScheduleParticipantInput> participants;
    QList<ScheduleReminderRow> reminders;
    QList<ScheduleRelationRow> relations;
    bool operator==(const ScheduleEventForm &) const = default;
};

// The body of create and update, every key in its order; OWNER rows are left out.
Json scheduleWriteBody(const ScheduleEventForm &form);

// The "/userOrg" member tree: depth-first, a parent before its children ("children", "items",
// "userList"); the first occurrence of an id wins; ids ≤ 0 and nameless nodes are dropped. A
// "data" that is no list gives nothing.
QList<ui::SelectOption> parseParticipantOptions(const Json &reply);

}  // namespace kestrin::schedule
