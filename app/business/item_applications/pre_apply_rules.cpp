/*
 * Turns loosely typed application JSON into what the pages show and allow: labels, colours,
 * permissions, list items and detail rows. One value may come in several shapes, such as a status
 * given as object, name or number, and the readers here reduce them to one result, with a dash, a
 * default or nullopt for what they cannot read. The status label is the hub: colour and the draft
 * test are both derived from it, and the draft test opens edit and delete. Detail rows are chosen
 * by the normalized type and put together from the small formatters. The only lasting data are
 * constant tables built on first use.
 */
#include "app/business/item_applications/pre_apply_rules.h"

#include "app/backend/pre_apply_type.h"
#include "app/ui/format/date_format.h"

#include <cmath>

namespace kestrin::business::preapply {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

const QColor kPreApplyGrey(QStringLiteral("#667085"));

struct PreApplyStatusEntry
{
    const char *code;
    QString label;
    QColor color;
};

// The order is part of the data: a numeric status is the row's position plus one, so 1 is DRAFT, 3
// is APPROVED and 8 is FINISHED. Inserting or moving a row shifts the meaning of every code after
// it. The labels must stay distinct too, because preApplyStatusColor finds its row by label.
const QList<PreApplyStatusEntry> &preApplyStatusTable()
{
    static const QList<PreApplyStatusEntry> table = {
        {"DRAFT", QStringLiteral("草稿"), QColor("#667085")},     {"APPROVAL", QStringLiteral("审批中"), QColor("#B45309")},
        {"APPROVED", QStringLiteral("已通过"), QColor("#15803D")}, {"REJECTED", QStringLiteral("已驳回"), QColor("#B42318")},
        {"WITHDRAWN", QStringLiteral("已撤回"), QColor("#5B5FC7")}, {"CANCELLED", QStringLiteral("已取消"), QColor("#B42318")},
        {"EXECUTING", QStringLiteral("执行中"), QColor("#15803D")}, {"FINISHED", QStringLiteral("已完成"), QColor("#15803D")},
    };
    return table;
}

QString preApplyText(const Json &map, const char *key) { return textOrFallback(jsonAt(map, key)); }

QString preApplyTextOrDash(const Json &map, const char *key)
{
    return textOrFallback(jsonAt(map, key), QStringLiteral("-"));
}

// Takes the first map's text and turns to the second only when that is empty; the dash appears
// when both are. The detail rows use it to prefer a type's own field over the general one on the
// item.
QString preApplyEither(const Json &first, const char *firstKey, const Json &second, const char *secondKey)
{
    const QString a = preApplyText(first, firstKey);
    if (!a.isEmpty())
        return a;
    return preApplyTextOrDash(second, secondKey);
}

}  // namespace

// The first entry has no value and stands for "no filter", so lookups by code skip it. LEAVE must
// stay at index 1, where preApplyTypeOption takes its fallback.
const QList<PreApplyOption> &preApplyTypeOptions()
{
    static const QList<PreApplyOption> options = {
        {std::nullopt, QStringLiteral("全部类型"), QColor("#667085"), QStringLiteral("apps")},
        {QStringLiteral("LEAVE"), QStringLiteral("请假"), QColor("#C2410C"), QStringLiteral("event_busy")},
        {QStringLiteral("OVERTIME"), QStringLiteral("加班"), QColor("#7C3AED"), QStringLiteral("more_time")},
        {QStringLiteral("TRAVEL"), QStringLiteral("出差"), QColor("#2563EB"), QStringLiteral("flight_takeoff")},
        {QStringLiteral("CAR_USE"), QStringLiteral("用车"), QColor("#0F766E"), QStringLiteral("directions_car")},
        {QStringLiteral("SEAL_USE"), QStringLiteral("用印"), QColor("#BE123C"), QStringLiteral("approval")},
        {QStringLiteral("PURCHASE"), QStringLiteral("采购"), QColor("#15803D"), QStringLiteral("shopping_bag")},
    };
    return options;
}

// Offers the first five statuses of the status table; cancelled, executing and finished have
// labels there but no filter entry. The nullopt of the first entry makes preApplyPageQuery leave
// the parameter out.
const QList<PreApplyOption> &preApplyStatusOptions()
{
    static const QList<PreApplyOption> options = {
        {std::nullopt, QStringLiteral("全部状态"), QColor("#667085"), QStringLiteral("apps")},
        {QStringLiteral("DRAFT"), QStringLiteral("草稿"), QColor("#667085"), QStringLiteral("edit_note")},
        {QStringLiteral("APPROVAL"), QStringLiteral("审批中"), QColor("#B45309"), QStringLiteral("hourglass_empty")},
        {QStringLiteral("APPROVED"), QStringLiteral("已通过"), QColor("#15803D"), QStringLiteral("check_circle")},
        {QStringLiteral("REJECTED"), QStringLiteral("已驳回"), QColor("#B42318"), QStringLiteral("cancel")},
        {QStringLiteral("WITHDRAWN"), QStringLiteral("已撤回"), QColor("#5B5FC7"), QStringLiteral("undo")},
    };
    return options;
}

QString normalizePreApplyType(const Json &item) { return backend::normalizePreApplyType(item); }

// The reference points into the static list, so it stays valid after the call.
const PreApplyOption &preApplyTypeOption(const QString &code)
{
    for (const PreApplyOption &option : preApplyTypeOptions())
        if (option.value && *option.value == code)
            return option;
    // An unknown code is shown as leave, the same default preApplyDetailRows ends with. Callers
    // that must tell an unknown code apart ask isPreApplyTypeCode.
    return preApplyTypeOptions().at(1);
}

// The match is exact and case-sensitive, and the "全部类型" entry never counts because it has no
// value.
bool isPreApplyTypeCode(const QString &code)
{
    for (const PreApplyOption &option : preApplyTypeOptions())
        if (option.value && *option.value == code)
            return true;
    return false;
}

QString preApplyTypeDescription(const QString &code)
{
    if (code == QLatin1String("LEAVE"))
        return QStringLiteral("年假、病假、调休、事假等离岗前审批");
    if (code == QLatin1String("OVERTIME"))
        return QStringLiteral("工作日延时、周末加班、节假日值守");
    if (code == QLatin1String("TRAVEL"))
        return QStringLiteral("客户拜访、项目驻场、商务出行");
    if (code == QLatin1String("CAR_USE"))
        return QStringLiteral("公务出行、接待安排、项目外勤");
    if (code == QLatin1String("SEAL_USE"))
        return QStringLiteral("合同、证明、介绍信等印章使用");
    if (code == QLatin1String("PURCHASE"))
        return QStringLiteral("办公物资、服务采购、设备申购");
    // An unknown code gets a neutral text here, not the one for leave.
    return QStringLiteral("事项申请");
}

QString preApplyStatusLabel(const Json &item)
{
    const Json &status = jsonAt(item, "status");
    if (status.is_object()) {
        // A label sent by the server wins over the local table, even when a code comes with it.
        const QString value = textOrFallback(jsonAt(status, "value"));
        if (!value.isEmpty())
            return value;
        // The range check guards the table index: code 3 reads row 2, "已通过", while 0 or 9 gives a
        // dash. An object with neither label nor readable code goes on to the text handling below.
        if (const auto code = readOptionalInt(jsonAt(status, "code")))
            return *code >= 1 && *code <= 8 ? preApplyStatusTable().at(int(*code - 1)).label : QStringLiteral("-");
    }
    const QString text = textOrFallback(status);
    // A status without text counts as a draft. preApplyIsDraft then holds as well, which opens
    // edit and delete for the item.
    if (text.isEmpty())
        return preApplyStatusTable().at(0).label;
    // Names match in any case and numbers match as text, so "approved" and "3" both give "已通过".
    // Text that matches no row is shown as it came.
    const QString upper = text.toUpper();
    for (int i = 0; i < preApplyStatusTable().size(); ++i) {
        const PreApplyStatusEntry &entry = preApplyStatusTable().at(i);
        if (upper == QLatin1String(entry.code) || upper == QString::number(i + 1))
            return entry.label;
    }
    return text;
}

// Reads the code from the status object, else from the item's statusCode. A bare status such as
// "1" is not looked at here; preApplyStatusLabel covers that form.
std::optional<qint64> preApplyStatusCode(const Json &item)
{
    const Json &status = jsonAt(item, "status");
    // The empty Json makes this expression a temporary, so code is bound to a copy that lives
    // until the function returns.
    const Json &code = status.is_object() ? jsonAt(status, "code") : Json();
    return readOptionalInt(code.is_null() ? jsonAt(item, "statusCode") : code);
}

// Goes by label and not by code, so a server label outside the table gets grey even when its code
// is known.
QColor preApplyStatusColor(const Json &item)
{
    const QString label = preApplyStatusLabel(item);
    for (const PreApplyStatusEntry &entry : preApplyStatusTable())
        if (entry.label == label)
            return entry.color;
    return kPreApplyGrey;
}

// Accepts true, 1, 1.0, "true" and "1". Everything else is false, including null, 2 and "TRUE", so
// a flag in an unexpected form grants nothing.
bool readPreApplyFlag(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<qint64>() == 1;
    if (value.is_number_float())
        return value.get<double>() == 1.0;
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        return text == "true" || text == "1";
    }
    return false;
}

namespace {
bool preApplyIsDraft(const Json &item)
{
    // Both signs are needed: the code may say 1 under a server label of its own, and a status sent
    // as plain text may come with no code at all.
    return preApplyStatusCode(item) == 1 || preApplyStatusLabel(item) == QStringLiteral("草稿");
}
}  // namespace

// A draft can be edited even when canEdit is false or absent; deleting follows the same rule.
bool canEditPreApply(const Json &item) { return readPreApplyFlag(jsonAt(item, "canEdit")) || preApplyIsDraft(item); }
bool canDeletePreApply(const Json &item) { return readPreApplyFlag(jsonAt(item, "canDelete")) || preApplyIsDraft(item); }
// Revoking has no such shortcut: only the server's flag opens it.
bool canRevokePreApply(const Json &item) { return readPreApplyFlag(jsonAt(item, "canRevoke")); }

std::optional<qint64> readOptionalInt(const Json &value)
{
    // A boolean is not a count here, so true does not become 1 as it does in readPreApplyFlag.
    if (value.is_null() || value.is_boolean())
        return std::nullopt;
    if (value.is_number())
        return backend::readIntValue(value);  // beyond the 64-bit range: absent
    if (!value.is_string())
        return std::nullopt;
    // Numbers sent as text are trimmed first, so " 12 " reads as 12.
    return backend::parseDecimalInteger(backend::fromJsonString(value.get<std::string>()).trimmed());
}

QList<Json> readPreApplyPage(const Json &response)
{
    const Json &data = jsonAt(response, "data");
    // list may point into this map, so page has to live until the loop at the end is done.
    const Json page = backend::asStringKeyedMap(data);
    const Json *list = nullptr;
    // The first of these names that holds an array wins, even an empty one; a later name is tried
    // only when the earlier one is no array. If none fits, data itself may be the list.
    for (const char *key : {"records", "rows", "list"}) {
        if (jsonAt(page, key).is_array()) {
            list = &jsonAt(page, key);
            break;
        }
    }
    if (!list && data.is_array())
        list = &data;
    QList<Json> items;
    if (!list)
        return items;
    // No entry is dropped, so the result has as many items as the server sent. fetchPage relies on
    // that when it compares the size with the total.
    for (const Json &entry : *list)
        items.append(backend::asStringKeyedMap(entry));
    return items;
}

std::optional<qint64> readPreApplyTotal(const Json &response)
{
    // The map is a temporary that ends with this statement; the count is read out by value before
    // then. Keeping a reference from jsonAt past this line would leave it dangling.
    const std::optional<qint64> count = readOptionalInt(jsonAt(backend::asStringKeyedMap(jsonAt(response, "data")), "total"));
    // A negative total is treated like a missing one, and fetchPage then does not take its rows
    // for the whole list.
    return count && *count >= 0 ? count : std::nullopt;
}

// From start A, end B and dayCount 3 comes "A 至 B · 3 天"; when both dates are equal the date
// stands once. With neither date the result is a dash, and dayCount is left out.
QString formatPreApplyDateRange(const Json &item)
{
    const QString start = preApplyText(item, "startDate");
    const QString end = preApplyText(item, "endDate");
    if (start.isEmpty() && end.isEmpty())
        return QStringLiteral("-");
    QString text = start;
    if (!end.isEmpty() && end != start)
        text = start + QStringLiteral(" 至 ") + end;
    if (const auto days = readOptionalInt(jsonAt(item, "dayCount")))
        text += QStringLiteral(" · %1 天").arg(*days);
    return text;
}

// Reads true, 1 and "1" as yes and false, 0 and "0" as no. Any other value, such as 2, is shown as
// its own text, or as a dash when it has none.
QString formatYesNo(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.is_number()) {
        if (value == 1)
            return QStringLiteral("是");
        if (value == 0)
            return QStringLiteral("否");
    }
    if (value.is_string()) {
        if (value == "1")
            return QStringLiteral("是");
        if (value == "0")
            return QStringLiteral("否");
    }
    return textOrFallback(value, QStringLiteral("-"));
}

QString formatValueWithUnit(const QString &value, const QString &unit)
{
    const QString trimmed = value.trimmed();
    // The unit is added only to a real value: " 8 " with "小时" gives "8 小时", and a blank gives a
    // bare dash.
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed + QLatin1Char(' ') + unit;
}

// Blank texts are dropped before joining, so a route with only one end shows no arrow. The texts
// that stay are not trimmed.
QString joinNonBlank(const QStringList &texts, const QString &separator)
{
    QStringList kept;
    for (const QString &text : texts)
        if (!text.trimmed().isEmpty())
            kept.append(text);
    return kept.isEmpty() ? QStringLiteral("-") : kept.join(separator);
}

// Each amount keeps its own label because blank ones are left out: transport 800 and other 200
// give "交通 800 / 其他 200".
QString formatTravelBudget(const Json &detail)
{
    QStringList parts;
    const QString transport = preApplyText(detail, "travelBudgetTransport");
    const QString stay = preApplyText(detail, "travelBudgetAccommodation");
    const QString other = preApplyText(detail, "travelBudgetOther");
    if (!transport.isEmpty())
        parts.append(QStringLiteral("交通 ") + transport);
    if (!stay.isEmpty())
        parts.append(QStringLiteral("住宿 ") + stay);
    if (!other.isEmpty())
        parts.append(QStringLiteral("其他 ") + other);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" / "));
}

std::optional<QDateTime> parseServerDateTime(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Trimming comes first so that the first space found is the one between date and time; it
    // becomes the ISO 8601 "T". Text without a space goes to the parser unchanged.
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space >= 0)
        trimmed[space] = QLatin1Char('T');
    return ui::parseDateTimeText(trimmed);
}

// Like parseServerDateTime but without the change of separator, as a plain date has no time part.
std::optional<QDateTime> parseServerDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return ui::parseDateTimeText(trimmed);
}

QList<PreApplyDetailRow> preApplyDetailRows(const Json &item)
{
    const QString type = normalizePreApplyType(item);
    // A missing detail becomes an empty map, so its fields show dashes and the fallbacks to the
    // item still work.
    const Json d = backend::asStringKeyedMap(jsonAt(item, "detail"));
    const auto of = [&d](const char *key) { return preApplyTextOrDash(d, key); };
    const auto dashIfBlank = [](const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; };
    // The travel period comes from the item's own dates, while most other rows read the detail.
    if (type == QLatin1String("TRAVEL"))
        return {{QStringLiteral("出差类型"), of("travelType")},
                {QStringLiteral("目的地"), of("destination")},
                {QStringLiteral("是否跨省"), formatYesNo(jsonAt(d, "crossProvince"))},
                {QStringLiteral("出行时间"), formatPreApplyDateRange(item)},
                {QStringLiteral("交通方式"), of("travelTransportMode")},
                {QStringLiteral("住宿标准"), of("hotelStandard")},
                {QStringLiteral("同行人员"), of("companionUsers")},
                {QStringLiteral("关联业务"), preApplyEither(d, "travelRelatedBusiness", item, "relatedProject")},
                {QStringLiteral("预算概览"), formatTravelBudget(d)},
                {QStringLiteral("行程说明"), preApplyEither(d, "travelItinerary", item, "summary")}};
    // Overtime keeps its start and end in the detail, so they are joined here and
    // formatPreApplyDateRange is not used.
    if (type == QLatin1String("OVERTIME"))
        return {{QStringLiteral("加班类型"), of("overtimeType")},
                {QStringLiteral("加班时间"),
                 joinNonBlank({preApplyText(d, "overtimeStartTime"), preApplyText(d, "overtimeEndTime")})},
                {QStringLiteral("加班时长"), formatValueWithUnit(preApplyText(d, "overtimeHours"), QStringLiteral("小时"))},
                {QStringLiteral("关联业务"), preApplyEither(d, "overtimeRelatedBusiness", item, "relatedProject")},
                {QStringLiteral("加班事由"), preApplyEither(d, "overtimeReason", item, "summary")}};
    // A purchase has no period; the item's startDate is shown as the expected arrival.
    if (type == QLatin1String("PURCHASE"))
        return {{QStringLiteral("期望到货"), preApplyTextOrDash(item, "startDate")},
                {QStringLiteral("采购分类"), of("purchaseCategory")},
                {QStringLiteral("付款方式"), of("purchasePaymentMethod")},
                {QStringLiteral("采购明细"), of("purchaseItemSummary")},
                {QStringLiteral("建议供应商"), of("supplierName")},
                {QStringLiteral("联系人"), of("supplierContact")},
                {QStringLiteral("关联项目"), preApplyTextOrDash(item, "relatedProject")},
                {QStringLiteral("采购原因"), preApplyEither(d, "purchaseReason", item, "summary")}};
    // Pickup A and destination B read "A → B", and hours and passengers get their unit only when
    // filled in.
    if (type == QLatin1String("CAR_USE"))
        return {{QStringLiteral("用车类型"), of("carUseType")},
                {QStringLiteral("用车时间"),
                 joinNonBlank({preApplyText(d, "carUseStartTime"), preApplyText(d, "carUseEndTime")})},
                {QStringLiteral("用车时长"),
                 formatValueWithUnit(preApplyText(d, "carUseDurationHours"), QStringLiteral("小时"))},
                {QStringLiteral("出行路线"),
                 joinNonBlank({preApplyText(d, "pickupLocation"), preApplyText(d, "destination")}, QStringLiteral(" → "))},
                {QStringLiteral("同行人数"), formatValueWithUnit(preApplyText(d, "passengerCount"), QStringLiteral("人"))},
                {QStringLiteral("用车事由"), preApplyEither(d, "vehicleUsage", item, "summary")}};
    if (type == QLatin1String("SEAL_USE"))
        return {{QStringLiteral("印章类型"), of("sealType")},
                {QStringLiteral("文件类型"), of("sealFileType")},
                {QStringLiteral("文件名称"), of("sealDocumentName")},
                {QStringLiteral("文件版本"), of("sealFileVersion")},
                {QStringLiteral("用印方式"), of("sealMethod")},
                {QStringLiteral("期望完成"), of("expectedCompletionTime")},
                {QStringLiteral("对方单位"), of("counterpartCompany")},
                {QStringLiteral("是否外带"), formatYesNo(jsonAt(d, "carryOut"))},
                {QStringLiteral("关联业务"), preApplyEither(d, "relatedBusinessRef", item, "relatedProject")},
                {QStringLiteral("用途说明"), preApplyEither(d, "sealPurpose", item, "summary")}};
    // Leave is also the default for any type not matched above, so a new type shows leave rows
    // until it gets its own branch.
    return {{QStringLiteral("请假类型"), of("leaveType")},
            {QStringLiteral("时间范围"), dashIfBlank(formatPreApplyDateRange(item))},
            {QStringLiteral("紧急联系人"), of("emergencyContact")},
            {QStringLiteral("联系电话"), of("contactPhone")},
            {QStringLiteral("补充说明"), of("remark")}};
}

}  // namespace kestrin::business::preapply
