/*
 * Runs the login panel of one account, from reading the status to the signal that the login is
 * complete. start() reads the status, and startLoginFlowForMethod then begins the flow it calls
 * for: an authentication QR code, a login QR code or an SMS code. A completed flow ends in
 * finishTaxBureauLogin, which reads the status again and either emits finished or starts the next
 * flow. Requests are coroutines, kept from overlapping by one busy flag per kind; after each wait
 * they test that the object still exists and is not closed. Timers drive the polls and countdowns.
 */
#include "app/finance/red_invoice/login/tax_bureau_login_state.h"

#include "app/backend/user_error_text.h"

#include <QPointer>

namespace kestrin::finance {

using backend::userErrorText;

namespace {

const QString kStatusUnavailable = QStringLiteral("未获取到电子税局登录状态，请重试。");
const QString kContinueLogin = QStringLiteral("登录状态已更新，请按页面提示继续登录。");
// Counted in ticks of m_timings.tickMs, so these are real seconds only when a tick lasts 1000 ms.
constexpr int kSmsResendSeconds = 60;

// Unlike a plain fallback, this also trims the text it picks.
QString firstFilled(std::initializer_list<QString> texts, const QString &fallback)
{
    for (const QString &text : texts)
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    return fallback;
}

}  // namespace

// Only sets up the facts and the timer handlers; no request is sent before start(). A status
// handed over by the opener lets the rules answer before the first read.
TaxBureauLoginState::TaxBureauLoginState(InvoiceRepositoryPtr repository, SellerTaxAccount account,
                                         std::optional<TaxBureauLoginStatus> openerStatus, TaxBureauLoginTimings timings,
                                         QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_timings(timings)
{
    m_facts.account = std::move(account);
    m_facts.status = std::move(openerStatus);
    m_phoneText = m_facts.account.mobile;
    connect(&m_authQrPollTimer, &QTimer::timeout, this, [this] { pollAuthQrStatus(); });
    connect(&m_loginQrPollTimer, &QTimer::timeout, this, [this] { checkLoginQrStatus(); });
    connect(&m_loginQrCountdownTimer, &QTimer::timeout, this, [this] {
        // The last count is handled before the decrement, so the value ends at 0 and cannot go
        // negative: from 3 the ticks give 2, 1, 0. At 0 the polling stops too, as the code has run
        // out.
        if (m_closed || m_loginQrSecondsLeft <= 1) {
            m_loginQrCountdownTimer.stop();
            m_loginQrPollTimer.stop();
            if (open()) {
                m_loginQrSecondsLeft = 0;
                Q_EMIT changed();
            }
            return;
        }
        --m_loginQrSecondsLeft;
        Q_EMIT changed();
    });
    connect(&m_smsCountdownTimer, &QTimer::timeout, this, [this] {
        // Same pattern as the QR countdown: from 60, the sixtieth tick sets 0, and
        // sendSmsLoginCode accepts a new request again.
        if (m_closed || m_smsResendSecondsLeft <= 1) {
            m_smsCountdownTimer.stop();
            if (open()) {
                m_smsResendSecondsLeft = 0;
                Q_EMIT changed();
            }
            return;
        }
        --m_smsResendSecondsLeft;
        Q_EMIT changed();
    });
}

// Runs the disposal even if the owner has already called it; a second run finds the timers stopped
// and the data empty.
TaxBureauLoginState::~TaxBureauLoginState() { disposeTaxBureauLoginPanel(); }

void TaxBureauLoginState::start() { refreshStatus(true); }

// Setting m_closed makes a coroutine that is still waiting return without touching the panel when
// its reply arrives, and keeps new requests from starting. No method here clears the flag again,
// so a closed state stays closed. The phone number, the SMS code and both QR codes are dropped at
// once.
void TaxBureauLoginState::disposeTaxBureauLoginPanel()
{
    m_closed = true;
    for (QTimer *timer : {&m_smsCountdownTimer, &m_authQrPollTimer, &m_loginQrPollTimer, &m_loginQrCountdownTimer})
        timer->stop();
    m_phoneText.clear();
    m_smsCodeText.clear();
    m_authQrCode.reset();
    m_loginQrCode.reset();
    m_authQrMessage.clear();
    m_loginQrMessage.clear();
}

void TaxBureauLoginState::setPhoneText(const QString &text) { m_phoneText = text; }

// Blank texts are dropped here, so awaitSmsReply can pass on a reply's message without testing it.
void TaxBureauLoginState::showPanelMessage(const QString &text)
{
    if (open() && !text.trimmed().isEmpty())
        Q_EMIT message(text);
}

// The busy flag comes as a member pointer, so one read serves both refreshStatus and
// finishTaxBureauLogin with their own flags. On success the status is stored but changed() is left
// to the caller. On failure it emits changed() itself and returns none, and the previous status
// stays in the facts.
QCoro::Task<std::optional<TaxBureauLoginStatus>> TaxBureauLoginState::readLoginStatus(bool TaxBureauLoginState::*busy,
                                                                                     bool tellFailure, bool tellMissing)
{
    QPointer<TaxBureauLoginState> self = this;
    // These copies live in the coroutine frame, so the request's arguments outlast this object if
    // it is deleted during the wait.
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    this->*busy = true;
    Q_EMIT changed();
    std::optional<TaxBureauLoginStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await repository->fetchAccountAuthStatus(account.taxpayerNum, account.accountNo, account.fiscoraAccountId);
    } catch (...) {
        failure = std::current_exception();
    }
    // self has to be tested first: if the object is gone, reading m_closed would touch freed
    // memory.
    if (!self || m_closed)
        co_return std::nullopt;
    this->*busy = false;
    if (failure || !status) {
        // Setting this text is what makes loginDisplayState report fetchFailed, whatever the older
        // status says.
        m_facts.statusErrorText = failure ? userErrorText(failure) : kStatusUnavailable;
        Q_EMIT changed();
        // An exception and an answer without a status are reported separately: after a completed
        // login step only the exception raises a message, while a silent refresh raises neither.
        if (failure ? tellFailure : tellMissing)
            showPanelMessage(*m_facts.statusErrorText);
        co_return std::nullopt;
    }
    m_facts.status = status;
    m_facts.statusErrorText.reset();
    co_return status;
}

QCoro::Task<> TaxBureauLoginState::refreshStatus(bool silent)
{
    QPointer<TaxBureauLoginState> self = this;
    if (m_statusRefreshing || m_closed)
        co_return;
    const std::optional<TaxBureauLoginStatus> status = co_await readLoginStatus(&TaxBureauLoginState::m_statusRefreshing, !silent, !silent);
    // An empty result covers a failed read, a closed panel and a deleted object alike; the failed
    // read has already updated the display.
    if (!self || !status)
        co_return;
    Q_EMIT changed();
    startLoginFlowForMethod();
    if (!silent)
        showPanelMessage(status->needAction ? kContinueLogin : QStringLiteral("登录状态已更新。"));
}

// Leaves at most one of the two QR polls running, since each branch stops the one that does not
// belong to it. It is called after each successful status read that does not finish the login, and
// reuses a code that is still usable.
void TaxBureauLoginState::startLoginFlowForMethod()
{
    const std::optional<QString> method = loginMethod();
    if (method == kLoginMethodChooser) {
        m_authQrPollTimer.stop();
        if (m_loginSubMethod == kLoginMethodQrCode)
            ensureLoginQrCode();
        else
            m_loginQrPollTimer.stop();
    } else if (method == kLoginMethodQrCode) {
        m_loginQrPollTimer.stop();
        ensureAuthQrCode();
    } else {
        m_authQrPollTimer.stop();
        m_loginQrPollTimer.stop();
    }
}

// A code without an id cannot be polled and one without a picture cannot be scanned, so either gap
// leads to a new request. As nobody asked for it, its failure raises no message.
void TaxBureauLoginState::ensureAuthQrCode()
{
    if (m_authQrCode && !m_authQrCode->authId.trimmed().isEmpty() && !m_authQrCode->qrcodeImg.trimmed().isEmpty())
        startAuthQrPolling();
    else
        requestAuthQrCode(false);
}

QCoro::Task<> TaxBureauLoginState::requestAuthQrCode(bool byUser)
{
    QPointer<TaxBureauLoginState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    if (m_authQrLoading || m_closed)
        co_return;
    const QString authType = authQrCodeType(m_facts.status).value_or(QString());
    m_authQrLoading = true;
    Q_EMIT changed();
    std::optional<AuthQrCode> code;
    std::exception_ptr failure;
    try {
        code = co_await repository->requestAccountAuthQr(account.taxpayerNum, account.accountNo, authType, account.fiscoraAccountId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed)
        co_return;
    m_authQrLoading = false;
    // After a failed request the previous code and its message stay as they were.
    if (code) {
        m_authQrCode = code;
        m_authQrMessage = firstFilled({code->scanStatusMsg, code->resultMsg}, QStringLiteral("二维码已生成"));
    }
    Q_EMIT changed();
    if (code)
        startAuthQrPolling();
    if (failure && byUser)
        showPanelMessage(userErrorText(failure));
}

void TaxBureauLoginState::startAuthQrPolling()
{
    // Stopping first means that no poll survives when a condition fails, for instance when the
    // method changed while the code was being requested. The first check comes one full interval
    // after the start.
    m_authQrPollTimer.stop();
    if (m_authQrCode && !m_authQrCode->authId.trimmed().isEmpty() && loginMethod() == kLoginMethodQrCode)
        m_authQrPollTimer.start(m_timings.pollMs);
}

QCoro::Task<> TaxBureauLoginState::pollAuthQrStatus()
{
    QPointer<TaxBureauLoginState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    const QString authId = m_authQrCode ? m_authQrCode->authId.trimmed() : QString();
    // One check at a time: two answers "2" would finish the login twice.
    if (authId.isEmpty() || m_authQrChecking || m_refreshingAfterLogin || m_closed)
        co_return;
    m_authQrChecking = true;
    std::optional<AuthQrCode> reply;
    try {
        reply = co_await repository->fetchAccountAuthQrStatus(account.taxpayerNum, account.accountNo, authId, account.fiscoraAccountId);
    } catch (...) {
        // A failed check changes nothing; the next tick tries again.
    }
    if (!self || m_closed)
        co_return;
    // A code renewed meanwhile is not touched by its predecessor's answer, unless that one reports the
    // account authenticated.
    if (reply && !authQrCodeStillShown(authId) && reply->scanStatus != QLatin1String("2"))
        reply.reset();
    if (reply) {
        // An answer "2" for an older code gets this far as well; finishTaxBureauLogin then drops
        // the merged code with everything else.
        m_authQrCode = mergeAuthQrCode(m_authQrCode, *reply, authId, account.accountNo);
        m_authQrMessage = firstFilled({reply->scanStatusMsg, reply->resultMsg}, QStringLiteral("等待扫码"));
        Q_EMIT changed();
        if (reply->scanStatus == QLatin1String("2")) {
            m_authQrPollTimer.stop();
            co_await finishTaxBureauLogin(QStringLiteral("扫码认证已完成"));
            // The end of the login emits finished, and a receiver may delete this object in
            // response.
            if (!self)
                co_return;
        }
    }
    // Cleared only after the status read that follows a completed scan, so ticks during that time
    // start no second check.
    m_authQrChecking = false;
}

// Unlike the authentication code, this one also needs time left on its countdown; a code that has
// run out is replaced by a new request.
void TaxBureauLoginState::ensureLoginQrCode()
{
    if (m_loginQrCode && !m_loginQrCode->taskId.trimmed().isEmpty() && !m_loginQrCode->qrcode.trimmed().isEmpty() &&
        m_loginQrSecondsLeft > 0)
        startLoginQrPolling();
    else
        requestLoginQrCode();
}

QCoro::Task<> TaxBureauLoginState::requestLoginQrCode()
{
    QPointer<TaxBureauLoginState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    if (m_loginQrLoading || m_closed)
        co_return;
    m_loginQrLoading = true;
    m_loginQrMessage.clear();
    Q_EMIT changed();
    std::optional<LoginQrCode> code;
    std::exception_ptr failure;
    try {
        code = co_await repository->requestAccountLoginQr(account.taxpayerNum, account.accountNo, account.fiscoraAccountId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed)
        co_return;
    m_loginQrLoading = false;
    if (code) {
        m_loginQrCode = code;
        m_loginQrMessage = code->message;
        // The countdown has to start before the polling, because startLoginQrPolling refuses to
        // run while m_loginQrSecondsLeft is 0, as it is after an expiry.
        startLoginQrCountdown(code->expireSeconds);
        startLoginQrPolling();
    }
    Q_EMIT changed();
    if (failure)
        showPanelMessage(userErrorText(failure));
}

// Compares against a trimmed id, so the caller has to pass taskId trimmed, as checkLoginQrStatus
// does.
bool TaxBureauLoginState::loginQrCodeStillShown(const QString &taskId) const
{
    return m_loginQrCode && m_loginQrCode->taskId.trimmed() == taskId;
}

bool TaxBureauLoginState::authQrCodeStillShown(const QString &authId) const
{
    return m_authQrCode && m_authQrCode->authId.trimmed() == authId;
}

void TaxBureauLoginState::startLoginQrCountdown(int seconds)
{
    m_loginQrCountdownTimer.stop();
    // The value may be below 1 only if it did not come through parseLoginQrCode; it then counts
    // from 300.
    m_loginQrSecondsLeft = seconds < 1 ? kDefaultLoginQrSeconds : seconds;
    m_loginQrCountdownTimer.start(m_timings.tickMs);
}

void TaxBureauLoginState::startLoginQrPolling()
{
    m_loginQrPollTimer.stop();
    // If SMS is chosen while a code is being requested, the code is stored but not polled. Going
    // back to the QR method polls that same code as long as time is left.
    if (m_loginQrCode && !m_loginQrCode->taskId.trimmed().isEmpty() && loginMethod() == kLoginMethodChooser &&
        m_loginSubMethod == kLoginMethodQrCode && m_loginQrSecondsLeft > 0)
        m_loginQrPollTimer.start(m_timings.pollMs);
}

QCoro::Task<> TaxBureauLoginState::checkLoginQrStatus()
{
    QPointer<TaxBureauLoginState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    const QString taskId = m_loginQrCode ? m_loginQrCode->taskId.trimmed() : QString();
    if (taskId.isEmpty() || m_loginQrChecking || m_refreshingAfterLogin || m_closed)
        co_return;
    m_loginQrChecking = true;
    Q_EMIT changed();
    std::optional<LoginQrCode> reply;
    std::exception_ptr failure;
    try {
        reply = co_await repository->submitAccountLoginQr(account.taxpayerNum, account.accountNo, taskId, account.fiscoraAccountId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed)
        co_return;
    // An answer for a code renewed meanwhile neither brings its task id back nor stops the new code's
    // polling; only a completed login still counts, for the account is the same.
    if (!loginQrCodeStillShown(taskId) && (failure || !reply || !isLoginQrScanned(*reply))) {
        m_loginQrChecking = false;
        Q_EMIT changed();
        co_return;
    }
    // A failed check ends the polling and is reported, whereas the authentication poll simply
    // tries again on its next tick. The code and its countdown stay, so ensureLoginQrCode can
    // resume the polling later.
    if (failure) {
        m_loginQrPollTimer.stop();
        m_loginQrChecking = false;
        Q_EMIT changed();
        showPanelMessage(userErrorText(failure));
        co_return;
    }
    if (reply) {
        // The merge keeps the shown picture and validity, and the running countdown is not
        // restarted by a check.
        m_loginQrCode = mergeLoginQrCode(m_loginQrCode, *reply, taskId);
        m_loginQrMessage = reply->message;
        Q_EMIT changed();
        if (isLoginQrScanned(*reply)) {
            m_loginQrPollTimer.stop();
            m_loginQrCountdownTimer.stop();
            co_await finishTaxBureauLogin(QStringLiteral("扫码登录已完成"));
            if (!self)
                co_return;
        }
    }
    m_loginQrChecking = false;
    Q_EMIT changed();
}

void TaxBureauLoginState::selectLoginSubMethod(const QString &value)
{
    // Choosing the current method again does nothing, and a switch is refused while the status is
    // being read after a completed step.
    if (m_closed || m_refreshingAfterLogin || value == m_loginSubMethod ||
        (value != kLoginMethodQrCode && value != kLoginMethodSms))
        return;
    m_loginSubMethod = value;
    Q_EMIT changed();
    // Switching to SMS stops the polling but not the countdown, so the code goes on ageing while
    // it is out of use.
    if (value == kLoginMethodQrCode)
        ensureLoginQrCode();
    else
        m_loginQrPollTimer.stop();
}

// Shows the reply's message whether or not the request succeeded, and returns the result for the
// caller to judge; none means an exception, a closed panel or a deleted object. Creating the
// request may already send it, so callers check their busy flag and the input before they build
// it.
QCoro::Task<std::optional<ProviderInvokeResult>> TaxBureauLoginState::awaitSmsReply(bool TaxBureauLoginState::*busy,
                                                                                  QCoro::Task<ProviderInvokeResult> request)
{
    QPointer<TaxBureauLoginState> self = this;
    this->*busy = true;
    Q_EMIT changed();
    std::optional<ProviderInvokeResult> result;
    std::exception_ptr failure;
    try {
        result = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed)
        co_return std::nullopt;
    this->*busy = false;
    Q_EMIT changed();
    if (failure) {
        showPanelMessage(userErrorText(failure));
        co_return std::nullopt;
    }
    // Reached only when nothing was thrown, so result holds a value here.
    showPanelMessage(result->message);
    co_return result;
}

QCoro::Task<> TaxBureauLoginState::sendSmsLoginCode()
{
    QPointer<TaxBureauLoginState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    if (m_smsSending || m_smsResendSecondsLeft >= 1 || m_refreshingAfterLogin || m_closed)
        co_return;
    const QString phone = m_phoneText.trimmed();
    if (phone.isEmpty()) {
        showPanelMessage(QStringLiteral("请输入手机号"));
        co_return;
    }
    const auto result = co_await awaitSmsReply(
        &TaxBureauLoginState::m_smsSending,
        repository->requestAccountSmsCode(account.taxpayerNum, account.accountNo, phone, account.fiscoraAccountId));
    if (!self || !result)
        co_return;
    // This provider code is tested before success and completes the login without a typed code, so
    // the status is read again instead of starting the resend countdown.
    if (result->rawProviderCode == QLatin1String("6666"))
        co_await finishTaxBureauLogin(QStringLiteral("系统已自动完成登录认证"));
    else if (result->success)
        startSmsResendCountdown();
}

// Begins only after a successful send, so a failed one can be repeated at once.
void TaxBureauLoginState::startSmsResendCountdown()
{
    m_smsCountdownTimer.stop();
    m_smsResendSecondsLeft = kSmsResendSeconds;
    Q_EMIT changed();
    m_smsCountdownTimer.start(m_timings.tickMs);
}

QCoro::Task<> TaxBureauLoginState::submitSmsLoginCode()
{
    QPointer<TaxBureauLoginState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const SellerTaxAccount account = m_facts.account;
    if (m_smsSubmitting || m_refreshingAfterLogin || m_closed)
        co_return;
    const QString code = m_smsCodeText.trimmed();
    if (code.isEmpty()) {
        showPanelMessage(QStringLiteral("请输入验证码"));
        co_return;
    }
    const auto result = co_await awaitSmsReply(
        &TaxBureauLoginState::m_smsSubmitting,
        repository->submitAccountSmsLogin(account.taxpayerNum, account.accountNo, code, account.fiscoraAccountId));
    if (!self || !result)
        co_return;
    // A reply without success keeps the typed code in place; finishTaxBureauLogin is what clears
    // it.
    if (result->success)
        co_await finishTaxBureauLogin(QStringLiteral("短信认证已完成"));
}

QCoro::Task<> TaxBureauLoginState::finishTaxBureauLogin(QString doneMessage)
{
    QPointer<TaxBureauLoginState> self = this;
    // Runs once at a time: a second completed step while the status is read changes nothing.
    if (m_refreshingAfterLogin || m_closed)
        co_return;
    // All traces of the completed step go before the status is read: no timer can then poll a used
    // code, and a following QR step has to request a new one because there is nothing left to
    // reuse.
    m_smsCodeText.clear();
    m_authQrPollTimer.stop();
    m_loginQrPollTimer.stop();
    m_loginQrCountdownTimer.stop();
    m_authQrCode.reset();
    m_loginQrCode.reset();
    m_authQrMessage.clear();
    m_loginQrMessage.clear();
    // While this read runs, m_refreshingAfterLogin holds back both polls, the SMS requests and the
    // switch of method.
    const std::optional<TaxBureauLoginStatus> status =
        co_await readLoginStatus(&TaxBureauLoginState::m_refreshingAfterLogin, true, false);
    if (!self || !status)
        co_return;
    if (!status->needAction) {
        showPanelMessage(doneMessage);
        Q_EMIT changed();
        // A receiver of the message or of changed() may delete this object, so it is tested once
        // more; the status sent is a local copy.
        if (self)
            Q_EMIT finished(*status);
        co_return;
    }
    Q_EMIT changed();
    showPanelMessage(kContinueLogin);
    // One completed step may lead to another. If the new status has risk code "0" and the account
    // has no positive fiscoraAccountId, this requests a new authentication QR code.
    startLoginFlowForMethod();
}

}  // namespace kestrin::finance
