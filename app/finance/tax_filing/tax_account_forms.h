// The two account sheets of the tax account page: the individual income tax account and the
// social-security account. Each loads what the platform holds, queries the subject's
// registrations, checks the typed login data and verifies it; the sheet closes with true after a
// successful save. Typed texts live here; the views bind their fields to them.
#pragma once

#include "app/finance/tax_filing/fiscora_repository.h"

#include <QObject>
#include <QPointer>

namespace kestrin::finance::tax_filing {

// What an account sheet asks of its screen.
// A verify whose answer was lost, after the account was read again (the verify may be sent again)
// or when that read failed too.
inline constexpr const char *kAccountVerifyUnknownReadText = "验证未收到答复，结果未知。已重新读取账号状态，请核对后再验证";
inline constexpr const char *kAccountVerifyUnknownText = "验证未收到答复，结果未知，账号状态未能读取。请关闭后重新打开核对，再验证";

class TaxAccountFormPrompts
{
public:
    virtual ~TaxAccountFormPrompts() = default;
    // A 4-second snack bar.
    virtual void showSnack(const QString &text) = 0;
    // Closes the sheet with true (saved).
    virtual void closeSaved() = 0;
};

struct TaxAccountFormInputs
{
    FiscoraClientPtr client;
    QString subjectId;
    QString subjectName;
};

class IitAccountFormState : public QObject
{
    Q_OBJECT

public:
    // Starts loading the account at once; the prompts outlive the state.
    IitAccountFormState(TaxAccountFormInputs inputs, TaxAccountFormPrompts &prompts, QObject *parent = nullptr);

    QString declarationPassword;
    QString realNameAccount;
    QString realNamePassword;
    QString departmentCode;
    QString departmentName;

    const std::optional<IitAccount> &account() const { return m_account; }
    const std::optional<QList<IitRegistration>> &registrations() const { return m_registrations; }
    const QString &selectedSequence() const { return m_selectedSequence; }
    const QString &loginMode() const { return m_loginMode; }
    bool loading() const { return m_loading; }
    bool querying() const { return m_querying; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    // The registration whose sequence is selected, else the first; none without registrations.
    std::optional<IitRegistration> selectedIitRegistration() const;
    void selectRegistration(const QString &sequence);
    void setLoginMode(const QString &mode);

    QCoro::Task<> runIitRegistrationQuery();
    QCoro::Task<> saveIitAccount();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadTaxAccountState();

    TaxAccountFormInputs m_inputs;
    TaxAccountFormPrompts &m_prompts;
    std::optional<IitAccount> m_account;
    std::optional<QList<IitRegistration>> m_registrations;
    QString m_selectedSequence;
    QString m_loginMode = QStringLiteral("0");
    bool m_loading = true;
    bool m_querying = false;
    bool m_saving = false;
    std::optional<QString> m_errorText;
};

// The social-security sheet's own values, as a new sheet starts with them.
struct SocialSecurityFormFields
{
    QString unitNo;
    QString declarationPassword;
    QString username;
    QString usernamePassword;
    QString selectedSequence;
    QString loginMode;
    bool loading = false;
    bool querying = false;
    bool saving = false;
};
// Four empty texts, no sequence, login mode "1", loading on, query and verification off.
void initSocialSecurityAccountForm(SocialSecurityFormFields &fields);

class SocialSecurityAccountFormState : public QObject
{
    Q_OBJECT

public:
    // Starts loading the account at once; the prompts outlive the state.
    SocialSecurityAccountFormState(TaxAccountFormInputs inputs, TaxAccountFormPrompts &prompts, QObject *parent = nullptr);

    // The typed texts (unitNo, declarationPassword, username, usernamePassword) are written by the view.
    SocialSecurityFormFields &fields() { return m_fields; }
    const SocialSecurityFormFields &fields() const { return m_fields; }
    const std::optional<SocialSecurityAccount> &account() const { return m_account; }
    const std::optional<QList<SocialSecurityRegistration>> &registrations() const { return m_registrations; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    void selectRegistration(const QString &sequence);
    void setLoginMode(const QString &mode);

    QCoro::Task<> runSocialSecurityRegistrationQuery();
    QCoro::Task<> saveSocialSecurityAccount();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadSocialSecurityAccountState();

    TaxAccountFormInputs m_inputs;
    TaxAccountFormPrompts &m_prompts;
    SocialSecurityFormFields m_fields;
    std::optional<SocialSecurityAccount> m_account;
    std::optional<QList<SocialSecurityRegistration>> m_registrations;
    std::optional<QString> m_errorText;
};

}  // namespace kestrin::finance::tax_filing
