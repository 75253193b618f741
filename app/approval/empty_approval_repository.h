// The data source of a production build without a server: every operation fails with
// "当前登录状态不可用，请重新登录后再试".
#pragma once

#include "app/approval/approval_repository.h"

namespace kestrin::approval {

class EmptyApprovalRepository final : public ApprovalRepository
{
public:
    QCoro::Task<ApprovalPage> fetchApprovalPage(ApprovalBucket bucket, QString keyword, int pageNumber) override;
    QCoro::Task<ApprovalCounts> fetchTodoCounts(QString keyword, QList<ApprovalTask> loadedTodoTasks,
                                                ApprovalReadSuperseded superseded = {}) override;
    QCoro::Task<ApprovalDetail> fetchApprovalDetail(qint64 instanceId) override;
    QCoro::Task<> performApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner) override;
};

}  // namespace kestrin::approval
