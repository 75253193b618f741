// The approval centre: inside the signed-in frame the wide page (list, item loading, item detail
// or start workspace, one at a time); opened on its own for a notice the compact presentation.
// The page owns the centre state; its views only read that state and call its operations.
#pragma once

#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/views/approval_detail_panel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::ui {
class PageStack;
}

namespace kestrin::approval {

class ApprovalWideListView;
class CompactApprovalCentreView;

class ApprovalCentrePage : public QWidget
{
    Q_OBJECT

public:
    // onStartApproval: what "发起审批" does where the page cannot open the workspace itself (the
    // compact page, whose creator decides).
    ApprovalCentrePage(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs,
                       std::function<void()> onStartApproval, QWidget *parent = nullptr);
    // With the data source chosen as in a production build or not (tests choose).
    ApprovalCentrePage(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs,
                       std::function<void()> onStartApproval, bool productionBuild, QWidget *parent = nullptr);
    ~ApprovalCentrePage() override;

    ApprovalCentreState &state() { return *m_state; }
    // New inputs rebuild the model (another session, role or entry point); the same change nothing.
    void setInputs(const ApprovalCentreInputs &inputs);

    // "发起审批": the workspace on the wide page, the creator's callback on the compact one.
    void openStartWorkspace();
    void showApprovalList();
    QCoro::Task<> openApprovalItem(ApprovalBucket bucket, std::optional<qint64> instanceId, std::optional<qint64> taskId);

    // The shown wide list (none on the compact page).
    ApprovalWideListView *wideList() const { return m_wideList; }
    // The stack the compact page pushes its detail on (none on the wide page).
    kestrin::ui::PageStack *compactStack() const;

private:
    void connectModel();
    void showCurrentView();
    QWidget *buildDetailView();
    ApprovalDetailActions detailActions(const ApprovalTask &task, const ApprovalDetail &detail);

    std::function<void()> m_onStartApproval;
    ApprovalCentreState *m_state = nullptr;
    QPointer<ApprovalCentreModel> m_connectedModel;
    QStackedLayout *m_stack = nullptr;
    CompactApprovalCentreView *m_compactView = nullptr;
    ApprovalWideListView *m_wideList = nullptr;
    QPointer<QWidget> m_workspace;
    QPointer<QWidget> m_detailView;
    // Which selection the detail view shows: generation, loading, loaded.
    // The detail view is rebuilt when its item, its loading or its held text changes.
    std::tuple<int, bool, bool, QString> m_detailViewKey{-1, false, false, QString()};
};

}  // namespace kestrin::approval
