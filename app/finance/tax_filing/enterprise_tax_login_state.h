// The enterprise tax login dialog: checks whether the chosen account's cached login still holds,
// else logs it in by SMS code or by a QR code that the dialog follows, and on completion makes the
// account the subject's default filing account and closes with true.
#pragma once

#include "app/finance/tax_filing/filing_follow_ups.h"
#include "app/finance/tax_filing/tax_account_page_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace kestrin::finance::tax_filing {

class EnterpriseTaxLoginPrompts
{
public:
    virtual ~EnterpriseTaxLoginPrompts() = default;
    // Ends the dialog: true after a completed login, false from the close button.
    virtual void closeLogin(bool loggedIn) = 0;
};

// An SMS step whose answer was lost may have been carried out (a code sent, a login completed):
// the step stays held until 重新检测 reads the login state again.
inline constexpr const char *kTaxLoginStepUnknownText = "未收到答复，结果未知，正在核对。请点击“重新检测”核对登录状态后再操作";
inline constexpr const char *kTaxLoginStepHeldText = "上一步的结果未知，正在核对，请点击“重新检测”核对登录状态后再操作";
inline constexpr const char *kTaxLoginStepInFlightText = "上一步正在处理中，请等待结果后再操作";

// The login holds whether or not the default account it sets is recorded; when it is not, or the
// answer was lost and the account list read after it could not show it, the window is told.
inline constexpr const char *kDefaultTaxAccountFailedText = "登录已完成，但设置默认税局账号失败：";
inline constexpr const char *kDefaultTaxAccountNotSetText = "登录已完成，但默认税局账号未能设置，请重新登录后再试";
inline constexpr const char *kDefaultTaxAccountUnknownText =
    "登录已完成，设置默认税局账号未收到答复，结果未知，账号列表也未能读取，请稍后点击“登录”核对默认账号";
inline constexpr const char *kLoginMethodSms = "sms";
inline constexpr const char *kLoginMethodQrCode = "qrcode";

class EnterpriseTaxLoginState : public QObject
{
    Q_OBJECT

public:
    // Runs the login-cache check at once; the prompts outlive the state.
    EnterpriseTaxLoginState(EnterpriseTaxLoginInputs inputs, EnterpriseTaxLoginPrompts &prompts,
                            FilingFollowUpSchedule schedule = {}, QObject *parent = nullptr);
    ~EnterpriseTaxLoginState() override;

    // The SMS code field's text.
    QString smsCode;

    const TaxLoginOverview &overview() const { return m_overview; }
    qint64 accountId() const { return m_accountId; }
    // The overview's account with the selected id, else its first account; none without accounts.
    std::optional<TaxLoginAccount> selectedLoginAccount() const;
    const QString &method() const { return m_method; }
    const QString &message() const { return m_message; }
    const QString &errorText() const { return m_errorText; }
    const QString &qrCode() const { return m_qrCode; }
    bool cacheChecking() const { return m_cacheChecking; }
    bool busy() const { return m_busy; }
    bool statusCheckInFlight() const { return m_statusCheckInFlight; }
    bool qrPolling() const { return m_pollTimer.isActive(); }
    // "处理中" or "结果未知，正在核对" while an SMS step of the chosen account, sent from this dialog
    // or one closed before, has no known outcome; empty otherwise. No SMS step goes meanwhile.
    QString loginStepHeldText() const;

    QCoro::Task<> checkLoginCache();
    void selectLoginMethod(const QString &method);
    void selectLoginAccount(qint64 accountId);
    QCoro::Task<> generateLoginQrCode();
    void startQrPolling();
    void stopQrPolling();
    QCoro::Task<> checkQrStatus(bool showErrors = true);
    QCoro::Task<> sendTaxLoginSms();
    QCoro::Task<> submitTaxLoginSms();
    QCoro::Task<> finishTaxLogin();
    // The close button.
    void close();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> reloadLoginOverview();
    // Sets the login's account as the subject's default; what is not recorded is told over the window.
    QCoro::Task<> recordDefaultAccount();
    // An SMS step on the platform, under `busy`; a reply that reports the login done finishes it.
    QCoro::Task<> runLoginStep(QString action, std::function<QCoro::Task<TaxLoginStepResult>()> step);

    EnterpriseTaxLoginInputs m_inputs;
    EnterpriseTaxLoginPrompts &m_prompts;
    FilingFollowUpSchedule m_schedule;
    TaxLoginOverview m_overview;
    qint64 m_accountId = 0;
    QString m_method = QString::fromLatin1(kLoginMethodSms);
    QString m_message;
    QString m_errorText;
    QString m_qrCode;
    bool m_cacheChecking = true;
    bool m_busy = false;
    bool m_statusCheckInFlight = false;
    bool m_closed = false;  // the dialog has ended: nothing more is shown or asked
    // Counts the QR codes shown and cleared: a status check answers only for the code it was sent for.
    quint64 m_qrSerial = 0;
    QTimer m_pollTimer;
};

}  // namespace kestrin::finance::tax_filing
