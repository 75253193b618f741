// What the frame asks of the approval centre page after switching to it. The approval centre page
// implements this interface; the frame finds it among its section pages.
#pragma once

namespace kestrin::frame {

class ApprovalCentreHandle {
public:
    virtual ~ApprovalCentreHandle() = default;
    // Opens the start-approval workspace.
    virtual void openStartWorkspace() = 0;
    // Closes an open approval detail and shows the list.
    virtual void showApprovalList() = 0;
};

}  // namespace kestrin::frame
