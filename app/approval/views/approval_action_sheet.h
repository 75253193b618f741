// The compact page's confirmation of an action, the body of a bottom sheet: prompt, the nodes to
// return to as radio rows, the comment, and a confirm button that turns into a spinner while the
// action runs. Checking the input and running the action belong to the centre state.
#pragma once

#include "app/approval/centre/approval_action_rules.h"

#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

class ApprovalActionSheet : public QWidget
{
    Q_OBJECT

public:
    ApprovalActionSheet(ApprovalActionType type, const ApprovalTask &task, const std::optional<ApprovalDetail> &detail,
                        QWidget *parent = nullptr);

    ApprovalActionType type() const { return m_type; }
    QString comment() const;
    // The first returnable node is preset; none without nodes.
    std::optional<QString> selectedNodeId() const { return m_selectedNode; }
    // While an action runs the confirm button is disabled and shows a spinner.
    void setBusy(bool busy);

Q_SIGNALS:
    void confirmRequested();
    void cancelRequested();

private:
    ApprovalActionType m_type;
    std::optional<QString> m_selectedNode;
    QPlainTextEdit *m_comment = nullptr;
    QPushButton *m_confirm = nullptr;
    kestrin::ui::ProgressRing *m_spinner = nullptr;
    QString m_confirmLabel;
};

}  // namespace kestrin::approval
