// The tax account page: whether the enterprise tax, individual income tax and social-security
// accesses are ready for the workbench's subject and period, the enterprise tax login, the
// re-check of that login, and the two account sheets. Only the latest access read started writes.
#pragma once

#include "app/finance/tax_filing/filing_workbench_prompts.h"
#include "app/finance/tax_filing/fiscora_repository.h"

#include <QObject>
#include <QPointer>

namespace kestrin::finance::tax_filing {

// What the login dialog is opened with.
struct EnterpriseTaxLoginInputs
{
    FiscoraClientPtr client;
    QString subjectId;
    TaxLoginOverview overview;
    qint64 accountId = 0;
};

class TaxAccountPagePrompts
{
public:
    virtual ~TaxAccountPagePrompts() = default;
    // Each ends when its dialog or sheet closes: true after a change on the platform.
    virtual QCoro::Task<bool> openEnterpriseTaxLogin(EnterpriseTaxLoginInputs inputs) = 0;
    virtual QCoro::Task<bool> openIitAccountForm(FiscoraClientPtr client, QString subjectId, QString subjectName) = 0;
    virtual QCoro::Task<bool> openSocialSecurityAccountForm(FiscoraClientPtr client, QString subjectId,
                                                            QString subjectName) = 0;
};

inline constexpr const char *kNoTaxAccountsText = "当前企业暂无可用的办税账号，请先在账号管理中绑定办税人员";

class TaxAccountPageState : public QObject
{
    Q_OBJECT

public:
    // The prompts outlive the state.
    TaxAccountPageState(TaxAccountPageInputs inputs, TaxAccountPagePrompts &prompts, QObject *parent = nullptr);

    // Reads the access: silently when the page was given one.
    void start();

    const FiscoraSession &session() const { return m_session; }
    const std::optional<FilingBusinessAccess> &access() const { return m_access; }
    bool loading() const { return m_loading; }
    bool loggingIn() const { return m_loggingIn; }
    bool checkingStatus() const { return m_checkingStatus; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QString &period() const { return m_inputs.period; }

    QCoro::Task<> refreshBusinessAccess(bool silent = false);
    QCoro::Task<> startEnterpriseTaxLogin();
    QCoro::Task<> checkEnterpriseLoginStatus();
    QCoro::Task<> openIitAccountForm();
    // The social-security row: the enterprise tax login when that check is shared, else the sheet.
    QCoro::Task<> runSocialSecurityAction();

Q_SIGNALS:
    void changed();

private:
    // Opens and applies a new session on the shared client and keeps it (after a login or a check).
    QCoro::Task<bool> renewSession();
    QCoro::Task<> renewSessionAndReread();
    // The end of a login or a check: its failure as the error text, its flag cleared.
    void endFlow(bool &flag, std::exception_ptr failure);

    TaxAccountPageInputs m_inputs;
    TaxAccountPagePrompts &m_prompts;
    FiscoraSession m_session;
    std::optional<FilingBusinessAccess> m_access;
    bool m_loading = false;
    bool m_loggingIn = false;
    bool m_checkingStatus = false;
    std::optional<QString> m_errorText;
    quint64 m_refreshSerial = 0;
};

}  // namespace kestrin::finance::tax_filing
