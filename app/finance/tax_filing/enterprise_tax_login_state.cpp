/*
 * Drives one login dialog from the cached-login check through an SMS step or a polled QR code to a
 * single closing call. Requests are coroutines that may resume after the dialog is destroyed or
 * its account has changed, so each looks at a QPointer, and the QR check also at the account and
 * code serial, before touching members. The cache-check, busy and closed flags turn away steps
 * that would overlap, and both login ways meet in finishTaxLogin, which records the default
 * account before it closes.
 */
#include "app/finance/tax_filing/enterprise_tax_login_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"

namespace kestrin::finance::tax_filing {

// The overview and account id are taken from m_inputs, as the parameter has been moved from by
// then. This relies on m_inputs being declared before them in the class.
EnterpriseTaxLoginState::EnterpriseTaxLoginState(EnterpriseTaxLoginInputs inputs, EnterpriseTaxLoginPrompts &prompts,
                                                 FilingFollowUpSchedule schedule, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_prompts(prompts)
    , m_schedule(schedule)
    , m_overview(m_inputs.overview)
    , m_accountId(m_inputs.accountId)
{
    m_pollTimer.setInterval(m_schedule.qrIntervalMs);
    // A timer check passes false, so its failure puts no error text on the dialog.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { (void)checkQrStatus(false); });
    // A step held or settled elsewhere changes what the dialog offers.
    connect(m_inputs.client->changes().get(), &kestrin::backend::ChangeLedger::changed, this,
            &EnterpriseTaxLoginState::changed);
    (void)checkLoginCache();
}

EnterpriseTaxLoginState::~EnterpriseTaxLoginState() = default;

std::optional<TaxLoginAccount> EnterpriseTaxLoginState::selectedLoginAccount() const
{
    for (const TaxLoginAccount &account : m_overview.accounts) {
        if (account.accountId == m_accountId)
            return account;
    }
    if (m_overview.accounts.isEmpty())
        return std::nullopt;
    return m_overview.accounts.first();
}

QCoro::Task<> EnterpriseTaxLoginState::reloadLoginOverview()
{
    // The coroutine can outlive this object, so the reply is stored only while the pointer still
    // holds. A failed read is left to the caller to catch.
    const QPointer<EnterpriseTaxLoginState> self(this);
    const TaxLoginOverview overview = co_await fetchTaxLoginOverview(m_inputs.client, m_inputs.subjectId);
    if (self) {
        m_overview = overview;
        Q_EMIT changed();
    }
}

QCoro::Task<> EnterpriseTaxLoginState::checkLoginCache()
{
    const QPointer<EnterpriseTaxLoginState> self(this);
    const std::optional<TaxLoginAccount> account = selectedLoginAccount();
    // The flag starts out true, so it must be cleared here too; otherwise the dialog would stay in
    // its checking state with no request under way.
    if (!account) {
        m_cacheChecking = false;
        Q_EMIT changed();
        co_return;
    }
    m_cacheChecking = true;
    m_errorText.clear();
    Q_EMIT changed();
    // A managed account needs no code from the user, so no request is sent for it.
    if (isManagedAccount(*account)) {
        m_cacheChecking = false;
        m_message = QStringLiteral("当前账号由服务商托管登录，无需短信或扫码验证");
        Q_EMIT changed();
        co_return;
    }
    try {
        const TaxLoginCheckResult check = co_await checkTaxLoginCache(m_inputs.client, m_inputs.subjectId, m_accountId);
        if (!self)
            co_return;
        // The reload shares the try block: if it fails, its error is shown and the check's message
        // is not taken over.
        co_await reloadLoginOverview();
        if (self)
            m_message = check.message;
    } catch (...) {
        if (self)
            m_errorText = loginErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_cacheChecking = false;
    Q_EMIT changed();
}

void EnterpriseTaxLoginState::selectLoginMethod(const QString &method)
{
    if (method == m_method || m_busy || m_cacheChecking || m_closed)
        return;
    // Any method other than "qrcode" selects SMS.
    const bool toQr = method == QLatin1String(kLoginMethodQrCode);
    if (!toQr)
        stopQrPolling();
    m_method = toQr ? QString::fromLatin1(kLoginMethodQrCode) : QString::fromLatin1(kLoginMethodSms);
    m_errorText.clear();
    Q_EMIT changed();
    if (toQr) {
        // A code still held is followed again; a new one is requested only when there is none, as
        // after an account change or an expiry.
        if (m_qrCode.isEmpty())
            (void)generateLoginQrCode();
        else
            startQrPolling();
    }
}

void EnterpriseTaxLoginState::selectLoginAccount(qint64 accountId)
{
    if (accountId == m_accountId || m_cacheChecking || m_busy || m_closed)
        return;
    // The typed code, the QR code and the texts all belong to the account being left. The new
    // serial marks a status check still on its way as sent for an older code.
    stopQrPolling();
    smsCode.clear();
    m_accountId = accountId;
    m_qrCode.clear();
    ++m_qrSerial;
    m_message.clear();
    m_errorText.clear();
    Q_EMIT changed();
    (void)checkLoginCache();
}

QCoro::Task<> EnterpriseTaxLoginState::generateLoginQrCode()
{
    const QPointer<EnterpriseTaxLoginState> self(this);
    if (m_busy || m_cacheChecking || m_closed)
        co_return;
    stopQrPolling();
    m_busy = true;
    m_errorText.clear();
    m_qrCode.clear();
    ++m_qrSerial;
    m_message = QStringLiteral("正在生成登录二维码");
    Q_EMIT changed();
    try {
        // The account cannot change during this wait, because selectLoginAccount refuses while
        // m_busy is set. The dialog can be closed, though, and then startQrPolling declines to
        // start the timer.
        const LoginQrCode qr = co_await requestLoginQrCode(m_inputs.client, m_inputs.subjectId, m_accountId);
        if (!self)
            co_return;
        if (qr.qrCode.isEmpty()) {
            m_errorText = QStringLiteral("未获取到可用的登录二维码");
        } else {
            m_qrCode = qr.qrCode;
            m_message = qr.message;
            startQrPolling();
        }
    } catch (...) {
        if (self)
            m_errorText = loginErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

void EnterpriseTaxLoginState::startQrPolling()
{
    if (m_closed)
        return;
    m_pollTimer.start();  // restarts a running timer: the first check comes one interval later
}

void EnterpriseTaxLoginState::stopQrPolling()
{
    // The flag is cleared even if a reply is still due, so that checks for the next code are not
    // held back by it. That late reply is judged by account and serial when it comes.
    m_pollTimer.stop();
    m_statusCheckInFlight = false;
}

QCoro::Task<> EnterpriseTaxLoginState::checkQrStatus(bool showErrors)
{
    const QPointer<EnterpriseTaxLoginState> self(this);
    // At most one check runs per polling round. With the default 3000 ms interval, a reply that
    // takes 7 seconds spans two ticks that send nothing, and the next tick asks again.
    if (m_statusCheckInFlight || m_qrCode.isEmpty() || m_closed)
        co_return;
    m_statusCheckInFlight = true;
    Q_EMIT changed();
    // Both are copied before the wait, to be compared with the members' values when the answer
    // arrives.
    const qint64 accountId = m_accountId;
    const quint64 qrSerial = m_qrSerial;
    bool finished = false;
    try {
        const TaxLoginStepResult result = co_await fetchQrLoginStatus(m_inputs.client, m_inputs.subjectId, accountId);
        // An answer for an account no longer chosen would make it the default: it is dropped. One
        // for a code replaced since still completes the same account's login, but neither its
        // message nor its expiry touches the new code.
        if (!self || m_closed || accountId != m_accountId)
            co_return;
        // These early returns leave m_statusCheckInFlight alone: changing the account or the code
        // went through stopQrPolling, which cleared it, and by now it may belong to a newer check.
        if (!result.loggedIn && qrSerial != m_qrSerial)
            co_return;
        m_message = result.message;
        if (result.loggedIn) {
            stopQrPolling();
            finished = true;
        } else if (isQrExpiredMessage(result.message)) {
            stopQrPolling();
            // With the code gone, further checks return at once, and choosing the QR method again
            // requests a new one.
            m_qrCode.clear();
            ++m_qrSerial;
        }
    } catch (...) {
        if (!self || m_closed || accountId != m_accountId || qrSerial != m_qrSerial)
            co_return;
        // One failed check ends the polling, shown or not; the code is kept, so following it can
        // be resumed.
        stopQrPolling();
        if (showErrors)
            m_errorText = loginErrorText(std::current_exception());
    }
    m_statusCheckInFlight = false;
    Q_EMIT changed();
    if (finished)
        co_await finishTaxLogin();
}

QString EnterpriseTaxLoginState::loginStepHeldText() const
{
    return m_inputs.client->changes()->heldText(taxLoginKey(m_inputs.subjectId, m_accountId));
}

// The step comes as a function so that its request is made only after the guards have passed. It
// lives in the coroutine's frame, which keeps its captures alive across the wait.
QCoro::Task<> EnterpriseTaxLoginState::runLoginStep(QString action, std::function<QCoro::Task<TaxLoginStepResult>()> step)
{
    const QPointer<EnterpriseTaxLoginState> self(this);
    if (m_busy || m_cacheChecking || m_closed)
        co_return;
    const QString held = loginStepHeldText();
    // A held step is refused without setting m_busy. The text tells a step still being processed
    // from one whose outcome is unknown.
    if (!held.isEmpty()) {
        m_errorText = QString::fromUtf8(held == kestrin::backend::kChangeInFlightText ? kTaxLoginStepInFlightText
                                                                                         : kTaxLoginStepHeldText);
        Q_EMIT changed();
        co_return;
    }
    m_busy = true;
    m_errorText.clear();
    Q_EMIT changed();
    bool finished = false;
    try {
        const TaxLoginStepResult result = co_await step();
        if (!self)
            co_return;
        m_message = result.message;
        finished = result.loggedIn;  // the platform may complete the login without a code
    } catch (...) {
        // A lost answer is not reported as a failure, since the step may have been carried out;
        // the action's name then leads the text, as in "发送验证码未收到答复…".
        if (self)
            m_errorText = kestrin::backend::isAnswerLost(std::current_exception())
                              ? action + QString::fromUtf8(kTaxLoginStepUnknownText)
                              : loginErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
    if (finished)
        co_await finishTaxLogin();
}

QCoro::Task<> EnterpriseTaxLoginState::sendTaxLoginSms()
{
    return runLoginStep(QStringLiteral("发送验证码"), [client = m_inputs.client, subjectId = m_inputs.subjectId,
                                                    accountId = m_accountId, owner = this] {
        return sendLoginSmsCode(client, subjectId, accountId, owner);
    });
}

QCoro::Task<> EnterpriseTaxLoginState::submitTaxLoginSms()
{
    const QString code = smsCode.trimmed();
    if (!isValidSmsCode(code)) {
        m_errorText = QStringLiteral("请输入 4 到 8 位短信验证码");
        Q_EMIT changed();
        // This function is not itself a coroutine, so a refused code has to return a task that is
        // already finished.
        return []() -> QCoro::Task<> { co_return; }();
    }
    return runLoginStep(QStringLiteral("提交验证码"), [client = m_inputs.client, subjectId = m_inputs.subjectId,
                                                    accountId = m_accountId, code, owner = this] {
        return submitLoginSmsCode(client, subjectId, accountId, code, owner);
    });
}

QCoro::Task<> EnterpriseTaxLoginState::recordDefaultAccount()
{
    const QPointer<EnterpriseTaxLoginState> self(this);
    // These copies serve the code after the waits, where the members may no longer exist.
    const FiscoraClientPtr client = m_inputs.client;
    const QString subjectId = m_inputs.subjectId;
    const qint64 accountId = m_accountId;
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block.
    std::exception_ptr failure;
    try {
        co_await setDefaultTaxAccount(client, subjectId, accountId, this);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;  // the ledger told the window, the dialog having gone
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = client->changes();
    // Any other failure is reported with its reason, and the account list is not read.
    if (!kestrin::backend::isAnswerLost(failure)) {
        changes->tellLate(QString::fromUtf8(kDefaultTaxAccountFailedText) + kestrin::backend::userErrorText(failure));
        co_return;
    }
    // It may have been recorded: the account list read after the loss decides, and settles it.
    QString told;
    try {
        // If account 7 was asked for and the list says 7, nothing is told; if it says 3, the
        // default was not set; if the read fails, the outcome is told as unknown.
        if (co_await fetchDefaultTaxAccountId(client, subjectId) != accountId)
            told = QString::fromUtf8(kDefaultTaxAccountNotSetText);
    } catch (...) {
        told = QString::fromUtf8(kDefaultTaxAccountUnknownText);
    }
    if (!told.isEmpty())
        changes->tellLate(told);
}

QCoro::Task<> EnterpriseTaxLoginState::finishTaxLogin()
{
    const QPointer<EnterpriseTaxLoginState> self(this);
    if (m_closed)
        co_return;
    stopQrPolling();
    // A default account that could not be recorded is told separately and does not stop the login
    // from ending as completed.
    co_await recordDefaultAccount();
    // The user may have closed the dialog during the wait; closeLogin(false) has then been called
    // and must not be followed by true.
    if (!self || m_closed)
        co_return;
    // Set before the call, so that a close() made from within it returns at once. finishTaxLogin
    // and close() share this flag, which limits closeLogin to one call.
    m_closed = true;
    m_prompts.closeLogin(true);
}

void EnterpriseTaxLoginState::close()
{
    if (m_closed)
        return;
    stopQrPolling();
    m_closed = true;
    m_prompts.closeLogin(false);
}

}  // namespace kestrin::finance::tax_filing
