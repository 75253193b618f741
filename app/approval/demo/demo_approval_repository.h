// The approval centre over the demonstration data: paging and keyword search of the four lists,
// the instance details, and actions that move and change the sample rows.
#pragma once

#include "app/approval/approval_repository.h"

namespace kestrin::approval {

class DemoApprovalRepository final : public ApprovalRepository
{
public:
    DemoApprovalRepository();

    QCoro::Task<ApprovalPage> fetchApprovalPage(ApprovalBucket bucket, QString keyword, int pageNumber) override;
    QCoro::Task<ApprovalCounts> fetchTodoCounts(QString keyword, QList<ApprovalTask> loadedTodoTasks,
                                                ApprovalReadSuperseded superseded = {}) override;
    QCoro::Task<ApprovalDetail> fetchApprovalDetail(qint64 instanceId) override;
    QCoro::Task<> performApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner) override;
};

// Whether the lower-cased keyword occurs in the row's title, flow name, initiator, document
// number or summary.
bool matchesApprovalKeyword(const ApprovalTask &task, const QString &lowerKeyword);

// The demonstration effect of an action, applied at once (the repository waits before it).
void applyDemoApprovalAction(const ApprovalActionRequest &request);

}  // namespace kestrin::approval
