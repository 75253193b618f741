#include "app/frame/shell/notice_approval_page.h"

#include "app/approval/views/approval_centre_page.h"
#include "app/frame/shell/app_shell.h"
#include "app/frame/shell/approval_section.h"
#include "app/ui/controls/page_stack.h"

namespace kestrin::frame {

QCoro::Task<> pushNoticeApprovalPage(AppShell *shell, ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                     std::optional<qint64> instanceId)
{
    if (!shell || !shell->windowStack())
        co_return;
    approval::ApprovalCentreInputs inputs = approvalCentreInputsOf(*shell, false);
    inputs.initialBucket = bucket;
    inputs.initialTaskId = taskId;
    inputs.initialInstanceId = instanceId;
    // Starting an approval belongs to the frame's approval section: the page's "➕" does nothing here.
    auto *page = new approval::ApprovalCentrePage(shell->store(), inputs, {});
    co_await shell->windowStack()->push(page);
}

}  // namespace kestrin::frame
