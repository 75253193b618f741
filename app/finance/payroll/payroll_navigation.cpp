// The unsaved-change guard of the payroll page and the moves it guards: another month, a reload,
// the other view, closing the page and the jump to the approvals; the unguarded sub-tab switch
// and month picker.
#include "app/finance/payroll/payroll_page_state.h"

#include "app/finance/payroll/payroll_months.h"

#include <QCoroTimer>

#include <chrono>

namespace kestrin::finance {

namespace {

QString leavePromptText(bool sheetDirty, bool taxDirty)
{
    if (sheetDirty && taxDirty)
        return QStringLiteral("工资表和个税数据都有未保存修改，是否先保存再继续？");
    if (taxDirty)
        return QStringLiteral("个税数据尚未保存，是否先保存再继续？");
    return QStringLiteral("工资表尚未保存，是否先保存再继续？");
}

// Lets the event loop draw the frame that is pending before a page closes.
QCoro::Task<> afterNextPayrollFrame()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

}  // namespace

QCoro::Task<bool> PayrollPageState::confirmLeave()
{
    // The edits are being saved, and the save reloads the sheet when it ends: nothing to ask about
    // and nothing to move to until then.
    if (monthLocked()) {
        showPayrollMessage(QStringLiteral("工资表正在保存，请稍候"));
        co_return false;
    }
    if (!m_sheetDirty && !m_taxDirty)
        co_return true;
    if (m_leavePromptOpen)
        co_return false;
    QPointer<PayrollPageState> self(this);
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const bool saveEnabled = sheetEditable() && !m_records.isEmpty();
    m_leavePromptOpen = true;
    std::optional<DesktopPayrollLeaveAction> answer;
    try {
        answer = co_await prompts->askLeave(leavePromptText(m_sheetDirty, m_taxDirty), saveEnabled);
    } catch (...) {
        if (self)
            m_leavePromptOpen = false;
        throw;
    }
    if (!self)
        co_return false;
    m_leavePromptOpen = false;
    if (!answer || *answer == DesktopPayrollLeaveAction::cancel)
        co_return false;
    if (*answer == DesktopPayrollLeaveAction::discard) {
        discardEdits();
        Q_EMIT changed();
        co_return true;
    }
    // The button is disabled then; an answer that still says save cannot save.
    if (!saveEnabled)
        co_return false;
    co_return co_await savePayrollChanges();
}

QCoro::Task<> PayrollPageState::shiftPayrollMonth(int step)
{
    // A running save or submission holds its month.
    if (monthLocked())
        co_return;
    QPointer<PayrollPageState> self(this);
    const bool mayLeave = co_await confirmLeave();
    if (!self || !mayLeave || monthLocked())
        co_return;
    setSelectedMonth(shiftedPayrollMonth(m_selectedMonth, step));
    Q_EMIT changed();
    co_await loadPayrollSheet();
    if (self && m_managementTab == DesktopPayrollManagementTab::tax && isPayrollManagementTab())
        co_await runPayrollRecomputeOnce(true);
}

QCoro::Task<> PayrollPageState::reloadPayrollSheet()
{
    QPointer<PayrollPageState> self(this);
    const bool mayLeave = co_await confirmLeave();
    if (!self || !mayLeave)
        co_return;
    co_await loadPayrollSheet(true, false);
    if (self && isPayrollManagementTab())
        co_await runPayrollRecomputeOnce(m_managementTab == DesktopPayrollManagementTab::tax, true);
}

QCoro::Task<> PayrollPageState::switchPayrollView(PayrollViewTab view)
{
    if (view == m_viewTab || (view == PayrollViewTab::management && !canManagePayroll()))
        co_return;
    QPointer<PayrollPageState> self(this);
    const bool mayLeave = co_await confirmLeave();
    if (!self || !mayLeave)
        co_return;
    m_viewTab = view;
    m_keyword.clear();
    Q_EMIT changed();
    co_await loadPayrollSheet();
}

void PayrollPageState::switchManagementTab(DesktopPayrollManagementTab tab)
{
    if (tab == m_managementTab)
        return;
    m_managementTab = tab;
    Q_EMIT changed();
    if (tab == DesktopPayrollManagementTab::tax)
        runPayrollRecomputeOnce(true);
}

QCoro::Task<bool> PayrollPageState::mayLeavePage()
{
    QPointer<PayrollPageState> self(this);
    const bool mayLeave = co_await confirmLeave();
    if (!self || !mayLeave)
        co_return false;
    co_await afterNextPayrollFrame();
    co_return bool(self);
}

QCoro::Task<> PayrollPageState::closePayrollPage()
{
    QPointer<PayrollPageState> self(this);
    const bool leaving = co_await mayLeavePage();
    if (!self || !leaving)
        co_return;
    const auto close = m_inputs.onClose ? m_inputs.onClose : m_inputs.closeRoute;
    if (close)
        close();
}

QCoro::Task<> PayrollPageState::openPayrollApprovals()
{
    if (!m_inputs.onOpenApprovals)
        co_return;
    QPointer<PayrollPageState> self(this);
    const bool leaving = co_await mayLeavePage();
    if (!self || !leaving)
        co_return;
    const auto openApprovals = m_inputs.onOpenApprovals;
    if (m_inputs.closeRoute)
        m_inputs.closeRoute();
    openApprovals();
}

QCoro::Task<> PayrollPageState::pickPayrollMonth()
{
    if (monthLocked())
        co_return;
    QPointer<PayrollPageState> self(this);
    const std::shared_ptr<PayrollPrompts> prompts = m_inputs.prompts;
    const std::optional<QString> picked = co_await prompts->pickMonth(m_selectedMonth, true);
    if (!self || !picked || *picked == m_selectedMonth || monthLocked())
        co_return;
    setSelectedMonth(*picked);
    Q_EMIT changed();
    co_await loadPayrollSheet();
}

}  // namespace kestrin::finance
