// The payroll page ("desktop-payroll-page"): the header with its back control and view chips, a
// progress line while loading, and the body (error panel, skeleton, my payroll or the management
// view) in a scroll area. Shown inside the Me section (personal view only) or pushed on the
// finance navigator.
#pragma once

#include "app/backend/api_url.h"
#include "app/backend/session_store.h"
#include "app/finance/payroll/payroll_page_state.h"
#include "app/ui/controls/leave_guard.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace kestrin::finance {

class PayrollManagementView;
class PayrollSelfView;

struct PayrollPageOpening
{
    std::shared_ptr<kestrin::backend::SessionStore> store;
    kestrin::backend::SignedInUser user;
    std::optional<PayrollViewTab> initialView;
    std::function<void()> onOpenApprovals;
    bool personalOnly = false;
    bool embedded = false;
    std::function<void()> onClose;
    bool production = kestrin::backend::isProductionBuild();
};

// The Me section's values: personal view only, embedded, closed through onClose.
PayrollPageOpening myPayrollOpening(std::shared_ptr<kestrin::backend::SessionStore> store,
                                    kestrin::backend::SignedInUser user, std::function<void()> onClose);
// The finance centre's values: the permission decides the view; "查看审批" opens approvals.
PayrollPageOpening financePayrollOpening(std::shared_ptr<kestrin::backend::SessionStore> store,
                                         kestrin::backend::SignedInUser user, std::function<void()> openApprovals);

class PayrollPage : public QWidget, public ui::LeaveGuard
{
    Q_OBJECT
public:
    explicit PayrollPage(PayrollPageOpening opening, QWidget *parent = nullptr);
    ~PayrollPage() override;

    PayrollPageState &state() { return *m_state; }
    QCoro::Task<bool> mayLeavePage() override;
    bool pageWriting() const override { return m_state->monthLocked(); }

private:
    void refresh();
    void rebuildHeader();
    void showBody();
    void addBody(QWidget *part);
    void showOnly(QWidget *part);
    void closeRoute();

    PayrollPageOpening m_opening;
    std::unique_ptr<PayrollPageState> m_state;
    QWidget *m_header = nullptr;
    QProgressBar *m_progress;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_error = nullptr;
    QWidget *m_skeleton = nullptr;
    PayrollSelfView *m_self = nullptr;
    PayrollManagementView *m_management = nullptr;
    std::optional<QString> m_shownError;
    std::optional<std::pair<PayrollViewTab, bool>> m_headerShown;
    bool m_writingShown = false;
};

}  // namespace kestrin::finance
