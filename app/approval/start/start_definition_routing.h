// What a published definition opens in the start workspace: the item-application workspace (with
// its type), the spend document form of a finance scene, or the dynamic start form; and which
// definitions the workspace lists at all.
#pragma once

#include "app/approval/workflow/workflow_definition.h"
#include "app/ui/app_enums.h"

#include <optional>

namespace kestrin::approval {

using kestrin::ui::FinanceSpendScene;

// Without any white space, full-width parentheses as ASCII ones, lower-cased.
QString normalizeDefinitionText(const QString &text);
bool isPreApplyDefinition(const WorkflowDefinition &definition);
// LEAVE, OVERTIME, TRAVEL, CAR_USE, SEAL_USE or PURCHASE by the definition code; none otherwise.
std::optional<QString> preApplyTypeOfDefinitionCode(const QString &code);
std::optional<FinanceSpendScene> financeSceneOfDefinition(const WorkflowDefinition &definition);
// In "业务审批" only item-application definitions stay; groups left empty go. Order is kept.
QList<WorkflowDefinitionGroup> filterLaunchableGroups(const QList<WorkflowDefinitionGroup> &groups);

}  // namespace kestrin::approval
