// The data source of the approval centre: the live backend, an unavailable session (production
// build without a server) or the demonstration data (other builds without one).
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_page.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::approval {

// Asked between the steps of a long read: true once its result is no longer wanted.
using ApprovalReadSuperseded = std::function<bool()>;

class ApprovalRepository
{
public:
    virtual ~ApprovalRepository() = default;

    // Pages hold 20 items; the first page is 0.
    virtual QCoro::Task<ApprovalPage> fetchApprovalPage(ApprovalBucket bucket, QString keyword, int pageNumber) = 0;
    // The to-do figures over every to-do item, the already loaded first page counted once. A walk
    // over many pages asks superseded (when given) before each further page and, once it answers
    // true, stops with empty figures that nobody reads.
    virtual QCoro::Task<ApprovalCounts> fetchTodoCounts(QString keyword, QList<ApprovalTask> loadedTodoTasks,
                                                        ApprovalReadSuperseded superseded = {}) = 0;
    virtual QCoro::Task<ApprovalDetail> fetchApprovalDetail(qint64 instanceId) = 0;
    // owner: what waits for the outcome; when it has gone, the window is told.
    virtual QCoro::Task<> performApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner) = 0;
};

using ApprovalRepositoryPtr = std::shared_ptr<ApprovalRepository>;

// Live over the session's client when its base URL is not blank; else unavailable in a
// production build, else the demonstration data (seeded once per process).
ApprovalRepositoryPtr chooseApprovalRepository(const kestrin::backend::SessionStore &sessionStore,
                                               bool productionBuild);
ApprovalRepositoryPtr chooseApprovalRepository(const kestrin::backend::SessionStore &sessionStore);

}  // namespace kestrin::approval
