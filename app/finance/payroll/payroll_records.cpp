/*
 * Turns the payroll backend's JSON into the records, items, summaries and tax adjustments the page
 * works with, and writes the editable part of them back as request bodies. Parsers first pass the
 * value through asStringKeyedMap, then read each field through a small helper that decides what a
 * wrong type becomes, so a bad field costs a default and not the whole record. Amounts go through
 * readPayrollAmount in both single fields and keyed maps. The writers are narrower than the
 * parsers: names, departments and totals come in but are not sent back. Nothing here keeps state
 * between calls.
 */
#include "app/finance/payroll/payroll_records.h"

namespace kestrin::finance {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::backend::readJsonInt;
using kestrin::backend::textOrFallback;
using kestrin::backend::textOrNull;

namespace {

// Flags compare with the JSON literals: a text "true" is not true.
bool payrollFlagOnlyIfTrue(const Json &map, const char *key)
{
    // The type check has to come first, because get<bool> throws on a value that is not a boolean.
    const Json &value = jsonAt(map, key);
    return value.is_boolean() && value.get<bool>();
}

// The opposite default to payrollFlagOnlyIfTrue: just the JSON literal false turns the flag off,
// so null, 0 or the text "false" all read as true. Choosing between the two helpers sets what a
// malformed flag means.
bool payrollFlagUnlessFalse(const Json &map, const char *key)
{
    const Json &value = jsonAt(map, key);
    return !(value.is_boolean() && !value.get<bool>());
}

// For texts that are shown: the dash stands in where there is no usable text, so code comparing
// such a field must expect "-" and not an empty string.
QString payrollTextOrDash(const Json &map, const char *key)
{
    return textOrFallback(jsonAt(map, key), QStringLiteral("-"));
}

Money payrollAmountAt(const Json &map, const char *key)
{
    return readPayrollAmount(jsonAt(map, key));
}

}  // namespace

// Any value other than deduction gives "gross", the same default parsePayrollItem uses for an
// unknown type.
QString payrollItemTypeName(PayrollItemType type)
{
    return type == PayrollItemType::deduction ? QStringLiteral("deduction") : QStringLiteral("gross");
}

// A linear scan over the entries. No value means the key is absent, which callers can tell apart
// from an entry holding a zero amount.
std::optional<Money> PayrollAmountMap::find(const QString &key) const
{
    for (const auto &[entryKey, amount] : m_entries)
        if (entryKey == key)
            return amount;
    return std::nullopt;
}

// Keeps one entry per key: a known key has its amount replaced where it stands, a new one goes to
// the end, so editing an amount does not change the order of the entries. A plain append would
// make sum count a key twice.
void PayrollAmountMap::set(const QString &key, Money amount)
{
    for (auto &entry : m_entries)
        if (entry.first == key) {
            entry.second = amount;
            return;
        }
    m_entries.append({key, amount});
}

// Signs are kept, so 5000.00 and -200.50 give 4799.50; an empty map gives the default Money.
Money PayrollAmountMap::sum() const
{
    Money total;
    for (const auto &entry : m_entries)
        total += entry.second;
    return total;
}

Json PayrollAmountMap::toJson() const
{
    // Starting from an explicit object makes an empty map go out as {} and not as null.
    Json map = Json::object();
    for (const auto &[key, amount] : m_entries)
        map[key.toStdString()] = amount.toJson();
    return map;
}

// Accepts a number or a text; null, booleans, arrays and objects give the default Money before
// fromJson sees them, and so does a text it can't read. The caller therefore can't tell an
// unreadable amount from a real zero.
Money readPayrollAmount(const Json &value)
{
    if (!value.is_number() && !value.is_string())
        return Money();
    return Money::fromJson(value).value_or(Money());
}

PayrollAmountMap readAmountMap(const Json &value)
{
    PayrollAmountMap map;
    // Held in a local so that begin and end below belong to the same object.
    const Json source = asStringKeyedMap(value);
    for (auto it = source.begin(); it != source.end(); ++it)
        map.set(QString::fromStdString(it.key()), readPayrollAmount(it.value()));
    return map;
}

PayrollItem parsePayrollItem(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    PayrollItem item;
    item.id = readJsonInt(jsonAt(map, "id"));
    item.itemKey = textOrFallback(jsonAt(map, "itemKey"));
    // Falls back to the key, so itemKey must already have been read.
    item.name = textOrFallback(jsonAt(map, "name"), item.itemKey);
    // The wire code 2 is a deduction; 1 and every other number read as gross. payrollItemToJson
    // writes the same two codes.
    item.itemType = readJsonInt(jsonAt(map, "itemType")) == 2 ? PayrollItemType::deduction : PayrollItemType::gross;
    item.parentId = readJsonInt(jsonAt(map, "parentId"));
    item.builtin = payrollFlagOnlyIfTrue(map, "builtin");
    item.editable = payrollFlagUnlessFalse(map, "editable");
    item.deletable = payrollFlagUnlessFalse(map, "deletable");
    item.enabled = payrollFlagUnlessFalse(map, "enabled");
    item.specialDeduction = payrollFlagOnlyIfTrue(map, "specialDeduction");
    item.autoComputed = payrollFlagOnlyIfTrue(map, "autoComputed");
    item.sortOrder = readJsonInt(jsonAt(map, "sortOrder"));
    return item;
}

// The id is not part of the body, so a caller that means a stored item has to identify it
// separately.
Json payrollItemToJson(const PayrollItem &item)
{
    Json body = Json::object();
    body["name"] = item.name.toStdString();
    // In memory 0 marks an item without a parent; on the wire that is null, not an id of 0.
    body["parentId"] = item.parentId == 0 ? Json(nullptr) : Json(item.parentId);
    body["itemKey"] = item.itemKey.toStdString();
    body["itemType"] = item.itemType == PayrollItemType::deduction ? 2 : 1;
    body["sortOrder"] = item.sortOrder;
    body["enabled"] = item.enabled;
    body["builtin"] = item.builtin;
    body["editable"] = item.editable;
    body["deletable"] = item.deletable;
    body["specialDeduction"] = item.specialDeduction;
    body["autoComputed"] = item.autoComputed;
    return body;
}

PayrollEmployee parsePayrollEmployee(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    // Filled by position: the order must follow the fields of PayrollEmployee, since swapping the
    // two ids or the two names would still compile.
    return PayrollEmployee{readJsonInt(jsonAt(map, "employeeId")), payrollTextOrDash(map, "employeeName"),
                           readJsonInt(jsonAt(map, "deptId")), payrollTextOrDash(map, "deptName"),
                           payrollFlagUnlessFalse(map, "enabled")};
}

PayrollRecord parsePayrollRecord(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    PayrollRecord record;
    record.id = readJsonInt(jsonAt(map, "id"));
    record.employeeId = readJsonInt(jsonAt(map, "employeeId"));
    record.employeeName = payrollTextOrDash(map, "employeeName");
    record.deptName = payrollTextOrDash(map, "deptName");
    record.payrollMonth = payrollTextOrDash(map, "payrollMonth");
    record.grossValues = readAmountMap(jsonAt(map, "grossValues"));
    record.deductionValues = readAmountMap(jsonAt(map, "deductionValues"));
    // The totals are taken as the backend sent them and not added up from the two maps, so they
    // don't follow later edits of those maps.
    record.grossTotal = payrollAmountAt(map, "grossTotal");
    record.deductionTotal = payrollAmountAt(map, "deductionTotal");
    record.netSalary = payrollAmountAt(map, "netSalary");
    record.cashPayment = payrollAmountAt(map, "cashPayment");
    record.bankPayment = payrollAmountAt(map, "bankPayment");
    record.remark = textOrNull(jsonAt(map, "remark"));
    return record;
}

// Carries just what a user can enter for a row. Neither the month nor the totals are in it, so the
// month has to travel outside the row.
Json payrollRecordInputToJson(const PayrollRecordInput &input)
{
    Json row = Json::object();
    row["employeeId"] = input.employeeId;
    row["cashPayment"] = input.cashPayment.toJson();
    row["remark"] = input.remark.toStdString();
    row["grossValues"] = input.grossValues.toJson();
    row["deductionValues"] = input.deductionValues.toJson();
    return row;
}

// Case does not matter: "approved" and "APPROVED" both give 已审批. An empty or unknown code falls
// through to 草稿.
QString payrollSheetStatusLabel(const QString &code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("APPROVING"))
        return QStringLiteral("审批中");
    if (upper == QLatin1String("APPROVED"))
        return QStringLiteral("已审批");
    if (upper == QLatin1String("REJECTED"))
        return QStringLiteral("已驳回");
    if (upper == QLatin1String("WITHDRAWN"))
        return QStringLiteral("已撤回");
    return QStringLiteral("草稿");
}

PayrollSheetSummary parsePayrollSheetSummary(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    PayrollSheetSummary summary;
    // The status comes in two shapes, an object or a bare code. {"name": "APPROVED", "value":
    // "已审批"} gives the code from name and the label from value; the bare text "APPROVED" gives the
    // same pair, with the label looked up by payrollSheetStatusLabel.
    const Json &status = jsonAt(map, "approvalStatus");
    if (status.is_object()) {
        // The code falls back to value when name has no text. It is set before the label, which is
        // derived from it when value has no text form.
        summary.approvalStatus = textOrFallback(jsonAt(status, "name"), textOrFallback(jsonAt(status, "value")));
        const std::optional<QString> label = kestrin::backend::jsonTextForm(jsonAt(status, "value"));
        summary.approvalStatusLabel = label ? *label : payrollSheetStatusLabel(summary.approvalStatus);
    } else {
        summary.approvalStatus = textOrFallback(status);
        summary.approvalStatusLabel = payrollSheetStatusLabel(summary.approvalStatus);
    }
    summary.id = readJsonInt(jsonAt(map, "id"));
    summary.employeeCount = readJsonInt(jsonAt(map, "employeeCount"));
    summary.payrollMonth = payrollTextOrDash(map, "payrollMonth");
    summary.grossTotal = payrollAmountAt(map, "grossTotal");
    summary.deductionTotal = payrollAmountAt(map, "deductionTotal");
    summary.netTotal = payrollAmountAt(map, "netTotal");
    // Stays true unless the backend says false outright; PayrollPageState::sheetEditable relies on
    // this flag to decide whether the sheet may be written.
    summary.canEdit = payrollFlagUnlessFalse(map, "canEdit");
    summary.currentNodeName = textOrNull(jsonAt(map, "currentNodeName"));
    summary.currentAssigneeName = textOrNull(jsonAt(map, "currentAssigneeName"));
    summary.latestActionTime = textOrNull(jsonAt(map, "latestActionTime"));
    return summary;
}

// An unreadable amount becomes zero, as in the payroll records, so one bad figure does not reject
// the adjustment.
TaxAdjustment parseTaxAdjustment(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    TaxAdjustment adjustment;
    adjustment.employeeId = readJsonInt(jsonAt(map, "employeeId"));
    adjustment.employeeName = payrollTextOrDash(map, "employeeName");
    adjustment.deptName = payrollTextOrDash(map, "deptName");
    adjustment.payrollMonth = payrollTextOrDash(map, "payrollMonth");
    adjustment.additionalDeduction = payrollAmountAt(map, "additionalDeduction");
    adjustment.otherDeduction = payrollAmountAt(map, "otherDeduction");
    adjustment.initialCumulativeIncome = payrollAmountAt(map, "initialCumulativeIncome");
    adjustment.initialCumulativeLegalDeduction = payrollAmountAt(map, "initialCumulativeLegalDeduction");
    adjustment.initialCumulativeSpecialDeduction = payrollAmountAt(map, "initialCumulativeSpecialDeduction");
    adjustment.initialCumulativeAdditionalDeduction = payrollAmountAt(map, "initialCumulativeAdditionalDeduction");
    adjustment.initialCumulativeOtherDeduction = payrollAmountAt(map, "initialCumulativeOtherDeduction");
    adjustment.initialCumulativeTaxPaid = payrollAmountAt(map, "initialCumulativeTaxPaid");
    return adjustment;
}

// Writes the employee id and the eight amounts under the keys parseTaxAdjustment reads, so a
// renamed key must change in both. The month is left out and has to be given by the caller.
Json taxAdjustmentToJson(const TaxAdjustment &adjustment)
{
    Json row = Json::object();
    row["employeeId"] = adjustment.employeeId;
    row["additionalDeduction"] = adjustment.additionalDeduction.toJson();
    row["otherDeduction"] = adjustment.otherDeduction.toJson();
    row["initialCumulativeIncome"] = adjustment.initialCumulativeIncome.toJson();
    row["initialCumulativeLegalDeduction"] = adjustment.initialCumulativeLegalDeduction.toJson();
    row["initialCumulativeSpecialDeduction"] = adjustment.initialCumulativeSpecialDeduction.toJson();
    row["initialCumulativeAdditionalDeduction"] = adjustment.initialCumulativeAdditionalDeduction.toJson();
    row["initialCumulativeOtherDeduction"] = adjustment.initialCumulativeOtherDeduction.toJson();
    row["initialCumulativeTaxPaid"] = adjustment.initialCumulativeTaxPaid.toJson();
    return row;
}

}  // namespace kestrin::finance
