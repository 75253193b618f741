// The values of the project form: what it reads from a project record, the edit mode its statuses
// give, the notice that explains the mode, the checks before a save and the save body.
#pragma once

#include "app/business/sales/forms/milestone_drafts.h"
#include "app/business/shared/receivable_plans.h"

#include <QColor>

namespace kestrin::business {

// Rounded to cents; a whole number as integer text (1200 -> "1200"), else two decimals.
QString projectAmountText(const Quantity &value);

enum class ProjectEditMode { full, execution, locked };

struct ProjectStatuses
{
    int progressStatus = 1;
    int projectStatus = 1;
    int approvalStatus = 0;
    // A progress or project status that came but could not be read: the mode takes the default
    // code, the save sends the value back as it came.
    std::optional<Json> unreadProgressStatus;
    std::optional<Json> unreadProjectStatus;
};

ProjectEditMode projectEditMode(bool existing, const ProjectStatuses &statuses);
// Milestones change in full mode, and in execution only while none has been touched.
bool canEditMilestones(ProjectEditMode mode, bool allMilestonesUntouched);

struct EditRuleBanner
{
    QString text;
    QColor background;
    QColor border;
    QColor foreground;
};
// The notice shown first for an existing project.
EditRuleBanner editRuleBanner(ProjectEditMode mode, const ProjectStatuses &statuses, bool allMilestonesUntouched);
// The snack text of a save refused in locked mode.
QString lockedSaveText(const ProjectStatuses &statuses);

// The form's fields as plain values (the texts as typed).
struct ProjectFormValues
{
    std::optional<qint64> projectId;
    QString projectNo;
    QString name;
    QString amountText = QStringLiteral("0");
    QString content;
    std::optional<qint64> customerId;
    bool hasContract = true;
    std::optional<qint64> contractId;
    std::optional<qint64> managerId;
    ProjectStatuses statuses;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;

    ProjectEditMode mode() const { return projectEditMode(projectId.has_value(), statuses); }
    Quantity amount() const { return parseFormNumberOr(amountText, Quantity{}); }
};

// Fills the values and the milestone rows from a project record (a map).
void applyProjectRecord(const Json &record, ProjectFormValues &values, MilestoneDrafts &milestones);

// The first failing check; none when the form may be saved. A check of a control the mode locks
// never blocks a save: in execution only the milestones, while still editable, are checked.
std::optional<QString> validateProjectForm(const ProjectFormValues &values, const MilestoneDrafts &milestones,
                                           const ReceivablePlanDrafts &plans);
// Whether the save writes the plans: only where the mode lets the user change them.
bool projectPlansWritable(const ProjectFormValues &values, const ReceivablePlanDrafts &plans);

Json projectSaveBody(const ProjectFormValues &values, const MilestoneDrafts &milestones);

}  // namespace kestrin::business
