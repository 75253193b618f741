/*
 * Holds the milestone rows as plain values and converts them from and to the JSON of a project
 * record. Every new row, blank or read from a record, gets its key from one counter, and edits and
 * removals find rows by that key instead of by position. Reading a record may leave no rows at
 * all, so a form that needs one to type into calls ensureOneRow() afterwards. The remaining
 * functions build the labels of the responsible-employee choices and recover the bare name from
 * them.
 */
#include "app/business/sales/forms/milestone_drafts.h"

#include "app/business/shared/receivable_plans.h"

namespace kestrin::business {

const QList<QPair<int, QString>> &milestoneStatusChoices()
{
    static const QList<QPair<int, QString>> choices = {
        {1, QStringLiteral("未开始")}, {2, QStringLiteral("进行中")}, {3, QStringLiteral("待验收")},
        {4, QStringLiteral("已验收")}, {5, QStringLiteral("已完成")}, {6, QStringLiteral("已逾期")}};
    return choices;
}

// A key is not reused after its row is removed or the record is read again. The form keeps its
// cards by key and fills a card's name field only once, so a reused key would show the former
// row's name.
MilestoneDraft MilestoneDrafts::newMilestoneDraft()
{
    MilestoneDraft row;
    row.rowKey = m_nextKey++;
    return row;
}

MilestoneDraft MilestoneDrafts::milestoneDraftFromJson(const Json &element)
{
    const Json record = backend::asStringKeyedMap(element);
    MilestoneDraft row = newMilestoneDraft();
    row.id = parseIntOrNull(readMapField(record, "id"));
    row.milestoneName = trimmedText(readMapField(record, "milestoneName"));
    row.responsibleEmployeeId = parseIntOrNull(readMapField(record, "responsibleEmployeeId"));
    row.responsibleEmployeeName = trimmedText(readMapField(record, "responsibleEmployeeName"));
    row.planStartDate = parseFormDate(trimmedText(readMapField(record, "planStartDate")));
    row.planEndDate = parseFormDate(trimmedText(readMapField(record, "planEndDate")));
    row.planAmount = readFormAmount(readMapField(record, "planAmount"));
    row.actualAmount = readFormAmount(readMapField(record, "actualAmount"));
    // A missing or unusable number becomes 0. For the status this differs from a new row's 1, so a
    // record without a status does not count as untouched.
    row.progressPercent = backend::intIfFits(parseIntOrNull(readMapField(record, "progressPercent"))).value_or(0);
    row.progressRemark = trimmedText(readMapField(record, "progressRemark"));
    row.status = backend::intIfFits(readCodeValue(readMapField(record, "status"))).value_or(0);
    // Only a JSON boolean true counts. An absent acceptanceRequired therefore reads as false,
    // although a new row starts with true.
    row.acceptanceRequired = readMapField(record, "acceptanceRequired") == Json(true);
    row.accepted = readMapField(record, "accepted") == Json(true);
    return row;
}

void MilestoneDrafts::takeRecordMilestones(const Json &milestones)
{
    m_rows.clear();
    if (milestones.is_array())
        for (const Json &element : milestones)
            m_rows.append(milestoneDraftFromJson(element));
}

void MilestoneDrafts::ensureOneRow()
{
    if (m_rows.isEmpty())
        m_rows.append(newMilestoneDraft());
}

// Removing the only row, say key 3 with 4 next in the sequence, leaves one blank row with key 4.
void MilestoneDrafts::removeMilestone(int rowKey)
{
    m_rows.removeIf([rowKey](const MilestoneDraft &row) { return row.rowKey == rowKey; });
    ensureOneRow();
}

// Names, people, dates and planned amounts do not matter here. Status 1 at 0 percent with no
// acceptance and no actual amount is untouched; the same row at status 2, or at 1 percent, is not.
bool isMilestoneUntouched(const MilestoneDraft &row)
{
    return row.status == 1 && row.progressPercent < 1 && !row.accepted && !row.actualAmount.isPositive();
}

// An empty list counts as untouched, because all_of is true when there is nothing to test.
bool MilestoneDrafts::allMilestonesUntouched() const
{
    return std::all_of(m_rows.begin(), m_rows.end(), isMilestoneUntouched);
}

// Rows are checked in order, the name before the person, so a missing person in row 1 is reported
// ahead of a missing name in row 2. The numbers shown start at 1, and an employee id of 0 or less
// counts as none.
std::optional<QString> MilestoneDrafts::checkMessage() const
{
    if (m_rows.isEmpty())
        return QStringLiteral("请至少填写一个里程碑");
    for (int index = 0; index < m_rows.size(); ++index) {
        const QString n = QString::number(index + 1);
        if (m_rows[index].milestoneName.trimmed().isEmpty())
            return QStringLiteral("请完善第 ") + n + QStringLiteral(" 个里程碑名称");
        if (m_rows[index].responsibleEmployeeId.value_or(0) <= 0)
            return QStringLiteral("请选择第 ") + n + QStringLiteral(" 个里程碑责任人");
    }
    return std::nullopt;
}

Json MilestoneDrafts::toJson() const
{
    Json list = Json::array();
    for (const MilestoneDraft &row : m_rows)
        list.push_back(milestoneDraftToJson(row));
    return list;
}

namespace {

Json milestoneDateJson(const std::optional<QDate> &date)
{
    return date ? Json(formatFormDate(*date).toStdString()) : Json();
}

}  // namespace

Json milestoneDraftToJson(const MilestoneDraft &row)
{
    Json json = Json::object();
    // A row that has no id yet leaves the key out, while a missing employee or date is written as
    // an explicit null.
    if (row.id)
        json["id"] = *row.id;
    json["milestoneName"] = row.milestoneName.trimmed().toStdString();
    json["responsibleEmployeeId"] = row.responsibleEmployeeId ? Json(*row.responsibleEmployeeId) : Json();
    json["responsibleEmployeeName"] = row.responsibleEmployeeName.trimmed().toStdString();
    json["planStartDate"] = milestoneDateJson(row.planStartDate);
    json["planEndDate"] = milestoneDateJson(row.planEndDate);
    json["planAmount"] = centsJson(row.planAmount);
    json["actualAmount"] = centsJson(row.actualAmount);
    json["progressPercent"] = row.progressPercent;
    json["progressRemark"] = row.progressRemark.trimmed().toStdString();
    json["status"] = row.status;
    json["acceptanceRequired"] = row.acceptanceRequired;
    json["accepted"] = row.accepted;
    return json;
}

// The first non-blank of displayName, legalName and name is used. Blank parts leave no stray
// slash: a name A with only a position C gives "A · C".
QString employeeOptionLabel(const Json &record)
{
    const QString name = firstNonBlank({readMapField(record, "displayName"), readMapField(record, "legalName"),
                                        readMapField(record, "name")});
    QStringList parts;
    for (const char *key : {"deptName", "positionName"}) {
        const QString part = trimmedText(readMapField(record, key));
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? name : name + QStringLiteral(" · ") + parts.join(QStringLiteral(" / "));
}

// The fallback id 0 marks a record that cannot be chosen; employeeOptionsOf() filters it out.
SelectOption employeeOptionFromRecord(const Json &record)
{
    return SelectOption{parseIntOrNull(readMapField(record, "employeeId")).value_or(0), employeeOptionLabel(record)};
}

QList<SelectOption> employeeOptionsOf(const Json &reply)
{
    QList<SelectOption> options;
    for (const Json &record : readResponseRecords(reply)) {
        const SelectOption option = employeeOptionFromRecord(record);
        if (option.id > 0 && !option.label.isEmpty())
            options.append(option);
    }
    return options;
}

// Undoes employeeOptionLabel(), so both must use the same separator: "A · B / C" gives "A", and a
// label that is already a bare name comes back whole.
QString personNameOfLabel(const QString &label)
{
    const QString trimmed = label.trimmed();
    const qsizetype cut = trimmed.indexOf(QStringLiteral(" · "));
    return cut < 0 ? trimmed : trimmed.left(cut).trimmed();
}

}  // namespace kestrin::business
