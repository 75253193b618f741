#include "app/approval/approval_value_readers.h"

#include "app/ui/format/date_format.h"
#include "app/ui/format/zone_offsets.h"

#include <algorithm>

namespace kestrin::approval {

using kestrin::backend::jsonTextForm;

std::optional<QString> nonEmptyText(const Json &value) { return kestrin::backend::textOrNull(value); }

QString textOrDefault(const Json &value, const QString &fallback) { return nonEmptyText(value).value_or(fallback); }

std::optional<QString> firstNonBlankText(std::initializer_list<std::optional<QString>> texts)
{
    for (const auto &text : texts) {
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return std::nullopt;
}

std::optional<QString> firstTextOf(const Json &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (auto text = nonEmptyText(jsonAt(map, key)))
            return text;
    }
    return std::nullopt;
}

std::optional<std::string_view> asciiText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    std::string_view text = value.get_ref<const std::string &>();
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    // The blanks QString::trimmed() takes off, within ASCII.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<qint64> parseOptionalId(const Json &value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return kestrin::backend::readIntValue(value);
    const auto text = jsonTextForm(value);
    if (!text)
        return std::nullopt;
    return kestrin::backend::parseIntegerLiteral(*text);
}

qint64 parseIdOrZero(const Json &value) { return parseOptionalId(value).value_or(0); }

bool isTrueFlag(const Json &value) { return value.is_boolean() && value.get<bool>(); }

std::optional<QString> statusSourceText(const Json &value)
{
    if (value.is_object())
        return firstTextOf(value, {"value", "label", "name"});
    return nonEmptyText(value);
}

std::optional<QDateTime> parseTaskTime(const Json &value)
{
    // Lists run to thousands of rows with several times each: one table of zone offsets for all of
    // them, and the reply's own bytes read in place.
    if (const auto ascii = asciiText(value)) {
        if (ascii->empty())
            return std::nullopt;
        return kestrin::ui::parseDateTimeText(QLatin1String(ascii->data(), qsizetype(ascii->size())),
                                              kestrin::ui::heldZoneOffsets());
    }
    const auto text = nonEmptyText(value);
    if (!text)
        return std::nullopt;
    return kestrin::ui::parseDateTimeText(*text, kestrin::ui::heldZoneOffsets());
}

QString displayTextOf(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("-");
    if (value.is_array()) {
        QStringList items;
        for (const Json &item : value)
            items.append(displayTextOf(item));
        return items.join(QStringLiteral("、"));
    }
    if (value.is_object()) {
        QStringList pairs;
        for (auto it = value.begin(); it != value.end(); ++it)
            pairs.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + displayTextOf(it.value()));
        return pairs.join(QStringLiteral("；"));
    }
    return jsonTextForm(value).value_or(QStringLiteral("-"));
}

std::optional<QString> firstStringFormOf(const Json &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (auto text = jsonTextForm(jsonAt(map, key)))
            return text;
    }
    return std::nullopt;
}

QString stringFormOf(const Json &value) { return jsonTextForm(value).value_or(QStringLiteral("null")); }

}  // namespace kestrin::approval
