// The compact detail's bottom bar: 撤回, 退回, 拒绝 and 同意 as given, sharing the width 4/4/4/5;
// all disabled while an action runs, 同意 then showing a ring instead of its label.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::approval {

struct CompactDetailActions
{
    std::function<void()> onApprove;
    std::function<void()> onReject;
    std::function<void()> onReturn;
    std::function<void()> onRevoke;
    // A change of the item held by the ledger: shown in place of the actions.
    QString heldText;
    bool any() const { return onApprove || onReject || onReturn || onRevoke; }
};

class CompactDetailActionBar : public QWidget
{
    Q_OBJECT

public:
    // View key "mobile-approval-detail-actions"; buttons "mobile-approval-action-" + revoke, return,
    // reject or approve.
    explicit CompactDetailActionBar(const CompactDetailActions &actions, QWidget *parent = nullptr);
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
    QPushButton *m_approve = nullptr;
    kestrin::ui::ProgressRing *m_ring = nullptr;
};

}  // namespace kestrin::approval
