// What the frame asks of the approval centre page after switching to it. The approval centre page
// implements this interface; the frame finds it in its approval section page.
#pragma once

#include "app/ui/app_enums.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::frame {

class ApprovalCentreHandle {
public:
    virtual ~ApprovalCentreHandle() = default;
    // Opens the start-approval workspace.
    virtual void openStartWorkspace() = 0;
    // Closes an open approval detail and shows the list.
    virtual void showApprovalList() = 0;
    // Opens one item of a bucket (from a notice); completes when it is open or given up.
    virtual QCoro::Task<> openApprovalItem(ui::ApprovalBucket bucket, std::optional<qint64> instanceId,
                                           std::optional<qint64> taskId) = 0;
    // Before a space switch runs: waits, in sight, for a running save of the start workspace's
    // spend form, then asks about its typed edits; true when the switch may run.
    virtual QCoro::Task<bool> mayLeaveForSpaceSwitch() = 0;
};

}  // namespace kestrin::frame
