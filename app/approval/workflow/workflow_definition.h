// The published workflow catalogue, one definition with what its start node asks for, and the
// encoding of approver ids in the start request.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/workflow/workflow_form_schema.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::approval {

struct WorkflowDefinition
{
    qint64 id = 0;  // flowDefId of the start request
    QString name;
    QString category;
    QString code;  // may be empty
    std::optional<QString> description;

    bool operator==(const WorkflowDefinition &) const = default;
};

struct WorkflowDefinitionGroup
{
    QString category;
    QList<WorkflowDefinition> definitions;

    bool operator==(const WorkflowDefinitionGroup &) const = default;
};

// Whether the start node is followed directly by an approval node whose approver the initiator
// chooses, and that node's name.
struct NextApproverRequirement
{
    bool required = false;
    std::optional<QString> nodeName;

    bool operator==(const NextApproverRequirement &) const = default;
};

struct WorkflowDefinitionDetail
{
    WorkflowDefinition definition;
    QList<WorkflowFormField> formFields;
    bool requiresNextApprover = false;
    std::optional<QString> nextApproverNodeName;

    bool operator==(const WorkflowDefinitionDetail &) const = default;
};

// One catalogue entry: id by strict integer parse (0 otherwise), name else title else
// "未命名流程", a blank category as "未分类".
WorkflowDefinition parseWorkflowDefinition(const Json &entry);
// By category, then by name (UTF-16 code units).
bool compareDefinitions(const WorkflowDefinition &a, const WorkflowDefinition &b);
// One group per category in order of first appearance, definitions in input order.
QList<WorkflowDefinitionGroup> groupDefinitionsByCategory(const QList<WorkflowDefinition> &definitions);
// The published array (the "data" of the catalogue reply): ids above 0 only, sorted, grouped.
QList<WorkflowDefinitionGroup> readPublishedDefinitions(const Json &data);

// The definition of a definition document: its id (else the id asked for), name (no title
// fallback), category (a blank one stays), code and description.
WorkflowDefinition readDefinitionOfDetail(const Json &data, qint64 requestedId);
// The process graph text of a definition document: the trimmed "runtimeJson", else "processJson".
std::optional<QString> definitionProcessText(const Json &data);

// The integer form id in the start node's config ("formId", else "formID").
std::optional<qint64> startFormIdOf(const std::optional<QString> &processJson);
NextApproverRequirement nextApproverRequirementOf(const std::optional<QString> &processJson);

// An approver id as sent: the integer when the text is one, else the text.
Json approverIdValue(const QString &id);

}  // namespace kestrin::approval
