// The wide page's confirmation of an action: prompt, return-node choice, comment and the checks
// that keep it open ("请填写拒绝原因", "请选择退回节点"). A confirmed input does not close it: it
// stays open, busy, while the action runs, so that a failed action keeps what was typed.
#pragma once

#include "app/approval/centre/approval_action_rules.h"
#include "app/ui/controls/barrier_dialog.h"

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace kestrin::approval {

class ApprovalActionDialog : public kestrin::ui::BarrierDialog
{
    Q_OBJECT

public:
    // detail: for returnTo, the nodes it may be returned to (none: no node choice).
    ApprovalActionDialog(QWidget *parent, ApprovalActionType type, const ApprovalTask &task,
                         const std::optional<ApprovalDetail> &detail);

    // The input of the last confirmation; none before one.
    const std::optional<ApprovalActionInput> &input() const { return m_input; }
    // While busy every control is disabled and the dialog cannot be dismissed.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    void reject() override;

Q_SIGNALS:
    // The input passed the checks; input() holds it.
    void confirmed();

private:
    void confirm();

    ApprovalActionType m_type;
    bool m_busy = false;
    QList<QWidget *> m_controls;
    QComboBox *m_nodes = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QLabel *m_error = nullptr;
    std::optional<ApprovalActionInput> m_input;
};

}  // namespace kestrin::approval
