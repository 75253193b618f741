#include "app/approval/empty_approval_repository.h"

#include "app/backend/api_exception.h"

namespace kestrin::approval {

using kestrin::backend::sessionUnavailableError;

QCoro::Task<ApprovalPage> EmptyApprovalRepository::fetchApprovalPage(ApprovalBucket, QString, int)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<ApprovalCounts> EmptyApprovalRepository::fetchTodoCounts(QString, QList<ApprovalTask>, ApprovalReadSuperseded)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<ApprovalDetail> EmptyApprovalRepository::fetchApprovalDetail(qint64)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<> EmptyApprovalRepository::performApprovalAction(ApprovalActionRequest, QPointer<const QObject>)
{
    throw sessionUnavailableError();
    co_return;
}

}  // namespace kestrin::approval
