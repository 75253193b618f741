// The approval centre's start workspace and what waits for the spend form it holds: a space switch
// (before it runs, from the switcher, or after, when the session changed) and an item the frame
// asked for wait for a running save, visibly, and ask before typed edits go.
#include "app/approval/centre/approval_centre_state.h"

#include "app/ui/controls/leave_for_switch.h"
#include "app/ui/controls/snack_bar.h"

#include <QTimer>

#include <utility>

namespace kestrin::approval {

void ApprovalCentreState::setInputs(const ApprovalCentreInputs &inputs)
{
    if (inputs == m_inputs) {
        m_pendingInputs.reset();  // back on the shown space before a waiting switch happened
        return;
    }
    if (m_startWorkspaceOpen && m_startWorkspaceSave.mayLeave) {
        m_pendingInputs = inputs;
        leaveStartWorkspaceForPendingInputs();
        return;
    }
    applyInputs(inputs);
}

QCoro::Task<> ApprovalCentreState::leaveStartWorkspaceForPendingInputs()
{
    // One question at a time; its answer holds for the newest switch too.
    if (m_switchQuestionOpen || m_switchWaitsForSave || !m_pendingInputs)
        co_return;
    if (!m_startWorkspaceOpen) {
        applyInputs(*std::exchange(m_pendingInputs, std::nullopt));
        co_return;
    }
    if (startWorkspaceSaves()) {
        waitForSaveThenAskAgain();
        co_return;
    }
    const QPointer<ApprovalCentreState> self(this);
    m_switchQuestionOpen = true;
    const bool leave = co_await m_startWorkspaceSave.mayLeave();
    if (!self)
        co_return;
    m_switchQuestionOpen = false;
    if (!m_pendingInputs)
        co_return;
    if (startWorkspaceSaves()) {  // a save begun meanwhile keeps the form again
        waitForSaveThenAskAgain();
        co_return;
    }
    // Refused: the old space and the form stay; leaving the form later lets the switch go on.
    if (leave || !m_startWorkspaceOpen)
        applyInputs(*std::exchange(m_pendingInputs, std::nullopt));
}

void ApprovalCentreState::waitForSaveThenAskAgain()
{
    // Shown on the workspace until the save has ended (switchWaitsForSave).
    m_switchWaitsForSave = true;
    Q_EMIT changed();
    const QPointer<ApprovalCentreState> self(this);
    m_startWorkspaceSave.whenEnded([self] {
        // After the form's own reaction to the end (a submitted form ends the workspace).
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (!self)
                    return;
                self->m_switchWaitsForSave = false;
                Q_EMIT self->changed();
                self->leaveStartWorkspaceForPendingInputs();
            });
    });
}

QCoro::Task<bool> ApprovalCentreState::leaveStartWorkspaceBeforeSwitch()
{
    const quint64 ticket = ++m_switchTicket;  // a newer switch replaces this one
    // Each step runs only while this state exists: the shared loop checks it after every wait.
    co_return co_await kestrin::ui::leaveForSwitch({
        this,
        [this] { return !m_startWorkspaceOpen || !m_startWorkspaceSave.mayLeave; },
        [this] { return startWorkspaceSaves(); },
        // Until the save has ended or its form has gone (a form without the hook ends the wait at
        // once), and after the form's own reaction to that end (a saved or submitted form ends the
        // workspace).
        [this](std::function<void()> then) {
            if (const auto whenEnded = m_startWorkspaceSave.whenEnded)
                whenEnded(std::move(then));
        },
        [this](int change) {
            m_switchesWaitingForSave += change;
            Q_EMIT changed();
        },
        [this] { return m_startWorkspaceSave.mayLeave(); },
        [this, ticket] { return ticket == m_switchTicket; },
        [this] { endStartWorkspace(); },
    });
}

void ApprovalCentreState::startWorkspaceFormLeft()
{
    if (m_pendingInputs)
        applyPendingInputsLater();
}

void ApprovalCentreState::applyPendingInputsLater()
{
    // After the current frame: the call that left the form or the workspace ends on the old model.
    const QPointer<ApprovalCentreState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->leaveStartWorkspaceForPendingInputs();
    });
}

void ApprovalCentreState::openStartWorkspace()
{
    if (m_startWorkspaceOpen)
        return;
    m_startWorkspaceOpen = true;
    Q_EMIT changed();
}

void ApprovalCentreState::closeStartWorkspace()
{
    if (!keepsSavingStartWorkspace())
        endStartWorkspace();
}

void ApprovalCentreState::endStartWorkspace()
{
    if (!m_startWorkspaceOpen)
        return;
    m_startWorkspaceOpen = false;
    Q_EMIT changed();
    if (m_pendingInputs)
        applyPendingInputsLater();
}

bool ApprovalCentreState::startWorkspaceSaves() const
{
    return m_startWorkspaceOpen && m_startWorkspaceSave.running && m_startWorkspaceSave.running();
}

bool ApprovalCentreState::keepsSavingStartWorkspace(const QString &refusal)
{
    if (!startWorkspaceSaves())
        return false;
    kestrin::ui::showSnackText(m_host, refusal);
    return true;
}

void ApprovalCentreState::waitForStartWorkspaceSave(RequestedItem item)
{
    const bool waitsAlready = m_waitingItem.has_value();
    m_waitingItem = item;
    const QPointer<ApprovalCentreState> self(this);
    // Stays until the save has ended (its own outcome is told then) or 不再打开 is pressed.
    kestrin::ui::dismissSnack(m_waitingNotice);
    m_waitingNotice = kestrin::ui::showSnackAction(m_host, QStringLiteral("正在保存支出单据，保存完成后将打开该审批"),
                                 {QStringLiteral("不再打开"), [self] {
                                      if (self)
                                          self->m_waitingItem.reset();
                                  }});
    if (waitsAlready || !m_startWorkspaceSave.whenEnded)
        return;
    m_startWorkspaceSave.whenEnded([self] {
        // After the form's own reaction to the end (a submitted form ends the workspace).
        if (self) {
            kestrin::ui::dismissSnack(self->m_waitingNotice);
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->openWaitingItem();
            });
        }
    });
}

void ApprovalCentreState::openWaitingItem()
{
    if (!m_waitingItem)
        return;
    const RequestedItem item = *std::exchange(m_waitingItem, std::nullopt);
    openApprovalItem(item.bucket, item.instanceId, item.taskId);
}

}  // namespace kestrin::approval
