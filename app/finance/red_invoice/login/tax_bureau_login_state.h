// The tax-bureau login panel's state: the account's status, the two QR codes with their polling and
// countdown, the SMS code with its resend countdown, and the step that reads the status again after
// a login and closes the panel when nothing is left to do. Views read it and call its actions;
// every action checks after each wait that the panel is still open.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/finance/red_invoice/login/tax_bureau_login_rules.h"

#include <QObject>
#include <QTimer>

namespace kestrin::finance {

struct TaxBureauLoginTimings
{
    int pollMs = 3000;  // QR status checks
    int tickMs = 1000;  // countdowns
};

class TaxBureauLoginState : public QObject
{
    Q_OBJECT
public:
    TaxBureauLoginState(InvoiceRepositoryPtr repository, SellerTaxAccount account, std::optional<TaxBureauLoginStatus> openerStatus,
                        TaxBureauLoginTimings timings = {}, QObject *parent = nullptr);
    ~TaxBureauLoginState() override;

    // The silent status refresh that starts the current method's flow.
    void start();
    // The panel goes: stops the four timers and forgets the typed texts and codes; later replies
    // change nothing. Runs again harmlessly.
    void disposeTaxBureauLoginPanel();
    bool isClosed() const { return m_closed; }

    const SellerTaxAccount &account() const { return m_facts.account; }
    const TaxBureauLoginFacts &facts() const { return m_facts; }
    const std::optional<TaxBureauLoginStatus> &status() const { return m_facts.status; }
    InvoiceLoginDisplayState displayState() const { return loginDisplayState(m_facts); }
    std::optional<QString> loginMethod() const { return currentLoginMethod(m_facts); }

    QString phoneText() const { return m_phoneText; }
    QString smsCodeText() const { return m_smsCodeText; }
    void setPhoneText(const QString &text);
    void setSmsCodeText(const QString &text) { m_smsCodeText = text; }

    const std::optional<AuthQrCode> &authQrCode() const { return m_authQrCode; }
    const std::optional<LoginQrCode> &loginQrCode() const { return m_loginQrCode; }
    QString authQrMessage() const { return m_authQrMessage; }
    QString loginQrMessage() const { return m_loginQrMessage; }
    QString loginSubMethod() const { return m_loginSubMethod; }
    int loginQrSecondsLeft() const { return m_loginQrSecondsLeft; }
    int smsResendSecondsLeft() const { return m_smsResendSecondsLeft; }
    bool statusRefreshing() const { return m_statusRefreshing; }
    bool authQrLoading() const { return m_authQrLoading; }
    bool loginQrLoading() const { return m_loginQrLoading; }
    bool loginQrChecking() const { return m_loginQrChecking; }
    bool smsSending() const { return m_smsSending; }
    bool smsSubmitting() const { return m_smsSubmitting; }
    bool refreshingAfterLogin() const { return m_refreshingAfterLogin; }
    bool authQrPolling() const { return m_authQrPollTimer.isActive(); }
    bool loginQrPolling() const { return m_loginQrPollTimer.isActive(); }

    // Actions. `byUser` ones report a failed request; polls and automatic starts stay silent.
    QCoro::Task<> refreshStatus(bool silent = false);
    QCoro::Task<> requestAuthQrCode(bool byUser = true);
    QCoro::Task<> pollAuthQrStatus();
    QCoro::Task<> requestLoginQrCode();
    QCoro::Task<> checkLoginQrStatus();
    QCoro::Task<> sendSmsLoginCode();
    QCoro::Task<> submitSmsLoginCode();
    void selectLoginSubMethod(const QString &value);

Q_SIGNALS:
    void changed();
    // A text for the user (a floating message).
    void message(const QString &text);
    // A login completed and nothing is left to do: the panel closes with this status.
    void finished(const kestrin::finance::TaxBureauLoginStatus &status);

private:
    void startLoginFlowForMethod();
    void ensureAuthQrCode();
    void startAuthQrPolling();
    void ensureLoginQrCode();
    void startLoginQrCountdown(int seconds);
    void startLoginQrPolling();
    // Whether the code a status check was sent for is still the one shown.
    bool loginQrCodeStillShown(const QString &taskId) const;
    bool authQrCodeStillShown(const QString &authId) const;
    void startSmsResendCountdown();
    QCoro::Task<> finishTaxBureauLogin(QString doneMessage);
    // Holds the flag while the SMS request runs and shows its message (or the failure); none when it
    // failed or the panel closed.
    QCoro::Task<std::optional<ProviderInvokeResult>> awaitSmsReply(bool TaxBureauLoginState::*busy,
                                                                   QCoro::Task<ProviderInvokeResult> request);
    // Reads the account's status while the flag is on; a failure or a missing status goes to
    // statusErrorText (and to the panel message when told). None then, or when the panel closed.
    QCoro::Task<std::optional<TaxBureauLoginStatus>> readLoginStatus(bool TaxBureauLoginState::*busy, bool tellFailure,
                                                                     bool tellMissing);
    void showPanelMessage(const QString &text);
    bool open() const { return !m_closed; }

    InvoiceRepositoryPtr m_repository;
    TaxBureauLoginTimings m_timings;
    TaxBureauLoginFacts m_facts;
    QString m_phoneText;
    QString m_smsCodeText;
    std::optional<AuthQrCode> m_authQrCode;
    std::optional<LoginQrCode> m_loginQrCode;
    bool m_statusRefreshing = false;
    bool m_authQrLoading = false;
    bool m_authQrChecking = false;
    bool m_loginQrLoading = false;
    bool m_loginQrChecking = false;
    bool m_smsSending = false;
    bool m_smsSubmitting = false;
    bool m_refreshingAfterLogin = false;
    bool m_closed = false;
    int m_smsResendSecondsLeft = 0;
    int m_loginQrSecondsLeft = 0;
    QString m_loginSubMethod = kLoginMethodQrCode;
    QString m_authQrMessage;
    QString m_loginQrMessage;
    QTimer m_smsCountdownTimer;
    QTimer m_authQrPollTimer;
    QTimer m_loginQrPollTimer;
    QTimer m_loginQrCountdownTimer;
};

}  // namespace kestrin::finance
