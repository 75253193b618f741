// The choice of the next approvers: a search over the candidates and every candidate as a
// check-box row (painted, so thousands cost what is in view), "取消" / "确定".
#pragma once

#include "app/approval/workflow/workflow_repository.h"
#include "app/ui/controls/barrier_dialog.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace kestrin::approval {

class ApproverCandidateModel;

class ApproverPickerDialog : public kestrin::ui::BarrierDialog
{
    Q_OBJECT

public:
    // Starts from a copy of selected; ticking adds an id at the end, unticking removes it.
    ApproverPickerDialog(QWidget *parent, const QList<ApproverCandidate> &candidates, const QStringList &selected);

    // The ids in the order they entered the choice.
    const QStringList &chosenIds() const;

private:
    ApproverCandidateModel *m_candidates;
};

// Shows the dialog and waits: the chosen ids after "确定"; none after "取消", the close button, a
// press outside, or when the dialog went with its window.
QCoro::Task<std::optional<QStringList>> askNextApprovers(QWidget *parent, QList<ApproverCandidate> candidates,
                                                        QStringList selected);

// A candidate row's second line: the account, or "用户ID " and the id without one.
QString approverCandidateSubtitle(const ApproverCandidate &candidate);

}  // namespace kestrin::approval
