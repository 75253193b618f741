// The wide page's confirmation of an action: prompt, return-node choice, comment and the checks
// that keep it open ("请填写拒绝原因", "请选择退回节点").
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

    // What a confirmed dialog yields; none while open or after cancelling.
    const std::optional<ApprovalActionInput> &input() const { return m_input; }

private:
    void confirm();

    ApprovalActionType m_type;
    QComboBox *m_nodes = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QLabel *m_error = nullptr;
    std::optional<ApprovalActionInput> m_input;
};

// Shows the dialog and waits for it: the input, or none when cancelled or gone.
QCoro::Task<std::optional<ApprovalActionInput>> askApprovalActionInput(QWidget *parent, ApprovalActionType type,
                                                                       ApprovalTask task,
                                                                       std::optional<ApprovalDetail> detail);

}  // namespace kestrin::approval
