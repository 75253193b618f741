/*
 * Builds the platform's requests and turns their replies into records. A public function passes
 * path, query and body to get, postRead or postChange, which go through run into
 * withFiscoraSession, and send then picks the backend call. Reads carry no ChangeRequest; a change
 * carries one, whose keys enter it in the ledger shared through the FiscoraClient. Four account
 * and login reads also settle ledger entries whose answers were lost, using a mark taken before
 * the read is sent.
 */
#include "app/finance/tax_filing/fiscora_repository.h"

#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/path_segment.h"

#include <QUrl>

namespace kestrin::finance::tax_filing {

using kestrin::backend::ApiClient;
using kestrin::backend::ChangeRequest;
using kestrin::backend::changeKey;
using kestrin::backend::QueryMap;
using kestrin::backend::toJsonString;

namespace {

// The arguments are copied into the coroutine, so the request owns them for its whole run. A POST
// or PUT without a change is a read sent as POST.
QCoro::Task<Json> send(ApiClientPtr api, QByteArray method, QString path, QueryMap query, std::optional<Json> body,
                       std::optional<ChangeRequest> change)
{
    // The order of these tests decides the kind of request. GET comes first and uses neither body
    // nor change; next, a missing change makes the request a read whatever its method; only then
    // does PUT differ from POST. A new changing call must therefore pass a ChangeRequest, or it is
    // sent as a read and leaves no ledger entry.
    if (method == "GET")
        co_return co_await kestrin::backend::getJson(*api, std::move(path), std::move(query));
    if (!change)
        co_return co_await kestrin::backend::postRead(*api, std::move(path), std::move(query), std::move(body));
    if (method == "PUT")
        co_return co_await kestrin::backend::putChange(*api, std::move(*change), std::move(path), std::move(body));
    co_return co_await kestrin::backend::postChange(*api, std::move(*change), std::move(path), std::move(query),
                                                    std::move(body));
}

QCoro::Task<Json> run(FiscoraClientPtr client, QByteArray method, QString path, QueryMap query = {},
                      std::optional<Json> body = std::nullopt, std::optional<ChangeRequest> change = std::nullopt)
{
    // The lambda captures copies because withFiscoraSession may call it twice. Each run hands
    // fresh copies to send, which moves from its own parameters; moving from the captures would
    // leave the run after a renewal with an empty path and body.
    co_return co_await withFiscoraSession(std::move(client), [=](ApiClientPtr api) {
        return send(std::move(api), method, path, query, body, change);
    });
}

// This and the two helpers below are plain functions, not coroutines: they move their arguments
// into run and return its task, so nothing here has to outlive the call.
QCoro::Task<Json> get(FiscoraClientPtr client, QString path, QueryMap query = {})
{
    return run(std::move(client), "GET", std::move(path), std::move(query));
}

QCoro::Task<Json> postRead(FiscoraClientPtr client, QString path, Json body)
{
    return run(std::move(client), "POST", std::move(path), {}, std::move(body));
}

// The same ChangeRequest goes out again if the session has to be renewed, so both runs carry the
// same keys.
QCoro::Task<Json> postChange(FiscoraClientPtr client, ChangeRequest change, QString path, Json body)
{
    return run(std::move(client), "POST", std::move(path), {}, std::move(body), std::move(change));
}

// A read begun at begunAt showed the state these changes left: an entry whose answer was lost
// before it ends (the user may send again; each of these is safe to repeat once it is seen).
void settleShown(const FiscoraClient &client, QStringView prefix, quint64 begunAt)
{
    const std::shared_ptr<kestrin::backend::ChangeLedger> ledger = client.changes();
    for (const kestrin::backend::ChangeEntry &entry : ledger->entriesWithPrefix(prefix))
        for (const QString &key : entry.keys)
            if (key.startsWith(prefix))
                ledger->settle(key, begunAt);
}

// The action names are Chinese literals, so they are decoded as UTF-8; Latin-1 would garble them.
ChangeRequest changeOf(QStringList keys, const char *action, const QObject *owner)
{
    return ChangeRequest{std::move(keys), QString::fromUtf8(action), owner};
}

Json subjectAccountBody(const QString &subjectId, qint64 accountId)
{
    Json body = Json::object();
    body["subjectId"] = toJsonString(subjectId);
    body["accountId"] = accountId;
    return body;
}

// Only the two values are encoded; tail is appended as it stands, so it must be a ready ASCII path
// beginning with a slash. Subject "a/b", period "P1" and tail "/refresh" give
// "/fiscora/filing/subjects/a%2Fb/periods/P1/refresh".
QString subjectPeriodPath(const QString &subjectId, const QString &period, const char *tail)
{
    return QStringLiteral("/fiscora/filing/subjects/") + fiscoraPathSegment(subjectId) + QStringLiteral("/periods/")
           + fiscoraPathSegment(period) + QLatin1String(tail);
}

}  // namespace

QString fiscoraPathSegment(const QString &value)
{
    return kestrin::backend::pathSegment(value);
}

// Shared by submitDirectDeclare and postPaymentStart, so a declaration and a payment of one task
// meet under the same key in the ledger.
QString filingTaskKey(const QString &taskId)
{
    return changeKey(u"filing-task", taskId);
}

// Kept apart from filingTaskKey, so that fetching a task's data and declaring or paying it are
// tracked as separate changes.
QString filingTaskDataKey(const QString &taskId)
{
    return changeKey(u"filing-task-data", taskId);
}

QString filingPeriodKey(const QString &subjectId, const QString &period)
{
    return changeKey(u"filing-period", subjectId + u'/' + period);
}

// The slash after the subject matters: fetchTaxLoginOverview settles by the prefix
// "tax-login:S1/", which covers account 5 in "tax-login:S1/5" and the subject's other accounts,
// but not "tax-login:S10/5".
QString taxLoginKey(const QString &subjectId, qint64 accountId)
{
    return changeKey(u"tax-login", subjectId + u'/' + QString::number(accountId));
}

QCoro::Task<QList<FilingTask>> fetchFilingTasks(FiscoraClientPtr client, QString subjectId, QString period)
{
    const Json reply = co_await get(std::move(client), QStringLiteral("/fiscora/filing/tasks"),
                                    {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("period"), period}});
    QList<FilingTask> tasks;
    // An element that is no map still yields a task, read from an empty map, so the list keeps the
    // length of the reply's list.
    for (const Json &map : readDataMapList(reply))
        tasks.append(FilingTask::fromJson(map));
    co_return tasks;
}

QCoro::Task<std::optional<FilingRefreshJob>> fetchLatestRefreshJob(FiscoraClientPtr client, QString subjectId,
                                                                    QString period)
{
    const QString path = subjectPeriodPath(subjectId, period, "/refresh/latest");
    const Json reply = co_await get(std::move(client), path);
    // "data" is looked at directly because readDataMap would turn null into an empty map, and a
    // period without a refresh job would then look like one with a blank job. A value that is
    // neither null nor a map does still give a job read from an empty map.
    const Json &data = kestrin::backend::jsonAt(reply, "data");
    if (data.is_null())
        co_return std::nullopt;
    co_return FilingRefreshJob::fromJson(kestrin::backend::asStringKeyedMap(data));
}

QCoro::Task<FilingBusinessAccess> fetchBusinessAccess(FiscoraClientPtr client, QString subjectId, QString period)
{
    const QString path = QStringLiteral("/fiscora/filing/subjects/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/business-access");
    // The period is a query value here, so it does not pass through fiscoraPathSegment as it does
    // in subjectPeriodPath.
    const Json reply = co_await get(std::move(client), path, {{QStringLiteral("period"), period}});
    co_return FilingBusinessAccess::fromJson(readDataMap(reply));
}

QCoro::Task<FilingRefreshJob> fetchRefreshJob(FiscoraClientPtr client, QString jobId)
{
    const QString path = QStringLiteral("/fiscora/filing/refresh-jobs/") + fiscoraPathSegment(jobId);
    co_return FilingRefreshJob::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<FilingRefreshJob> requestPeriodRefresh(FiscoraClientPtr client, QString subjectId, QString period,
                                                  const QObject *owner)
{
    // The path is built before the change is handed over, so a segment refused by
    // fiscoraPathSegment throws with nothing sent and no ledger entry made. The other changes with
    // an id in their path keep this order.
    const QString path = subjectPeriodPath(subjectId, period, "/refresh");
    const ChangeRequest change = changeOf({filingPeriodKey(subjectId, period)}, "同步清册", owner);
    co_return FilingRefreshJob::fromJson(readDataMap(co_await postChange(std::move(client), change, path, Json::object())));
}

QCoro::Task<FilingBatch> submitDirectDeclare(FiscoraClientPtr client, QStringList taskIds, bool declarationDataConfirmed,
                                             const QObject *owner)
{
    Json ids = Json::array();
    QStringList keys;
    // The body and the keys are filled together so that the ledger tracks exactly the tasks sent:
    // ids "7" and "8" give the keys "filing-task:7" and "filing-task:8", both held by one change.
    for (const QString &id : taskIds) {
        ids.push_back(toJsonString(id));
        keys.append(filingTaskKey(id));
    }
    Json body = Json::object();
    body["taskIds"] = std::move(ids);
    // fetchFilingRecords asks for this same mode; changing one without the other would make it
    // query for a different kind of filing than the one submitted here.
    body["mode"] = "single";
    body["submissionChannel"] = "CLIENT_WORKBENCH";
    // Declaring does not start a payment; that is a request of its own, made by postPaymentStart.
    body["autoPayAfterSuccess"] = false;
    body["declarationDataConfirmed"] = declarationDataConfirmed;
    const Json reply = co_await postChange(std::move(client), changeOf(keys, "申报", owner),
                                           QStringLiteral("/fiscora/filing/direct-declare"), std::move(body));
    co_return FilingBatch::fromJson(readDataMap(reply));
}

QCoro::Task<QList<FilingRecord>> fetchFilingRecords(FiscoraClientPtr client, QString subjectId, QString submissionMonth)
{
    const Json reply = co_await get(std::move(client), QStringLiteral("/fiscora/filing/records"),
                                    {{QStringLiteral("subjectId"), subjectId},
                                     {QStringLiteral("submissionMonth"), submissionMonth},
                                     {QStringLiteral("mode"), QStringLiteral("single")}});
    QList<FilingRecord> records;
    for (const Json &map : readDataMapList(reply))
        records.append(FilingRecord::fromJson(map));
    co_return records;
}

QCoro::Task<PaymentStart> postPaymentStart(FiscoraClientPtr client, QString taskId, QString agreementNo, const QObject *owner)
{
    Json body = Json::object();
    // The endpoint takes a list, so the single id is wrapped explicitly with Json::array.
    body["taskIds"] = Json::array({toJsonString(taskId)});
    // The member is present even without an agreement number; a blank one is sent as null rather
    // than as empty text.
    body["agreementNo"] = kestrin::backend::nullIfBlank(agreementNo);
    body["allPeriodArrearsConfirmed"] = true;
    const Json reply = co_await postChange(std::move(client), changeOf({filingTaskKey(taskId)}, "缴款", owner),
                                           QStringLiteral("/fiscora/filing/payments/start"), std::move(body));
    co_return PaymentStart::fromJson(readDataMap(reply));
}

QCoro::Task<PaymentProgress> fetchPaymentProgress(FiscoraClientPtr client, QString paymentBatchNo)
{
    const QString path = QStringLiteral("/fiscora/filing/payments/") + fiscoraPathSegment(paymentBatchNo);
    co_return PaymentProgress::fromJson(readDataMap(co_await get(std::move(client), path)));
}

// Returns the job as it stands at the start. Its progress is read with fetchInitializationJob, not
// fetchRefreshJob: both give a FilingRefreshJob, but they ask different endpoints.
QCoro::Task<FilingRefreshJob> startTaskInitialization(FiscoraClientPtr client, QString taskId, const QObject *owner)
{
    const QString path = QStringLiteral("/fiscora/filing/tasks/") + fiscoraPathSegment(taskId)
                         + QStringLiteral("/initialization");
    const ChangeRequest change = changeOf({filingTaskDataKey(taskId)}, "取数", owner);
    co_return FilingRefreshJob::fromJson(readDataMap(co_await postChange(std::move(client), change, path, Json::object())));
}

QCoro::Task<FilingRefreshJob> fetchInitializationJob(FiscoraClientPtr client, QString jobId)
{
    const QString path = QStringLiteral("/fiscora/filing/initialization-jobs/") + fiscoraPathSegment(jobId);
    co_return FilingRefreshJob::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<DeclarationSnapshot> fetchDeclarationSnapshot(FiscoraClientPtr client, QString taskId)
{
    const QString path = QStringLiteral("/fiscora/filing/tasks/") + fiscoraPathSegment(taskId)
                         + QStringLiteral("/declaration");
    co_return DeclarationSnapshot::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<TaxLoginOverview> fetchTaxLoginOverview(FiscoraClientPtr client, QString subjectId)
{
    // The mark must be taken before the request goes out. Taken after the answer, it would also
    // cover changes begun while the read was under way, which the reply may not show, and they
    // would be settled wrongly.
    const quint64 begunAt = client->changes()->readBegins();
    // The client is copied into the call, not moved, because settleShown needs it afterwards. A
    // failed request or reading throws before that step and settles nothing.
    const Json reply = co_await get(client, QStringLiteral("/fiscora/tax-login/overview"), {{QStringLiteral("subjectId"), subjectId}});
    const TaxLoginOverview overview = TaxLoginOverview::fromJson(readDataMap(reply));
    settleShown(*client, changeKey(u"tax-login", subjectId + u'/'), begunAt);  // the login state as it is
    co_return overview;
}

QCoro::Task<std::optional<qint64>> fetchDefaultTaxAccountId(FiscoraClientPtr client, QString subjectId)
{
    const quint64 begunAt = client->changes()->readBegins();
    const Json reply = co_await get(client, QStringLiteral("/fiscora/service-account-assignments"),
                                    {{QStringLiteral("subjectId"), subjectId}});
    const std::optional<qint64> id = defaultTaxAccountIdOf(readDataMapList(reply));
    // This settles a lost setDefaultTaxAccount, and does so even when no default was found: that
    // answer too shows the current state.
    settleShown(*client, changeKey(u"tax-account-default", subjectId), begunAt);
    co_return id;
}

QCoro::Task<> setDefaultTaxAccount(FiscoraClientPtr client, QString subjectId, qint64 accountId, const QObject *owner)
{
    Json body = Json::object();
    body["subjectId"] = toJsonString(subjectId);
    body["serviceType"] = "TAX_FILING";
    body["accountId"] = accountId;
    // Goes to run directly, since the helpers above cover only GET and POST. The ChangeRequest is
    // what makes send use putChange. The reply is dropped, so the absence of an exception is the
    // only sign of success.
    co_await run(std::move(client), "PUT", QStringLiteral("/fiscora/service-account-assignments/default"), {},
                 std::move(body), changeOf({changeKey(u"tax-account-default", subjectId)}, "设置默认税局账号", owner));
}

QCoro::Task<TaxLoginCheckResult> checkSubjectLoginStatus(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/filing/subjects/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/login-status/check");
    // A POST that is sent as a read: it takes no owner and leaves no ledger entry. The cache check
    // and the two QR code calls below work the same way.
    co_return TaxLoginCheckResult::fromJson(readDataMap(co_await postRead(std::move(client), path, Json::object())));
}

QCoro::Task<TaxLoginCheckResult> checkTaxLoginCache(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    const Json reply = co_await postRead(std::move(client), QStringLiteral("/fiscora/tax-login/cache/check"),
                                     subjectAccountBody(subjectId, accountId));
    co_return TaxLoginCheckResult::fromJson(readDataMap(reply));
}

QCoro::Task<LoginQrCode> requestLoginQrCode(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    Json body = subjectAccountBody(subjectId, accountId);
    body["scanType"] = 0;
    const Json reply = co_await postRead(std::move(client), QStringLiteral("/fiscora/tax-login/qrcode"), std::move(body));
    co_return LoginQrCode::fromJson(readDataMap(reply));
}

// Asks about the QR login of one subject and account, so it must get the same pair of ids as
// requestLoginQrCode.
QCoro::Task<TaxLoginStepResult> fetchQrLoginStatus(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    const Json reply = co_await postRead(std::move(client), QStringLiteral("/fiscora/tax-login/qrcode/status"),
                                     subjectAccountBody(subjectId, accountId));
    co_return TaxLoginStepResult::fromJson(readDataMap(reply));
}

QCoro::Task<TaxLoginStepResult> sendLoginSmsCode(FiscoraClientPtr client, QString subjectId, qint64 accountId,
                                                 const QObject *owner)
{
    // Sending and submitting a code are changes, unlike the QR code calls, and share one key per
    // subject and account. If the answer to either is lost, a later fetchTaxLoginOverview of the
    // subject settles it.
    const ChangeRequest change = changeOf({taxLoginKey(subjectId, accountId)}, "发送验证码", owner);
    const Json reply = co_await postChange(std::move(client), change, QStringLiteral("/fiscora/tax-login/sms/send"),
                                           subjectAccountBody(subjectId, accountId));
    co_return TaxLoginStepResult::fromJson(readDataMap(reply));
}

QCoro::Task<TaxLoginStepResult> submitLoginSmsCode(FiscoraClientPtr client, QString subjectId, qint64 accountId,
                                                   QString smsCode, const QObject *owner)
{
    Json body = subjectAccountBody(subjectId, accountId);
    body["smsCode"] = toJsonString(smsCode);
    const ChangeRequest change = changeOf({taxLoginKey(subjectId, accountId)}, "提交验证码", owner);
    const Json reply = co_await postChange(std::move(client), change, QStringLiteral("/fiscora/tax-login/sms/submit"),
                                           std::move(body));
    co_return TaxLoginStepResult::fromJson(readDataMap(reply));
}

QCoro::Task<IitAccount> fetchIitAccount(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/individual-income-tax/accounts/") + fiscoraPathSegment(subjectId);
    // Marked before the request, for the reason given in fetchTaxLoginOverview; the key settled
    // below is the one verifyIitAccount enters.
    const quint64 begunAt = client->changes()->readBegins();
    const IitAccount account = IitAccount::fromJson(readDataMap(co_await get(client, path)));
    settleShown(*client, changeKey(u"iit-account", subjectId), begunAt);
    co_return account;
}

QCoro::Task<IitRegistrationResult> queryIitRegistrations(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/individual-income-tax/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/registration-query");
    Json body = Json::object();
    // An explicit null keeps the member in the body; leaving the line out would send an empty
    // object instead.
    body["registrationSequence"] = nullptr;
    co_return IitRegistrationResult::fromJson(readDataMap(co_await postRead(std::move(client), path, std::move(body))));
}

// The body is passed on as the caller built it, and the reply is not returned. The account's state
// after the verification comes from fetchIitAccount, which also settles this change if its answer
// was lost.
QCoro::Task<> verifyIitAccount(FiscoraClientPtr client, QString subjectId, Json body, const QObject *owner)
{
    const QString path = QStringLiteral("/fiscora/individual-income-tax/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/verify");
    co_await postChange(std::move(client), changeOf({changeKey(u"iit-account", subjectId)}, "验证个税账号", owner), path,
                        std::move(body));
}

QCoro::Task<SocialSecurityAccount> fetchSocialSecurityAccount(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/social-security/accounts/") + fiscoraPathSegment(subjectId);
    const quint64 begunAt = client->changes()->readBegins();
    const SocialSecurityAccount account = SocialSecurityAccount::fromJson(readDataMap(co_await get(client, path)));
    // Reached only when the account was read, so a failed read leaves a lost
    // verifySocialSecurityAccount open in the ledger.
    settleShown(*client, changeKey(u"social-security-account", subjectId), begunAt);
    co_return account;
}

QCoro::Task<SocialSecurityRegistrationResult> querySocialSecurityRegistrations(FiscoraClientPtr client, QString subjectId,
                                                                               QString unitNo)
{
    const QString path = QStringLiteral("/fiscora/social-security/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/registration-query");
    Json body = Json::object();
    // A blank unit number goes out as null, with the member still in the body.
    body["unitNo"] = kestrin::backend::nullIfBlank(unitNo);
    co_return SocialSecurityRegistrationResult::fromJson(
        readDataMap(co_await postRead(std::move(client), path, std::move(body))));
}

QCoro::Task<> verifySocialSecurityAccount(FiscoraClientPtr client, QString subjectId, Json body, const QObject *owner)
{
    const QString path = QStringLiteral("/fiscora/social-security/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/verify");
    // The key must stay equal to the one fetchSocialSecurityAccount settles; if they differed, a
    // verification whose answer was lost would not be settled by that read.
    co_await postChange(std::move(client), changeOf({changeKey(u"social-security-account", subjectId)}, "验证社保账号", owner),
                        path, std::move(body));
}

}  // namespace kestrin::finance::tax_filing
