// The approval lists, counts, detail and actions of the backend, over one client per repository.
#pragma once

#include "app/approval/approval_repository.h"
#include "app/backend/api_client.h"

namespace kestrin::approval {

class LiveApprovalRepository final : public ApprovalRepository
{
public:
    explicit LiveApprovalRepository(kestrin::backend::ApiClientPtr client);

    QCoro::Task<ApprovalPage> fetchApprovalPage(ApprovalBucket bucket, QString keyword, int pageNumber) override;
    QCoro::Task<ApprovalCounts> fetchTodoCounts(QString keyword, QList<ApprovalTask> loadedTodoTasks,
                                                ApprovalReadSuperseded superseded = {}) override;
    QCoro::Task<ApprovalDetail> fetchApprovalDetail(qint64 instanceId) override;
    QCoro::Task<> performApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner) override;

private:
    kestrin::backend::ApiClientPtr m_client;
};

// The body of approve / reject ({"taskId","comment"}) and of returnTo ({"taskId","targetNodeId",
// "comment"}), nulls kept.
Json approvalActionBody(const ApprovalActionRequest &request);

}  // namespace kestrin::approval
