/*
 * Drives two account sheets through the same cycle: read the stored account, query registrations,
 * check the typed login data, send the verify. The read starts in each constructor; query and save
 * are called from outside and are guarded by their own busy flags. Both saves end in verifySheet,
 * which works on the sheet's flag and error text by reference. The loads, the queries and
 * verifySheet hold a QPointer to the sheet and test it after a wait, because the sheet can be
 * destroyed in the meantime.
 */
#include "app/finance/tax_filing/tax_account_forms.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"

#include <functional>

namespace kestrin::finance::tax_filing {

using kestrin::backend::userErrorText;

namespace {

// Sends a sheet's verify under its saving flag: a failure becomes the sheet's error notice and
// keeps it open with every typed value, a success closes it with true. A lost answer is no
// failure: the account is read again (its read settles the verify in the space's ledger), and the
// notice says the outcome is unknown, whether the verify may be sent again, and nothing is typed over.
template <typename Sheet>
QCoro::Task<> verifySheet(Sheet *sheet, bool &saving, std::optional<QString> &errorText, TaxAccountFormPrompts &prompts,
                          std::function<QCoro::Task<>()> verify, std::function<QCoro::Task<>()> readAccount)
{
    // saving and errorText refer to members of the sheet, so they dangle once it is gone. Each
    // write to them after a wait therefore sits behind a test of self.
    const QPointer<Sheet> self(sheet);
    // Set before the first wait, so a second save call made during the verify finds the flag on
    // and returns.
    saving = true;
    errorText.reset();
    Q_EMIT sheet->changed();
    bool saved = false;
    bool lost = false;
    try {
        // The callable is a by-value parameter and lives in this coroutine's frame, so the client,
        // subject id and body it captured stay alive through the wait.
        co_await verify();
        saved = true;
    } catch (...) {
        // Judged inside the handler, where std::current_exception() still yields the failure; the
        // result is kept in a flag for the code below.
        lost = kestrin::backend::isAnswerLost(std::current_exception());
        if (self && !lost)
            errorText = userErrorText(std::current_exception());
    }
    // C++ does not allow co_await inside a catch block, so the second read has to wait until the
    // handler has ended.
    if (lost) {
        bool read = false;
        try {
            // Runs even when the sheet is already gone, since the callable has its own client and
            // subject id. A failure here just leaves read false, which selects the other notice.
            co_await readAccount();
            read = true;
        } catch (...) {
        }
        if (self)
            errorText = read ? QString::fromUtf8(kAccountVerifyUnknownReadText) : QString::fromUtf8(kAccountVerifyUnknownText);
    }
    if (!self)
        co_return;
    // Reached after success, failure and lost answer alike; without it the save guard would refuse
    // each later attempt.
    saving = false;
    Q_EMIT sheet->changed();
    // A lost answer leaves saved false even when the second read worked, so the sheet stays open.
    // Closing comes last because it may destroy the sheet, and nothing of it is touched
    // afterwards.
    if (saved)
        prompts.closeSaved();
}

// The account read for what it settles; what it shows is not written over the typed sheet.
QCoro::Task<> readIitAccountAgain(FiscoraClientPtr client, QString subjectId)
{
    co_await fetchIitAccount(std::move(client), std::move(subjectId));
}

// Takes both values by copy, so they live in this coroutine's frame and not in the lambda that
// called it. The fetched account is dropped.
QCoro::Task<> readSocialSecurityAccountAgain(FiscoraClientPtr client, QString subjectId)
{
    co_await fetchSocialSecurityAccount(std::move(client), std::move(subjectId));
}

}  // namespace

// The discarded task still runs: a QCoro task starts at once and continues after its handle is
// gone. Nobody awaits it, so the load has to turn its failures into error text itself.
IitAccountFormState::IitAccountFormState(TaxAccountFormInputs inputs, TaxAccountFormPrompts &prompts, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_prompts(prompts)
{
    (void)loadTaxAccountState();
}

// Fills the sheet from the stored account. m_loading is already true from its initializer and is
// cleared after success and failure alike; after a failure the mode and selection keep their
// earlier values.
QCoro::Task<> IitAccountFormState::loadTaxAccountState()
{
    const QPointer<IitAccountFormState> self(this);
    try {
        const IitAccount account = co_await fetchIitAccount(m_inputs.client, m_inputs.subjectId);
        if (!self)
            co_return;
        m_account = account;
        // Two modes exist in this sheet, so a stored mode other than "2" falls back to "0"; a
        // stored "1", for example, becomes "0".
        m_loginMode = account.loginMode == QLatin1String("2") ? account.loginMode : QStringLiteral("0");
        m_selectedSequence = account.registrationSequence;
        departmentCode = account.departmentCode;
        departmentName = account.departmentName;
        m_errorText.reset();
    } catch (...) {
        if (self)
            m_errorText = userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    Q_EMIT changed();
}

// Returns a copy, so the caller's value survives a later query that replaces the list. With "A"
// and "C" in the list and "B" selected, the loop finds nothing and "A" is returned.
std::optional<IitRegistration> IitAccountFormState::selectedIitRegistration() const
{
    if (!m_registrations || m_registrations->isEmpty())
        return std::nullopt;
    for (const IitRegistration &item : *m_registrations) {
        if (item.registrationSequence == m_selectedSequence)
            return item;
    }
    return m_registrations->first();
}

// Stores the sequence without looking it up in the list; selectedIitRegistration settles an
// unknown one when it is asked.
void IitAccountFormState::selectRegistration(const QString &sequence)
{
    m_selectedSequence = sequence;
    Q_EMIT changed();
}

void IitAccountFormState::setLoginMode(const QString &mode)
{
    m_loginMode = mode == QLatin1String("2") ? mode : QStringLiteral("0");
    Q_EMIT changed();
}

// Replaces the registration list with a fresh answer. On failure the old list and selection stay,
// and the error text is set beside them.
QCoro::Task<> IitAccountFormState::runIitRegistrationQuery()
{
    const QPointer<IitAccountFormState> self(this);
    if (m_querying)
        co_return;
    m_querying = true;
    m_errorText.reset();
    Q_EMIT changed();
    try {
        const IitRegistrationResult result = co_await queryIitRegistrations(m_inputs.client, m_inputs.subjectId);
        if (!self)
            co_return;
        m_registrations = result.items;
        // Keeps a choice that is still on offer. With "7" selected, an answer of "3", "7" leaves
        // "7", while "3", "5" moves the selection to "3".
        m_selectedSequence = sequenceAfterQuery(result.items, m_selectedSequence);
    } catch (...) {
        if (self)
            m_errorText = userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_querying = false;
    Q_EMIT changed();
}

// Checks the form, freezes its values into a body and hands over to verifySheet. There is no wait
// between the guard and the point where verifySheet sets the flag, so two calls cannot both pass.
QCoro::Task<> IitAccountFormState::saveIitAccount()
{
    if (m_saving)
        co_return;
    const std::optional<IitRegistration> registration = selectedIitRegistration();
    const bool realName = m_loginMode == QLatin1String("2");
    // The first rule that fails gives the one text shown. The missing registration is tested
    // first, because the department rule further down dereferences it.
    QString refusal;
    if (!registration)
        refusal = QStringLiteral("请先查询并确认个税登记信息");
    else if (!realName && declarationPassword.isEmpty())
        refusal = QStringLiteral("请输入个税申报密码");
    else if (realName && (realNameAccount.trimmed().isEmpty() || realNamePassword.isEmpty()))
        refusal = QStringLiteral("请输入实名账号和密码");
    else if (registration->departmentFiling && (departmentCode.trimmed().isEmpty() || departmentName.trimmed().isEmpty()))
        refusal = QStringLiteral("请填写部门编号和部门名称");
    if (!refusal.isEmpty()) {
        m_prompts.showSnack(refusal);
        co_return;
    }
    // Built before the wait, so later typing does not change what is sent. Fields of the mode not
    // chosen are passed as well; iitVerifyBody turns them into null.
    const Json body = iitVerifyBody(IitVerifyValues{m_selectedSequence, m_loginMode, declarationPassword, realNameAccount,
                                                    realNamePassword, registration->departmentFiling, departmentCode,
                                                    departmentName});
    co_await verifySheet(this, m_saving, m_errorText, m_prompts,
                         [client = m_inputs.client, subjectId = m_inputs.subjectId, body, owner = this] {
                             return verifyIitAccount(client, subjectId, body, owner);
                         },
                         [client = m_inputs.client, subjectId = m_inputs.subjectId] { return readIitAccountAgain(client, subjectId); });
}

// Sets loading to true, unlike the struct's own default, so a new sheet shows as loading before
// its first read has answered.
void initSocialSecurityAccountForm(SocialSecurityFormFields &fields)
{
    fields.unitNo.clear();
    fields.declarationPassword.clear();
    fields.username.clear();
    fields.usernamePassword.clear();
    fields.selectedSequence.clear();
    fields.loginMode = QStringLiteral("1");
    fields.loading = true;
    fields.querying = false;
    fields.saving = false;
}

SocialSecurityAccountFormState::SocialSecurityAccountFormState(TaxAccountFormInputs inputs, TaxAccountFormPrompts &prompts,
                                                               QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_prompts(prompts)
{
    // Has to precede the load, which starts running inside the constructor; resetting afterwards
    // could wipe loaded values or turn loading back on.
    initSocialSecurityAccountForm(m_fields);
    (void)loadSocialSecurityAccountState();
}

// Copies unit number, sequence and mode into the fields and leaves the typed passwords and user
// name alone. Loading ends after a failure too, with the error text set.
QCoro::Task<> SocialSecurityAccountFormState::loadSocialSecurityAccountState()
{
    const QPointer<SocialSecurityAccountFormState> self(this);
    try {
        const SocialSecurityAccount account = co_await fetchSocialSecurityAccount(m_inputs.client, m_inputs.subjectId);
        if (!self)
            co_return;
        m_account = account;
        m_fields.unitNo = account.unitNo;
        m_fields.selectedSequence = account.registrationSequence;
        // The fallback here is "1", where the income tax sheet uses "0": the two sheets number
        // their password mode differently.
        m_fields.loginMode = account.loginMode == QLatin1String("2") ? account.loginMode : QStringLiteral("1");
        m_errorText.reset();
    } catch (...) {
        if (self)
            m_errorText = userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_fields.loading = false;
    Q_EMIT changed();
}

void SocialSecurityAccountFormState::selectRegistration(const QString &sequence)
{
    m_fields.selectedSequence = sequence;
    Q_EMIT changed();
}

void SocialSecurityAccountFormState::setLoginMode(const QString &mode)
{
    m_fields.loginMode = mode == QLatin1String("2") ? mode : QStringLiteral("1");
    Q_EMIT changed();
}

QCoro::Task<> SocialSecurityAccountFormState::runSocialSecurityRegistrationQuery()
{
    const QPointer<SocialSecurityAccountFormState> self(this);
    // A "guangdong" account has no query here, so m_registrations stays unset and the save
    // refuses. Until the account has loaded, the provider is unknown and the query goes ahead.
    if (m_fields.querying || (m_account && isGuangdongProvider(*m_account)))
        co_return;
    m_fields.querying = true;
    m_errorText.reset();
    Q_EMIT changed();
    try {
        const SocialSecurityRegistrationResult result
            = co_await querySocialSecurityRegistrations(m_inputs.client, m_inputs.subjectId, m_fields.unitNo);
        if (!self)
            co_return;
        m_registrations = result.items;
        // Tested after the wait, so a number typed during the query counts too. A typed number is
        // kept; a blank one takes the number from the answer.
        if (m_fields.unitNo.trimmed().isEmpty())
            m_fields.unitNo = result.unitNo;
        m_fields.selectedSequence = sequenceAfterQuery(result.items, m_fields.selectedSequence);
    } catch (...) {
        if (self)
            m_errorText = userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_fields.querying = false;
    Q_EMIT changed();
}

// Follows the same path as the income tax save, with its own rules. Here it is enough that a query
// has answered: an empty list passes, and the empty sequence it leaves goes out as null.
QCoro::Task<> SocialSecurityAccountFormState::saveSocialSecurityAccount()
{
    if (m_fields.saving)
        co_return;
    const bool username = m_fields.loginMode == QLatin1String("2");
    QString refusal;
    if (!m_registrations)
        refusal = QStringLiteral("请先查询并确认企业社保登记信息");
    else if (!username && m_fields.declarationPassword.isEmpty())
        refusal = QStringLiteral("请输入社保申报密码");
    else if (username && (m_fields.username.trimmed().isEmpty() || m_fields.usernamePassword.isEmpty()))
        refusal = QStringLiteral("请输入社保用户名和密码");
    if (!refusal.isEmpty()) {
        m_prompts.showSnack(refusal);
        co_return;
    }
    const Json body = socialSecurityVerifyBody(SocialSecurityVerifyValues{m_fields.unitNo, m_fields.selectedSequence,
                                                                          m_fields.loginMode, m_fields.declarationPassword,
                                                                          m_fields.username, m_fields.usernamePassword});
    // Passes the flag inside m_fields by reference, so the view sees the same saving value that
    // the guard at the top tests.
    co_await verifySheet(this, m_fields.saving, m_errorText, m_prompts,
                         [client = m_inputs.client, subjectId = m_inputs.subjectId, body, owner = this] {
                             return verifySocialSecurityAccount(client, subjectId, body, owner);
                         },
                         [client = m_inputs.client, subjectId = m_inputs.subjectId] { return readSocialSecurityAccountAgain(client, subjectId); });
}

}  // namespace kestrin::finance::tax_filing
