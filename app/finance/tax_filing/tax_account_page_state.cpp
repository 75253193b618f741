/*
 * Keeps the business access of one subject and period up to date around logins, status checks and
 * account sheets. Each of these actions, once it has succeeded, ends in a silent
 * refreshBusinessAccess; a login or check renews the session first. Reads carry a serial, so that
 * of several overlapping ones the last started decides what is shown. Login and check exclude each
 * other through their two flags, which endFlow clears. Waits are followed by a QPointer test
 * before page members are used again.
 */
#include "app/finance/tax_filing/tax_account_page_state.h"

namespace kestrin::finance::tax_filing {

// The later initializers read m_inputs, not inputs, which has been moved from by then. This relies
// on m_inputs being declared before them. Loading starts on when no access was handed in.
TaxAccountPageState::TaxAccountPageState(TaxAccountPageInputs inputs, TaxAccountPagePrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_prompts(prompts)
    , m_session(m_inputs.session)
    , m_access(m_inputs.initialAccess)
    , m_loading(!m_inputs.initialAccess)
{
}

void TaxAccountPageState::start()
{
    (void)refreshBusinessAccess(m_inputs.initialAccess.has_value());
}

QCoro::Task<> TaxAccountPageState::refreshBusinessAccess(bool silent)
{
    const QPointer<TaxAccountPageState> self(this);
    // Example: read 1 waits while read 2 starts and sets the member to 2. When read 1 answers, 1
    // differs from 2 and its result or failure is dropped.
    const quint64 serial = ++m_refreshSerial;
    if (!silent) {
        m_loading = true;
        m_errorText.reset();
        Q_EMIT changed();
    }
    std::optional<FilingBusinessAccess> access;
    std::exception_ptr failure;
    try {
        access = co_await fetchBusinessAccess(m_inputs.client, m_session.subjectId, m_inputs.period);
    } catch (...) {
        failure = std::current_exception();
    }
    // A read started before a login or a check must not replace what was read after it.
    if (!self || serial != m_refreshSerial)
        co_return;
    // A failed read leaves m_access as it was, so the last known access stays beside the error
    // text.
    if (failure) {
        m_errorText = loginErrorText(failure);
    } else {
        m_access = access;
        m_errorText.reset();
    }
    // Cleared by silent reads as well: a silent read may overtake a loud one, which then returns
    // early and leaves the flag on.
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<bool> TaxAccountPageState::renewSession()
{
    const QPointer<TaxAccountPageState> self(this);
    // A copy of the pointer, because m_inputs goes with the page while the client is still needed
    // after the wait.
    const FiscoraClientPtr client = m_inputs.client;
    const FiscoraSession session = co_await openFiscoraSession(client);
    // Done before the page test: the client is shared, so it gets the new session even if the page
    // has closed.
    applyFiscoraSession(*client, session);
    if (!self)
        co_return false;
    m_session = session;
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<> TaxAccountPageState::startEnterpriseTaxLogin()
{
    const QPointer<TaxAccountPageState> self(this);
    if (m_loggingIn || m_checkingStatus)
        co_return;
    m_loggingIn = true;
    Q_EMIT changed();
    const FiscoraClientPtr client = m_inputs.client;
    const QString subjectId = m_session.subjectId;
    std::exception_ptr failure;
    try {
        const TaxLoginOverview overview = co_await fetchTaxLoginOverview(client, subjectId);
        const std::optional<qint64> defaultId = co_await fetchDefaultTaxAccountId(client, subjectId);
        if (!self)
            co_return;
        if (overview.accounts.isEmpty()) {
            m_errorText = QString::fromUtf8(kNoTaxAccountsText);
        } else {
            // The first account is the starting choice and a matching default replaces it. With
            // accounts 4 and 9, a default of 9 picks 9; no default, or 12, leaves 4. An empty
            // optional equals no id.
            qint64 accountId = overview.accounts.first().accountId;
            for (const TaxLoginAccount &account : overview.accounts) {
                if (defaultId == account.accountId)
                    accountId = account.accountId;
            }
            const bool loggedIn
                = co_await m_prompts.openEnterpriseTaxLogin(EnterpriseTaxLoginInputs{client, subjectId, overview, accountId});
            if (self && loggedIn)
                co_await renewSessionAndReread();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag stays on through dialog, renewal and re-read, so no second login or check can start
    // in between.
    if (self)
        endFlow(m_loggingIn, failure);
}

// A failed renewal throws to the caller and reaches endFlow; a failed access read is caught inside
// refreshBusinessAccess and sets the error text there.
QCoro::Task<> TaxAccountPageState::renewSessionAndReread()
{
    // renewSession answers false when the page went during its wait.
    if (co_await renewSession())
        co_await refreshBusinessAccess(true);
}

// Without a failure the error text is left alone, so the notice about missing accounts or an error
// from the re-read survives.
void TaxAccountPageState::endFlow(bool &flag, std::exception_ptr failure)
{
    if (failure)
        m_errorText = loginErrorText(failure);
    flag = false;
    Q_EMIT changed();
}

QCoro::Task<> TaxAccountPageState::checkEnterpriseLoginStatus()
{
    const QPointer<TaxAccountPageState> self(this);
    if (m_loggingIn || m_checkingStatus)
        co_return;
    m_checkingStatus = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await checkSubjectLoginStatus(m_inputs.client, m_session.subjectId);
        // The page may have been left during the check: nothing of it may be read after the wait.
        if (!self)
            co_return;
        co_await renewSessionAndReread();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        endFlow(m_checkingStatus, failure);
}

QCoro::Task<> TaxAccountPageState::openIitAccountForm()
{
    const QPointer<TaxAccountPageState> self(this);
    const bool saved = co_await m_prompts.openIitAccountForm(m_inputs.client, m_session.subjectId, m_session.subjectName);
    if (saved && self)
        co_await refreshBusinessAccess(true);
}

// With shared access the login does its own re-read, hence the early return. While no access is
// known, the sheet is opened.
QCoro::Task<> TaxAccountPageState::runSocialSecurityAction()
{
    const QPointer<TaxAccountPageState> self(this);
    if (m_access && m_access->socialSecurityAccess.shared) {
        co_await startEnterpriseTaxLogin();
        co_return;
    }
    const bool saved
        = co_await m_prompts.openSocialSecurityAccountForm(m_inputs.client, m_session.subjectId, m_session.subjectName);
    if (saved && self)
        co_await refreshBusinessAccess(true);
}

}  // namespace kestrin::finance::tax_filing
