// The approval section of the signed-in frame: the wide approval centre page, reached by the
// frame through ApprovalCentreHandle, following the frame's session and space.
#pragma once

#include "app/frame/shell/approval_centre_handle.h"

#include <QWidget>

namespace kestrin::approval {
class ApprovalCentrePage;
struct ApprovalCentreInputs;
}

namespace kestrin::frame {

class AppShell;

// The frame's session key and the signed-in user's role, for a page of the given presentation.
approval::ApprovalCentreInputs approvalCentreInputsOf(const AppShell &shell, bool wide);

class ApprovalSectionPage : public QWidget, public ApprovalCentreHandle
{
    Q_OBJECT

public:
    explicit ApprovalSectionPage(AppShell &shell, QWidget *parent = nullptr);

    approval::ApprovalCentrePage *centre() const { return m_centre; }

    void openStartWorkspace() override;
    void showApprovalList() override;
    QCoro::Task<> openApprovalItem(ui::ApprovalBucket bucket, std::optional<qint64> instanceId,
                                   std::optional<qint64> taskId) override;
    QCoro::Task<bool> mayLeaveForSpaceSwitch() override;

private:
    // The frame's session key and the user's role; the page rebuilds its model when they change,
    // but not for a renewed token of the same account and space.
    void followSession();

    AppShell &m_shell;
    approval::ApprovalCentrePage *m_centre;
    QString m_userId;  // the signed-in user the centre was last set for
};

}  // namespace kestrin::frame
