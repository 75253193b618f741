// The dynamic start form of one definition: header with "返回流程选择" and "提交审批", then the
// loading, error or empty view, or the basic-information, next-approver and form cards (side by
// side from 920 px, stacked below).
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

class StartApprovalFormState;

inline constexpr int kStartFormTwoColumnWidth = 920;

class StartFormView : public QWidget
{
    Q_OBJECT

public:
    // View key "desktop-approval-start-form".
    StartFormView(StartApprovalFormState &state, std::function<void()> onBack, QWidget *parent = nullptr);

private:
    enum class Phase { loading, error, empty, form };
    Phase phase() const;
    void onStateChanged();
    void rebuildBody();
    QWidget *newFormBody();
    QWidget *newBasicInfoCard();
    QWidget *newApproverCard();
    QWidget *newFormCard();

    StartApprovalFormState &m_state;
    QPushButton *m_back;
    QPushButton *m_submit;
    QWidget *m_held;
    QLabel *m_heldText;
    kestrin::ui::ProgressRing *m_submitRing;
    QWidget *m_body = nullptr;
    std::optional<Phase> m_shownPhase;
    QPushButton *m_approverButton = nullptr;
};

}  // namespace kestrin::approval
