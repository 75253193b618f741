/*
 * Converts schedule events between the backend's JSON and the structs the editor works on. Reading
 * is lenient: values of the wrong shape become empty maps, empty lists or default codes rather
 * than errors. Writing goes the other way through scheduleWriteBody(), which trims the texts and
 * turns the text codes into the backend's integers. The member tree of a reply is flattened here
 * too, into options for picking a participant.
 */
#include "app/schedule/schedule_records.h"

#include "app/schedule/schedule_codes.h"
#include "app/ui/format/typed_number.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace kestrin::schedule {

Json asScheduleJsonMap(const Json &value) { return value.is_object() ? value : Json::object(); }

QString scheduleText(const Json &map, std::string_view key)
{
    return backend::textOrFallback(backend::jsonAt(map, key)).trimmed();
}

QList<Json> scheduleMapList(const Json &map, std::string_view key)
{
    QList<Json> items;
    const Json &list = backend::jsonAt(map, key);
    if (!list.is_array())
        return items;
    // An item that is no map keeps its place as an empty map, so the result has as many items as
    // the list.
    for (const Json &item : list)
        items.append(asScheduleJsonMap(item));
    return items;
}

std::optional<qint64> scheduleEventId(const Json &event) { return scheduleInteger(backend::jsonAt(event, "id")); }

QColor scheduleDisplayColour(const QString &text)
{
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // The "#" signs go before the length test, so "#5C8EF2" passes as 5C8EF2 and gives red 92,
    // green 142, blue 242. A short form such as "#FFF" leaves three digits and gets the fallback
    // colour.
    const QString digits = QString(text).remove(QLatin1Char('#'));
    if (!sixHex.match(digits).hasMatch())
        return QColor(0x4F, 0x7C, 0xC2);
    // This QColor constructor ignores the alpha byte, which is 0 for six digits, so the colour
    // comes out opaque.
    return QColor(QRgb(digits.toUInt(nullptr, 16)));
}

ScheduleParticipantInput readParticipantRow(const Json &item)
{
    ScheduleParticipantInput row;
    row.userId = scheduleInteger(backend::jsonAt(item, "userId"));
    row.name = scheduleText(item, "userName");
    // The row holds the code as text; the default is handed to readScheduleCode() for values it
    // cannot read. participantToJson() turns the text back into an integer.
    row.role = readScheduleCode(backend::jsonAt(item, "roleCode"), QStringLiteral("ATTENDEE"));
    row.responseStatus = readScheduleCode(backend::jsonAt(item, "responseStatus"), QStringLiteral("PENDING"));
    return row;
}

ScheduleReminderRow readReminderRow(const Json &item)
{
    ScheduleReminderRow row;
    row.reminderType = readScheduleCode(backend::jsonAt(item, "reminderType"), QStringLiteral("APP"));
    row.remindAt = readScheduleTime(scheduleText(item, "remindAt"));
    row.remark = scheduleText(item, "remark");
    return row;
}

ScheduleRelationRow readRelationRow(const Json &item)
{
    ScheduleRelationRow row;
    row.relationType = readScheduleCode(backend::jsonAt(item, "relationType"), QStringLiteral("PROJECT"));
    row.relationNo = scheduleText(item, "relationNo");
    row.relationTitle = scheduleText(item, "relationTitle");
    // Kept as text while it is edited; relationToJson() parses it when the event is written.
    row.relationId = scheduleText(item, "relationId");
    return row;
}

Json participantToJson(const ScheduleParticipantInput &row)
{
    Json json = Json::object();
    // A row without a picked member still writes the key, with null as its value.
    json["userId"] = row.userId ? Json(*row.userId) : Json(nullptr);
    json["userName"] = backend::toJsonString(row.name.trimmed());
    json["roleCode"] = scheduleCodeInteger(ScheduleEnum::participantRole, row.role);
    json["responseStatus"] = scheduleCodeInteger(ScheduleEnum::responseStatus, row.responseStatus);
    return json;
}

Json reminderToJson(const ScheduleReminderRow &row)
{
    Json json = Json::object();
    json["reminderType"] = scheduleCodeInteger(ScheduleEnum::reminderType, row.reminderType);
    json["remindAt"] = row.remindAt ? Json(backend::toJsonString(formatScheduleTime(*row.remindAt))) : Json(nullptr);
    json["remark"] = backend::toJsonString(row.remark.trimmed());
    return json;
}

int relationTypeCode(const QString &code) { return scheduleCodeInteger(ScheduleEnum::relationType, code); }

Json relationToJson(const ScheduleRelationRow &row)
{
    Json json = Json::object();
    json["relationType"] = relationTypeCode(row.relationType);
    json["relationNo"] = backend::toJsonString(row.relationNo.trimmed());
    json["relationTitle"] = backend::toJsonString(row.relationTitle.trimmed());
    // The integer kind reads within 64 bits, so its digits are the id's.
    const std::optional<ui::Quantity> id = ui::typedNumberValue(row.relationId, ui::NumberKind::integer);
    // Text that does not read as an integer is sent as null instead of stopping the write.
    json["relationId"] = id ? Json(qint64(id->units)) : Json(nullptr);
    return json;
}

Json scheduleWriteBody(const ScheduleEventForm &form)
{
    Json participants = Json::array();
    for (const ScheduleParticipantInput &row : form.participants)
        if (row.role != QLatin1String("OWNER"))
            participants.push_back(participantToJson(row));
    Json reminders = Json::array();
    for (const ScheduleReminderRow &row : form.reminders)
        reminders.push_back(reminderToJson(row));
    Json relations = Json::array();
    for (const ScheduleRelationRow &row : form.relations)
        relations.push_back(relationToJson(row));
    const QString colour = form.color.trimmed();
    Json body = Json::object();
    body["title"] = backend::toJsonString(form.title.trimmed());
    body["description"] = backend::toJsonString(form.description.trimmed());
    body["startTime"] = backend::toJsonString(formatScheduleTime(form.start));
    body["endTime"] = backend::toJsonString(formatScheduleTime(form.end));
    body["allDay"] = form.allDay;
    // The form has no time zone of its own, so every body carries this fixed one.
    body["timezone"] = backend::toJsonString(kScheduleTimezone);
    body["location"] = backend::toJsonString(form.location.trimmed());
    // A colour of spaces only is empty after trimming and is replaced by the default too.
    body["color"] = backend::toJsonString(colour.isEmpty() ? kScheduleDefaultColour : colour);
    body["visibility"] = scheduleCodeInteger(ScheduleEnum::visibility, form.visibility);
    // The three arrays are written even when empty, as [] rather than as a missing key. They are
    // moved, so they must not be read after this point.
    body["participants"] = std::move(participants);
    body["reminders"] = std::move(reminders);
    body["relations"] = std::move(relations);
    return body;
}

QList<ui::SelectOption> parseParticipantOptions(const Json &reply)
{
    QList<ui::SelectOption> options;
    const Json &data = backend::jsonAt(reply, "data");
    if (!data.is_array())
        return options;
    QSet<qint64> seen;
    // Depth-first without recursion: the nodes still to visit, the next one last.
    QList<const Json *> pending;
    // Pushed in reverse because takeLast() takes from the end: the first root is visited first.
    for (auto it = data.rbegin(); it != data.rend(); ++it)
        pending.append(&*it);
    while (!pending.isEmpty()) {
        const Json *node = pending.takeLast();
        std::optional<qint64> id;
        // The first key that gives an integer wins: without "id", a "userId" of 12 is used even if
        // "value" is 99. An "id" of 0 also ends the search, and the node is then dropped below.
        for (const char *key : {"id", "userId", "value"})
            if (!id)
                id = scheduleInteger(backend::jsonAt(*node, key));
        QStringList names;
        for (const char *key : {"nickname", "realName", "userName", "name", "label"})
            names.append(backend::textOrFallback(backend::jsonAt(*node, key)));
        const QString label = backend::firstFilledText(names, QString()).trimmed();
        // An id is marked as seen only when its node is accepted, so a nameless node does not
        // block a later named one with the same id.
        if (id && *id > 0 && !label.isEmpty() && !seen.contains(*id)) {
            seen.insert(*id);
            options.append({*id, label});
        }
        // Collected outside the test above, so a dropped node, such as a department without a
        // usable id, still has its children visited.
        QList<const Json *> children;
        for (const char *key : {"children", "items", "userList"}) {
            const Json &list = backend::jsonAt(*node, key);
            if (list.is_array())
                for (const Json &child : list)
                    children.append(&child);
        }
        // With B and C under "children" and D under "items", the push order is D, C, B. B comes
        // off next, and its whole subtree is finished before C.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.append(*it);
    }
    return options;
}

}  // namespace kestrin::schedule
