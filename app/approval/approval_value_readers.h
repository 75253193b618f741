// The small readers every approval record uses on top of the shared JSON readers: what counts as a
// present text, an id, a flag, a time, and the display text of any value.
#pragma once

#include "app/backend/json_readers.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace kestrin::approval {

using Json = kestrin::backend::Json;
using kestrin::backend::jsonAt;

// The value's text trimmed; none for a missing value, JSON null or a blank text.
std::optional<QString> nonEmptyText(const Json &value);
// nonEmptyText, or the default.
QString textOrDefault(const Json &value, const QString &fallback = QString());
// The first entry that is not blank, trimmed; none when every entry is blank or missing.
std::optional<QString> firstNonBlankText(std::initializer_list<std::optional<QString>> texts);
// The text of value under each key in turn, the first present one.
std::optional<QString> firstTextOf(const Json &map, std::initializer_list<const char *> keys);

// The trimmed bytes of a JSON text made of ASCII characters only, read in place; none for any other
// value (those texts go through nonEmptyText).
std::optional<std::string_view> asciiText(const Json &value);

// An integer as it is; otherwise the integer literal of the value's text; none when it does not parse.
std::optional<qint64> parseOptionalId(const Json &value);
qint64 parseIdOrZero(const Json &value);

// True only for the JSON boolean true.
bool isTrueFlag(const Json &value);

// For a map the text of its "value", else "label", else "name"; for anything else its text.
std::optional<QString> statusSourceText(const Json &value);

// The text of the value parsed as an ISO-8601 date-time; none when missing or not a date-time.
std::optional<QDateTime> parseTaskTime(const Json &value);

// The display text of a form value: null "-"; a list item by item joined with "、"; a map as
// "key: value" pairs joined with "；"; anything else its text form, untrimmed (1.0 stays 1.0).
QString displayTextOf(const Json &value);

// The untrimmed text form of the first key present (not null) in the map; none when none is.
std::optional<QString> firstStringFormOf(const Json &map, std::initializer_list<const char *> keys);

// The text form of any value as the condition rules compare it: "null" for JSON null.
QString stringFormOf(const Json &value);

}  // namespace kestrin::approval
