#include "app/frame/shell/approval_section.h"

#include "app/approval/views/approval_centre_page.h"
#include "app/backend/session_store.h"
#include "app/frame/shell/app_shell.h"

#include <QVBoxLayout>

namespace kestrin::frame {

approval::ApprovalCentreInputs approvalCentreInputsOf(const AppShell &shell, bool wide)
{
    approval::ApprovalCentreInputs inputs;
    inputs.sessionKey = shell.sessionScopeKey();
    if (const auto &user = shell.store().user())
        inputs.role = user->role;
    inputs.wide = wide;
    return inputs;
}

ApprovalSectionPage::ApprovalSectionPage(AppShell &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Inside the frame "发起审批" opens the workspace in the page itself: no creator callback.
    m_centre = new approval::ApprovalCentrePage(shell.store(), approvalCentreInputsOf(shell, true), {}, this);
    if (const auto &user = shell.store().user())
        m_userId = user->id;
    column->addWidget(m_centre);
    connect(&shell, &AppShell::sessionScopeKeyChanged, this, &ApprovalSectionPage::followSession);
    connect(&shell.store(), &backend::SessionStore::changed, this, &ApprovalSectionPage::followSession);
}

void ApprovalSectionPage::followSession()
{
    const auto &user = m_shell.store().user();
    if (!user)
        return;
    const approval::ApprovalCentreInputs inputs = approvalCentreInputsOf(m_shell, true);
    // The model's client takes a renewed token itself: the list, search, selection and an open
    // start form stay.
    approval::ApprovalCentreState &state = m_centre->state();
    if (user->id == m_userId && backend::isTokenRenewalKey(state.followedInputs().sessionKey, inputs.sessionKey)) {
        state.renewSessionKey(inputs.sessionKey);
    } else if (user->id == m_userId && backend::isTokenRenewalKey(state.inputs().sessionKey, inputs.sessionKey)) {
        // Back on the shown space before a switch that waited for the start form happened.
        state.setInputs(state.inputs());
        state.renewSessionKey(inputs.sessionKey);
    }
    m_userId = user->id;
    m_centre->setInputs(inputs);
}

void ApprovalSectionPage::openStartWorkspace()
{
    m_centre->openStartWorkspace();
}

void ApprovalSectionPage::showApprovalList()
{
    m_centre->showApprovalList();
}

QCoro::Task<> ApprovalSectionPage::openApprovalItem(ui::ApprovalBucket bucket, std::optional<qint64> instanceId,
                                                    std::optional<qint64> taskId)
{
    return m_centre->openApprovalItem(bucket, instanceId, taskId);
}

QCoro::Task<bool> ApprovalSectionPage::mayLeaveForSpaceSwitch()
{
    return m_centre->state().leaveStartWorkspaceBeforeSwitch();
}

}  // namespace kestrin::frame
