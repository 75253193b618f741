#pragma once
// Tolerant readers of backend JSON. The backend sends the same field as a number in one reply and
// as a text in the next, booleans as "1" or "true", and sometimes a map flattened into a text;
// every parser reads backend values only through these functions.

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace kestrin::backend {

// Key order and 3 vs 3.0 survive a round trip through this type.
using Json = nlohmann::ordered_json;

// The value under key of a map; JSON null when the value is not a map or has no such key.
const Json &jsonAt(const Json &map, std::string_view key);

// Text form of a value: texts as they are, integers in decimal, floating numbers in their shortest
// round-trip form with a decimal point or exponent (12.0, 1e+21), booleans true/false, lists and
// maps as a bracketed listing. None for null.
std::optional<QString> jsonTextForm(const Json &value);

QString textOrFallback(const Json &value, const QString &fallback = QString());
std::optional<QString> textOrNull(const Json &value);
// What a form sends for an optional text field: the trimmed text, or null when it is blank.
Json nullIfBlank(const QString &text);
// Integer readers: a number outside the range of qint64 (1e19, 1.5e300), like a text that does
// not fit, reads as absent (none, or the fallback).
std::optional<qint64> readIntValue(const Json &value);
qint64 readJsonInt(const Json &value, qint64 fallback = 0);
std::optional<qint64> readJsonOptionalInt(const Json &value);
double readJsonDouble(const Json &value, double fallback = 0);
bool readJsonBool(const Json &value, bool fallback = false);
// JSON maps always have text keys, so a map is returned as it is; anything else gives an empty map.
Json asStringKeyedMap(const Json &value);
QString firstFilledText(const QStringList &texts, const QString &fallback);
QString readJsonCode(const Json &value, const QString &fallback = QString());
QString readJsonValueLabel(const Json &value, const QString &fallback = QString());
// A read integer narrowed to int; none when there is none or it does not fit.
std::optional<int> intIfFits(std::optional<qint64> value);
// The pages of pageSize rows that total rows fill: at least 1, at most the int range, with no sum
// that could leave 64 bits for a total near the limit.
int pageCountFor(qint64 total, qint64 pageSize);

// How deep outside JSON may nest (lists and maps inside one another). Deeper input is refused
// as malformed, so that no reader, copy or listing of a decoded value runs the stack out.
inline constexpr int kJsonNestingLimit = 200;

// What becomes of a text that nests deeper than kJsonNestingLimit: refused whole (one message, one
// stored record), or decoded without the lists and maps past the limit, a list losing such an element
// and a map such a member (a reply gathering many records, so that one crafted record does not take the
// others with it).
enum class DeepJson { refuseWhole, leaveOut };

// The one decoder of outside JSON (replies, message payloads, stored and saved texts): the value, or
// none when the text is not JSON (or nests too deep and is refused whole). Never throws.
std::optional<Json> decodeJsonText(std::string_view text, DeepJson deep = DeepJson::refuseWhole);
// A map as it is; a text that decodes to a map; anything else (a text that does not decode
// included) an empty map.
Json asJsonMap(const Json &value);
// A list as it is; a text that decodes to a list; anything else an empty list.
Json asJsonList(const Json &value);
// Each entry of asJsonList(list), as a map (asJsonMap), read by read.
template <typename Reader>
auto readJsonMapList(const Json &list, Reader read) -> QList<std::invoke_result_t<Reader, const Json &>>
{
    QList<std::invoke_result_t<Reader, const Json &>> entries;
    for (const Json &entry : asJsonList(list))
        entries.append(read(asJsonMap(entry)));
    return entries;
}

// Integer literal: blanks, optional sign, decimal digits or 0x + hex digits, blanks.
std::optional<qint64> parseIntegerLiteral(const QString &text);
// Strict decimal integer: an optional sign and decimal digits, nothing else (no blanks, no "12.0",
// no "0x1F").
std::optional<qint64> parseDecimalInteger(const QString &text);
// Decimal literal: blanks, optional sign, digits with fraction and exponent, NaN or Infinity, blanks.
std::optional<double> parseDecimalLiteral(const QString &text);

// Converts between QString and the UTF-8 std::string that Json holds.
inline std::string toJsonString(const QString &text) { return text.toStdString(); }
inline QString fromJsonString(const std::string &text) { return QString::fromStdString(text); }

} // namespace kestrin::backend
