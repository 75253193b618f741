/*
 * Holds the project form's rules without any widgets: reading a record, deriving the edit mode,
 * checking the input and building the save body. The mode is computed from the statuses on each
 * call and decides which checks apply and whether plans are written. applyProjectRecord and
 * projectSaveBody mirror each other, so a field added to one usually needs its counterpart in the
 * other. Statuses that could not be read are carried between them unchanged.
 */
#include "app/business/sales/forms/project_form_values.h"

namespace kestrin::business {

// Rounding comes before the test for a whole number, so 1200.004 becomes "1200" and not "1200.00",
// while 1200.5 becomes "1200.50".
QString projectAmountText(const Quantity &value)
{
    const Quantity cents = value.rounded(2);
    return cents.isWhole() ? cents.shortestText() : cents.fixedText(2);
}

// The order of the tests matters. Project status 1 with approval 0 is full. With approval 2 it
// fails the first status test and is locked by the next, and with approval 3 it passes both and
// ends in execution. Any status pair not named here also ends in execution.
ProjectEditMode projectEditMode(bool existing, const ProjectStatuses &statuses)
{
    if (!existing)
        return ProjectEditMode::full;
    if (statuses.projectStatus == 1 && statuses.approvalStatus != 2 && statuses.approvalStatus != 3)
        return ProjectEditMode::full;
    // Approval 2 locks the project whatever its project status is, while 6 and 7 lock it whatever
    // the approval is.
    if (statuses.approvalStatus == 2 || statuses.projectStatus == 6 || statuses.projectStatus == 7)
        return ProjectEditMode::locked;
    return ProjectEditMode::execution;
}

bool canEditMilestones(ProjectEditMode mode, bool allMilestonesUntouched)
{
    return mode == ProjectEditMode::full || (mode == ProjectEditMode::execution && allMilestonesUntouched);
}

EditRuleBanner editRuleBanner(ProjectEditMode mode, const ProjectStatuses &statuses, bool allMilestonesUntouched)
{
    const QColor orange[] = {QColor(0xFFF7ED), QColor(0xFED7AA), QColor(0x9A3412)};
    const QColor blue[] = {QColor(0xEFF6FF), QColor(0xBFDBFE), QColor(0x1D4ED8)};
    switch (mode) {
    case ProjectEditMode::locked:
        // Uses the same text as a refused save, so the notice and the snack message cannot
        // disagree.
        return {lockedSaveText(statuses), orange[0], orange[1], orange[2]};
    case ProjectEditMode::full:
        return {QStringLiteral("草稿态可编辑全部信息。"), QColor(0xECFDF3), QColor(0xA6F4C5), QColor(0x027A48)};
    case ProjectEditMode::execution:
        break;
    }
    const QString text = allMilestonesUntouched
                             ? QStringLiteral("执行阶段仅可改项目经理、结束日期、项目内容；里程碑未开始时可继续调整里程碑计划。")
                             : QStringLiteral("执行阶段仅可改项目经理、结束日期、项目内容。");
    return {text, blue[0], blue[1], blue[2]};
}

// The approval is tested first: a project with status 6 and approval 2 is reported as in approval,
// not as completed or closed.
QString lockedSaveText(const ProjectStatuses &statuses)
{
    return statuses.approvalStatus == 2 ? QStringLiteral("审批中，暂不可编辑。")
                                        : QStringLiteral("项目已完成或已关闭，不可编辑。");
}

namespace {

// A map's `code`, else the plain value; the default when the status is absent or unreadable.
int projectStatusCode(const Json &record, std::string_view key, int fallback)
{
    return backend::intIfFits(readCodeValue(readMapField(record, key))).value_or(fallback);
}

// The status as it came, when it is there but gives no code.
std::optional<Json> unreadProjectStatus(const Json &record, std::string_view key)
{
    const Json value = readMapField(record, key);
    // A null has nothing worth sending back, and a readable code is already held as a number. Only
    // a value that is present but gives no code is kept.
    if (value.is_null() || readCodeValue(value))
        return std::nullopt;
    return value;
}

// The kept value wins over the code. If a status came as unreadable text, the code holds the
// default 1 for the mode, but the save returns that text and so does not reset the stored status.
Json projectStatusJson(int code, const std::optional<Json> &unread)
{
    return unread ? *unread : Json(code);
}

// A missing date becomes a JSON null, so the key stays in the body and a cleared date is sent as
// cleared.
Json projectDateJson(const std::optional<QDate> &date)
{
    return date ? Json(formatFormDate(*date).toStdString()) : Json();
}

Json optionalIdJson(const std::optional<qint64> &id)
{
    return id ? Json(*id) : Json();
}

}  // namespace

// Leaves values.projectId alone. The caller must have set it, since without an id the mode is full
// whatever the statuses say.
void applyProjectRecord(const Json &record, ProjectFormValues &values, MilestoneDrafts &milestones)
{
    values.projectNo = trimmedText(readMapField(record, "projectNo"));
    values.name = trimmedText(readMapField(record, "projectName"));
    values.content = trimmedText(readMapField(record, "remark"));
    values.customerId = parseIntOrNull(readMapField(record, "partyId"));
    values.contractId = parseIntOrNull(readMapField(record, "contractId"));
    values.managerId = parseIntOrNull(readMapField(record, "managerId"));
    // The record has no flag of its own here, so a contract id that can be read is what counts as
    // having a contract.
    values.hasContract = values.contractId.has_value();
    values.amountText = projectAmountText(readFormAmount(readMapField(record, "totalAmount")));
    values.startDate = parseFormDate(trimmedText(readMapField(record, "startDate")));
    values.endDate = parseFormDate(trimmedText(readMapField(record, "endDate")));
    values.statuses.progressStatus = projectStatusCode(record, "progressStatus", 1);
    values.statuses.projectStatus = projectStatusCode(record, "projectStatus", 1);
    values.statuses.approvalStatus = projectStatusCode(record, "approvalStatus", 0);
    // Approval has no kept value because projectSaveBody does not send it.
    values.statuses.unreadProgressStatus = unreadProjectStatus(record, "progressStatus");
    values.statuses.unreadProjectStatus = unreadProjectStatus(record, "projectStatus");
    milestones.takeRecordMilestones(readMapField(record, "milestones"));
}

// Plans that failed to load are not written, because the rows on the page then do not show what is
// stored.
bool projectPlansWritable(const ProjectFormValues &values, const ReceivablePlanDrafts &plans)
{
    return values.mode() == ProjectEditMode::full && plans.plansEnabled() && !plans.loadFailed();
}

// Checks follow the order of the form and the first failure is returned. The page moves the focus
// by the start of the amount messages, so their wording matters to it.
std::optional<QString> validateProjectForm(const ProjectFormValues &values, const MilestoneDrafts &milestones,
                                           const ReceivablePlanDrafts &plans)
{
    const ProjectEditMode mode = values.mode();
    if (mode == ProjectEditMode::full) {
        if (values.name.trimmed().isEmpty())
            return QStringLiteral("请输入项目名称");
        // Treats a missing id and an id of zero or below alike.
        if (values.customerId.value_or(0) < 1)
            return QStringLiteral("请选择客户");
        if (values.hasContract && values.contractId.value_or(0) < 1)
            return QStringLiteral("已选择“有合同”时，必须挂接对应合同");
        if (const QString problem = documentAmountProblem(QStringLiteral("项目"), values.amountText); !problem.isEmpty())
            return problem;
        // amount() falls back to a default quantity for text it cannot parse. The readability
        // check above must therefore come first, or a typing error would be reported as an amount
        // that is not above 0.
        if (!values.amount().isPositive())
            return QStringLiteral("项目金额必须大于 0");
    }
    // In execution this is the only check that can fail, and it is skipped once a milestone has
    // been touched, since the user could not correct the rows.
    if (canEditMilestones(mode, milestones.allMilestonesUntouched()))
        if (std::optional<QString> message = milestones.checkMessage())
            return message;
    if (projectPlansWritable(values, plans)) {
        PlanCheckTexts texts;
        texts.noRows = QStringLiteral("请至少填写一条项目回款计划");
        texts.exceeds = QStringLiteral("项目回款计划总金额不能大于项目金额");
        return plans.checkMessage(values.amount(), texts);
    }
    return std::nullopt;
}

// Texts are trimmed here and not while typing. The body is the same in every mode, so fields that
// are locked on the page are sent back with their loaded values.
Json projectSaveBody(const ProjectFormValues &values, const MilestoneDrafts &milestones)
{
    Json body = Json::object();
    // A new project has no id, and the key is left out instead of being sent as null.
    if (values.projectId)
        body["id"] = *values.projectId;
    if (!values.projectNo.trimmed().isEmpty())
        body["projectNo"] = values.projectNo.trimmed().toStdString();
    body["projectName"] = values.name.trimmed().toStdString();
    body["partyId"] = optionalIdJson(values.customerId);
    // A contract id may still be held after the user switches to having no contract. The flag
    // decides, so such an id is sent as null.
    body["contractId"] = values.hasContract ? optionalIdJson(values.contractId) : Json();
    body["managerId"] = optionalIdJson(values.managerId);
    body["totalAmount"] = centsJson(values.amount());
    body["progressStatus"] = projectStatusJson(values.statuses.progressStatus, values.statuses.unreadProgressStatus);
    body["projectStatus"] = projectStatusJson(values.statuses.projectStatus, values.statuses.unreadProjectStatus);
    body["startDate"] = projectDateJson(values.startDate);
    body["endDate"] = projectDateJson(values.endDate);
    body["remark"] = values.content.trimmed().toStdString();
    body["milestones"] = milestones.toJson();
    return body;
}

}  // namespace kestrin::business
