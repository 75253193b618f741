// The page "办税账号" pushed from the workbench: the subject card with its ready count, the error
// notice and the status panel of the three accesses, with the enterprise tax login dialog and the
// two account sheets it opens. Pulling the list down re-reads the accesses silently.
#pragma once

#include "app/finance/tax_filing/filing_follow_ups.h"
#include "app/finance/tax_filing/tax_account_page_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kestrin::finance::tax_filing {

// The account status panel (key "desktop-tax-account-status-panel"), one row per access with its
// buttons "desktop-tax-account-action-<enterprise|iit|social>" and the check button
// "desktop-tax-account-check".
struct TaxAccountPanelInputs
{
    FilingBusinessAccess access;
    bool loggingIn = false;
    bool checkingStatus = false;
    std::function<void()> onCheckLogin;
    std::function<void()> onEnterpriseLogin;
    std::function<void()> onIitAction;
    std::function<void()> onSocialSecurityAction;
};
QWidget *taxAccountStatusPanel(const TaxAccountPanelInputs &inputs, QWidget *parent = nullptr);
// "配置", "重新校验" or "账号设置".
QString accountActionLabel(const TaxAccessCheck &check);

// Key "desktop-tax-account-page": the refresh button "desktop-tax-account-refresh", the spinner
// "desktop-tax-account-loading", the list "desktop-tax-account-list", the badge
// "desktop-tax-account-badge".
class TaxAccountPage : public QWidget, private TaxAccountPagePrompts
{
    Q_OBJECT
public:
    TaxAccountPage(TaxAccountPageInputs inputs, FilingFollowUpSchedule schedule, QWidget *parent = nullptr);
    ~TaxAccountPage() override;

    TaxAccountPageState *state() const { return m_state.get(); }

private:
    void scheduleRender();
    void render();
    // The pull's silent re-read, with its indicator ("desktop-tax-account-pull") until it ends.
    QCoro::Task<> pullRefresh();

    QCoro::Task<bool> openEnterpriseTaxLogin(EnterpriseTaxLoginInputs inputs) override;
    QCoro::Task<bool> openIitAccountForm(FiscoraClientPtr client, QString subjectId, QString subjectName) override;
    QCoro::Task<bool> openSocialSecurityAccountForm(FiscoraClientPtr client, QString subjectId, QString subjectName) override;

    FilingFollowUpSchedule m_schedule;
    std::unique_ptr<TaxAccountPageState> m_state;
    QPushButton *m_refresh;
    QWidget *m_pullIndicator;
    QVBoxLayout *m_bodyLayout;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_list;
    class QTimer *m_renderTimer = nullptr;
};

}  // namespace kestrin::finance::tax_filing
