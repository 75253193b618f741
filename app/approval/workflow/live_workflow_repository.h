// The workflow endpoints of the backend, over one client per repository.
#pragma once

#include "app/approval/workflow/workflow_repository.h"
#include "app/backend/api_client.h"

namespace kestrin::approval {

class LiveWorkflowRepository final : public WorkflowRepository
{
public:
    explicit LiveWorkflowRepository(kestrin::backend::ApiClientPtr client);

    QCoro::Task<QList<WorkflowDefinitionGroup>> fetchPublishedDefinitions() override;
    QCoro::Task<WorkflowDefinitionDetail> fetchDefinitionDetail(qint64 definitionId) override;
    QCoro::Task<QList<ApproverCandidate>> fetchApproverCandidates() override;
    QCoro::Task<UploadedFileRecord> uploadWorkflowFile(WorkflowUploadRequest request) override;
    QCoro::Task<> startApprovalInstance(StartApprovalRequest request) override;
    std::shared_ptr<kestrin::backend::ChangeLedger> changes() const override { return m_client->changes(); }
    QCoro::Task<> checkLostStarts() override;

private:
    kestrin::backend::ApiClientPtr m_client;
};

// The unavailable source of a production build without a server.
class EmptyWorkflowRepository final : public WorkflowRepository
{
public:
    QCoro::Task<QList<WorkflowDefinitionGroup>> fetchPublishedDefinitions() override;
    QCoro::Task<WorkflowDefinitionDetail> fetchDefinitionDetail(qint64 definitionId) override;
    QCoro::Task<QList<ApproverCandidate>> fetchApproverCandidates() override;
    QCoro::Task<UploadedFileRecord> uploadWorkflowFile(WorkflowUploadRequest request) override;
    QCoro::Task<> startApprovalInstance(StartApprovalRequest request) override;
};

}  // namespace kestrin::approval
