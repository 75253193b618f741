// The built-in workflow catalogue and forms of builds without a server, with simulated delays.
#pragma once

#include "app/approval/workflow/workflow_repository.h"
#include "app/backend/session_store.h"

#include <optional>

namespace kestrin::approval {

class DemoWorkflowRepository final : public WorkflowRepository
{
public:
    explicit DemoWorkflowRepository(std::optional<kestrin::backend::SignedInUser> user);

    QCoro::Task<QList<WorkflowDefinitionGroup>> fetchPublishedDefinitions() override;
    QCoro::Task<WorkflowDefinitionDetail> fetchDefinitionDetail(qint64 definitionId) override;
    QCoro::Task<QList<ApproverCandidate>> fetchApproverCandidates() override;
    QCoro::Task<UploadedFileRecord> uploadWorkflowFile(WorkflowUploadRequest request) override;
    QCoro::Task<> startApprovalInstance(StartApprovalRequest request) override;

private:
    std::optional<kestrin::backend::SignedInUser> m_user;
};

// The built-in definitions in catalogue order (100, 101, 103, 104, 102, 201).
QList<WorkflowDefinition> demoWorkflowDefinitions();
// The built-in form of a definition (100, 201 and unknown ids share the general form).
QList<WorkflowFormField> demoWorkflowForm(qint64 definitionId);

}  // namespace kestrin::approval
