/*
 * Translates the schedule's enumeration values between the backend's forms, text codes, integers
 * and Chinese labels, by searching one constant table. For display, scheduleDisplayCode extracts a
 * code and scheduleLabel turns it into text. For the editor, readScheduleCode and
 * readScheduleVisibility extract a code, and scheduleCodeInteger gives the number to write for it.
 * Unknown values do not raise errors: each function has its own fallback, and the fallbacks for
 * reading and writing share the codes in writeDefault.
 */
#include "app/schedule/schedule_codes.h"

#include <QList>

namespace kestrin::schedule {

namespace {

using backend::Json;

// One row of the table. Code and label point to string literals, so rows own no text; codes must
// stay plain Latin-1 because they are compared as QLatin1String, while labels are decoded as
// UTF-8.
struct CodeEntry {
    ScheduleEnum kind;
    const char *code;
    // Empty where the table knows no number for the code: such a row is found by its text but
    // never by an integer.
    std::optional<int> integer;
    const char *label;
};

const QList<CodeEntry> &codeTable()
{
    // Built on first use and constant afterwards, which is why findCode may hand out pointers into
    // it.
    static const QList<CodeEntry> table{
        {ScheduleEnum::status, "DRAFT", std::nullopt, "草稿"},
        {ScheduleEnum::status, "CONFIRMED", std::nullopt, "已确认"},
        {ScheduleEnum::status, "IN_PROGRESS", std::nullopt, "进行中"},
        {ScheduleEnum::status, "COMPLETED", 3, "已完成"},
        {ScheduleEnum::status, "CANCELLED", 4, "已取消"},
        {ScheduleEnum::visibility, "PRIVATE", 0, "仅自己可见"},
        {ScheduleEnum::visibility, "TEAM", 1, "团队可见"},
        {ScheduleEnum::visibility, "ORG", 2, "组织可见"},
        {ScheduleEnum::participantRole, "OWNER", 0, "负责人"},
        {ScheduleEnum::participantRole, "ATTENDEE", 1, "参与人"},
        {ScheduleEnum::participantRole, "OPTIONAL", 2, "可选参与人"},
        {ScheduleEnum::responseStatus, "PENDING", 0, "待响应"},
        {ScheduleEnum::responseStatus, "ACCEPTED", 1, "已接受"},
        {ScheduleEnum::responseStatus, "DECLINED", 2, "已拒绝"},
        {ScheduleEnum::reminderType, "APP", 0, "App提醒"},
        {ScheduleEnum::reminderType, "IM", 1, "IM提醒"},
        {ScheduleEnum::reminderType, "SYSTEM_NOTICE", 2, "系统通知"},
        {ScheduleEnum::reminderStatus, "PENDING", std::nullopt, "待发送"},
        {ScheduleEnum::reminderStatus, "SENT", std::nullopt, "已发送"},
        {ScheduleEnum::reminderStatus, "FAILED", std::nullopt, "发送失败"},
        {ScheduleEnum::relationType, "WORKFLOW", 0, "审批流程"},
        {ScheduleEnum::relationType, "SALES_ORDER", 1, "销售订单"},
        {ScheduleEnum::relationType, "PROJECT", 2, "项目"},
        {ScheduleEnum::relationType, "CONTRACT", 3, "合同"},
        {ScheduleEnum::relationType, "CUSTOMER", 4, "客户"},
        {ScheduleEnum::sourceType, "WORKFLOW", std::nullopt, "审批关联"},
        {ScheduleEnum::sourceType, "BUSINESS", std::nullopt, "业务关联"},
        {ScheduleEnum::sourceType, "SYSTEM", std::nullopt, "系统生成"},
        {ScheduleEnum::sourceType, "MANUAL", std::nullopt, "手工创建"},
    };
    return table;
}

// The kind is part of the match because codes repeat across enumerations: PENDING is "待响应" as a
// response status and "待发送" as a reminder status. The result is null when no row fits, and callers
// must test for that.
const CodeEntry *findCode(ScheduleEnum kind, const QString &code)
{
    for (const CodeEntry &entry : codeTable())
        if (entry.kind == kind && code == QLatin1String(entry.code))
            return &entry;
    return nullptr;
}

// The code written in place of one outside the table.
const char *writeDefault(ScheduleEnum kind)
{
    switch (kind) {
    case ScheduleEnum::visibility:
        return "PRIVATE";
    case ScheduleEnum::participantRole:
        return "ATTENDEE";
    case ScheduleEnum::responseStatus:
        return "PENDING";
    case ScheduleEnum::reminderType:
        return "APP";
    case ScheduleEnum::relationType:
        return "PROJECT";
    default:
        return "";
    }
}

std::optional<ScheduleEnum> tableOfDefault(const QString &defaultCode)
{
    // Reverses writeDefault for the five enumerations that have a default code. This works only
    // while those codes differ from one another; if two were equal, the earlier kind in this list
    // would be taken. A new default must be added to this list as well.
    for (const ScheduleEnum kind : {ScheduleEnum::visibility, ScheduleEnum::participantRole, ScheduleEnum::responseStatus,
                                    ScheduleEnum::reminderType, ScheduleEnum::relationType})
        if (defaultCode == QLatin1String(writeDefault(kind)))
            return kind;
    return std::nullopt;
}

QString trimmedText(const Json &value) { return backend::textOrFallback(value).trimmed(); }

}  // namespace

std::optional<qint64> scheduleInteger(const Json &value)
{
    if (value.is_number_integer())
        return backend::readIntValue(value);
    return backend::parseDecimalInteger(backend::textOrFallback(value).trimmed());
}

QString scheduleLabel(ScheduleEnum kind, const QString &code)
{
    if (code.isEmpty()) {
        if (kind == ScheduleEnum::visibility)
            return QStringLiteral("仅自己可见");
        return kind == ScheduleEnum::sourceType ? QString() : QStringLiteral("未设置");
    }
    if (const CodeEntry *entry = findCode(kind, code))
        return QString::fromUtf8(entry->label);
    return kind == ScheduleEnum::sourceType ? QString() : code;
}

int scheduleCodeInteger(ScheduleEnum kind, const QString &code)
{
    const CodeEntry *entry = findCode(kind, code);
    // Falls back both for a code outside the table and for a row without a number. An unknown
    // participant role, for example, is looked up again as ATTENDEE and gives 1.
    if (!entry || !entry->integer)
        entry = findCode(kind, QLatin1String(writeDefault(kind)));
    // Ends at 0 when the default lookup gives no number either.
    return entry && entry->integer ? *entry->integer : 0;
}

std::optional<QString> scheduleCodeOfInteger(ScheduleEnum kind, qint64 integer)
{
    // Integers are unique within one enumeration, so the first match is the only one. Relation
    // type 3 gives CONTRACT; status 1 gives nothing, since only COMPLETED and CANCELLED carry a
    // number there.
    for (const CodeEntry &entry : codeTable())
        if (entry.kind == kind && entry.integer && *entry.integer == integer)
            return QString::fromUtf8(entry.code);
    return std::nullopt;
}

QString scheduleDisplayCode(const Json &value)
{
    if (value.is_object()) {
        // The map's "code" is not consulted for display: {"name": "", "value": "TEAM"} gives TEAM
        // through the second key.
        const QString name = trimmedText(backend::jsonAt(value, "name"));
        if (!name.isEmpty())
            return name;
        return trimmedText(backend::jsonAt(value, "value"));  // a map's own text form is no code
    }
    return trimmedText(value);
}

std::optional<qint64> scheduleStatusInteger(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    return scheduleInteger(backend::jsonAt(value, "code"));
}

QString readScheduleCode(const Json &value, const QString &defaultCode)
{
    if (value.is_object()) {
        const QString name = trimmedText(backend::jsonAt(value, "name"));
        // The name is returned without a look at the table, so an unknown code survives in the
        // form; it is replaced by the default only when scheduleCodeInteger turns it into a
        // number.
        if (!name.isEmpty())
            return name;
        // The default code doubles as the choice of table. With ATTENDEE as default, {"code": 2}
        // is looked up among the participant roles and gives OPTIONAL; {"code": 9} has no row and
        // gives ATTENDEE.
        const std::optional<ScheduleEnum> kind = tableOfDefault(defaultCode);
        if (const std::optional<qint64> integer = scheduleInteger(backend::jsonAt(value, "code")); kind && integer)
            if (std::optional<QString> code = scheduleCodeOfInteger(*kind, *integer))
                return *code;
        return defaultCode;  // a map's own text form is no code
    }
    const QString text = trimmedText(value);
    return text.isEmpty() ? defaultCode : text;
}

QString readScheduleVisibility(const Json &value)
{
    if (value.is_object()) {
        const Json &name = backend::jsonAt(value, "name");
        // Stricter than readScheduleCode: a name that is not a JSON string is passed over, and a
        // code must be a JSON integer. So {"code": 1} gives TEAM, but {"code": "1"} gives PRIVATE,
        // where readScheduleCode would have parsed the text.
        if (name.is_string() && !trimmedText(name).isEmpty())
            return trimmedText(name);
        const Json &code = backend::jsonAt(value, "code");
        if (code.is_number_integer())
            if (const std::optional<QString> known = scheduleCodeOfInteger(ScheduleEnum::visibility, code.get<qint64>()))
                return *known;
        return QStringLiteral("PRIVATE");
    }
    const QString text = trimmedText(value);
    return text.isEmpty() ? QStringLiteral("PRIVATE") : text;
}

}  // namespace kestrin::schedule
