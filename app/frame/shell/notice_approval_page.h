// The compact approval page a notice opens where the message centre has no frame section beside
// it to switch to: pushed over the whole window, on the notice's bucket and item.
#pragma once

#include "app/ui/app_enums.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::frame {

class AppShell;

// Pushes the compact ApprovalCentrePage (view key "mobile-approval-centre") on the frame's window
// stack; the page opens the item once its first list has loaded, its detail goes on the same stack
// and its back arrow closes it. Completes when the page is closed, or at once without a frame.
QCoro::Task<> pushNoticeApprovalPage(AppShell *shell, ui::ApprovalBucket bucket, std::optional<qint64> taskId,
                                     std::optional<qint64> instanceId);

}  // namespace kestrin::frame
