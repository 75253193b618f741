// The schedule's eight enumerations as one table: text code, the integer written (and accepted on
// read), and the Chinese label; and the readers of enumeration values the backend sends as a text
// code or as a {"name", "code", "value"} map.
#pragma once

#include "app/backend/json_readers.h"

#include <QString>

#include <optional>

namespace kestrin::schedule {

// An integer value as it is; else its trimmed text parsed as a decimal integer; none otherwise.
std::optional<qint64> scheduleInteger(const backend::Json &value);

enum class ScheduleEnum {
    status,
    visibility,
    participantRole,
    responseStatus,
    reminderType,
    reminderStatus,
    relationType,
    sourceType,
};

// The label of a code: the table's label; the enumeration's empty label for an empty code ("未设置",
// visibility "仅自己可见", source types none); an unknown code unchanged (an unknown source type:
// none). Codes match exactly, upper and lower case distinct.
QString scheduleLabel(ScheduleEnum kind, const QString &code);

// The integer written for a code: the table's integer, else that of the enumeration's default
// (PRIVATE 0, ATTENDEE 1, PENDING 0, APP 0, PROJECT 2).
int scheduleCodeInteger(ScheduleEnum kind, const QString &code);

// The code of an integer in the enumeration's table; none when no entry has it.
std::optional<QString> scheduleCodeOfInteger(ScheduleEnum kind, qint64 integer);

// The code a label is read from: a map's "name" when its trimmed text is not empty, else its
// "value"; any other value's own trimmed text.
QString scheduleDisplayCode(const backend::Json &value);

// The status integer: a map's "code" as an integer; none for any other value.
std::optional<qint64> scheduleStatusInteger(const backend::Json &value);

// The editor's reader: the table is the one of the default code (PRIVATE, ATTENDEE, PENDING, APP,
// PROJECT). A map gives its "name" when not empty, else its "code" looked up by integer; then the
// value's text when not empty; else the default.
QString readScheduleCode(const backend::Json &value, const QString &defaultCode);

// Visibility in the editor: a map's "name" only when it is a non-blank text, else its "code" only
// when it is an integer 0, 1 or 2; otherwise the value's text when not empty; else PRIVATE.
QString readScheduleVisibility(const backend::Json &value);

}  // namespace kestrin::schedule
