#include "app/finance/tax_filing/fiscora_repository.h"

#include "app/backend/app_errors.h"
#include "app/backend/path_segment.h"

#include <QUrl>

namespace kestrin::finance::tax_filing {

using kestrin::backend::ApiClient;
using kestrin::backend::QueryMap;
using kestrin::backend::toJsonString;

namespace {

// The arguments are copied into the coroutine, so the request owns them for its whole run.
QCoro::Task<Json> send(ApiClientPtr api, QByteArray method, QString path, QueryMap query, std::optional<Json> body)
{
    if (method == "GET")
        co_return co_await kestrin::backend::getJson(*api, std::move(path), std::move(query));
    if (method == "PUT")
        co_return co_await kestrin::backend::putJson(*api, std::move(path), std::move(body));
    co_return co_await kestrin::backend::postJson(*api, std::move(path), std::move(query), std::move(body));
}

QCoro::Task<Json> run(FiscoraClientPtr client, QByteArray method, QString path, QueryMap query = {},
                      std::optional<Json> body = std::nullopt)
{
    co_return co_await withFiscoraSession(std::move(client), [=](ApiClientPtr api) {
        return send(std::move(api), method, path, query, body);
    });
}

QCoro::Task<Json> get(FiscoraClientPtr client, QString path, QueryMap query = {})
{
    return run(std::move(client), "GET", std::move(path), std::move(query));
}

QCoro::Task<Json> post(FiscoraClientPtr client, QString path, Json body)
{
    return run(std::move(client), "POST", std::move(path), {}, std::move(body));
}

Json subjectAccountBody(const QString &subjectId, qint64 accountId)
{
    Json body = Json::object();
    body["subjectId"] = toJsonString(subjectId);
    body["accountId"] = accountId;
    return body;
}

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

QCoro::Task<QList<FilingTask>> fetchFilingTasks(FiscoraClientPtr client, QString subjectId, QString period)
{
    const Json reply = co_await get(std::move(client), QStringLiteral("/fiscora/filing/tasks"),
                                    {{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("period"), period}});
    QList<FilingTask> tasks;
    for (const Json &map : readDataMapList(reply))
        tasks.append(FilingTask::fromJson(map));
    co_return tasks;
}

QCoro::Task<std::optional<FilingRefreshJob>> fetchLatestRefreshJob(FiscoraClientPtr client, QString subjectId,
                                                                    QString period)
{
    const QString path = subjectPeriodPath(subjectId, period, "/refresh/latest");
    const Json reply = co_await get(std::move(client), path);
    const Json &data = kestrin::backend::jsonAt(reply, "data");
    if (data.is_null())
        co_return std::nullopt;
    co_return FilingRefreshJob::fromJson(kestrin::backend::asStringKeyedMap(data));
}

QCoro::Task<FilingBusinessAccess> fetchBusinessAccess(FiscoraClientPtr client, QString subjectId, QString period)
{
    const QString path = QStringLiteral("/fiscora/filing/subjects/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/business-access");
    const Json reply = co_await get(std::move(client), path, {{QStringLiteral("period"), period}});
    co_return FilingBusinessAccess::fromJson(readDataMap(reply));
}

QCoro::Task<FilingRefreshJob> fetchRefreshJob(FiscoraClientPtr client, QString jobId)
{
    const QString path = QStringLiteral("/fiscora/filing/refresh-jobs/") + fiscoraPathSegment(jobId);
    co_return FilingRefreshJob::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<FilingRefreshJob> requestPeriodRefresh(FiscoraClientPtr client, QString subjectId, QString period)
{
    const QString path = subjectPeriodPath(subjectId, period, "/refresh");
    co_return FilingRefreshJob::fromJson(readDataMap(co_await post(std::move(client), path, Json::object())));
}

QCoro::Task<FilingBatch> submitDirectDeclare(FiscoraClientPtr client, QStringList taskIds, bool declarationDataConfirmed)
{
    Json ids = Json::array();
    for (const QString &id : taskIds)
        ids.push_back(toJsonString(id));
    Json body = Json::object();
    body["taskIds"] = std::move(ids);
    body["mode"] = "single";
    body["submissionChannel"] = "CLIENT_WORKBENCH";
    body["autoPayAfterSuccess"] = false;
    body["declarationDataConfirmed"] = declarationDataConfirmed;
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/filing/direct-declare"), std::move(body));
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

QCoro::Task<PaymentStart> postPaymentStart(FiscoraClientPtr client, QString taskId, QString agreementNo)
{
    Json body = Json::object();
    body["taskIds"] = Json::array({toJsonString(taskId)});
    body["agreementNo"] = kestrin::backend::nullIfBlank(agreementNo);
    body["allPeriodArrearsConfirmed"] = true;
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/filing/payments/start"), std::move(body));
    co_return PaymentStart::fromJson(readDataMap(reply));
}

QCoro::Task<PaymentProgress> fetchPaymentProgress(FiscoraClientPtr client, QString paymentBatchNo)
{
    const QString path = QStringLiteral("/fiscora/filing/payments/") + fiscoraPathSegment(paymentBatchNo);
    co_return PaymentProgress::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<FilingRefreshJob> startTaskInitialization(FiscoraClientPtr client, QString taskId)
{
    const QString path = QStringLiteral("/fiscora/filing/tasks/") + fiscoraPathSegment(taskId)
                         + QStringLiteral("/initialization");
    co_return FilingRefreshJob::fromJson(readDataMap(co_await post(std::move(client), path, Json::object())));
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
    const Json reply = co_await get(std::move(client), QStringLiteral("/fiscora/tax-login/overview"),
                                    {{QStringLiteral("subjectId"), subjectId}});
    co_return TaxLoginOverview::fromJson(readDataMap(reply));
}

QCoro::Task<std::optional<qint64>> fetchDefaultTaxAccountId(FiscoraClientPtr client, QString subjectId)
{
    const Json reply = co_await get(std::move(client), QStringLiteral("/fiscora/service-account-assignments"),
                                    {{QStringLiteral("subjectId"), subjectId}});
    co_return defaultTaxAccountIdOf(readDataMapList(reply));
}

QCoro::Task<> setDefaultTaxAccount(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    Json body = Json::object();
    body["subjectId"] = toJsonString(subjectId);
    body["serviceType"] = "TAX_FILING";
    body["accountId"] = accountId;
    co_await run(std::move(client), "PUT", QStringLiteral("/fiscora/service-account-assignments/default"), {},
                 std::move(body));
}

QCoro::Task<TaxLoginCheckResult> checkSubjectLoginStatus(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/filing/subjects/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/login-status/check");
    co_return TaxLoginCheckResult::fromJson(readDataMap(co_await post(std::move(client), path, Json::object())));
}

QCoro::Task<TaxLoginCheckResult> checkTaxLoginCache(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/tax-login/cache/check"),
                                     subjectAccountBody(subjectId, accountId));
    co_return TaxLoginCheckResult::fromJson(readDataMap(reply));
}

QCoro::Task<LoginQrCode> requestLoginQrCode(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    Json body = subjectAccountBody(subjectId, accountId);
    body["scanType"] = 0;
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/tax-login/qrcode"), std::move(body));
    co_return LoginQrCode::fromJson(readDataMap(reply));
}

QCoro::Task<TaxLoginStepResult> fetchQrLoginStatus(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/tax-login/qrcode/status"),
                                     subjectAccountBody(subjectId, accountId));
    co_return TaxLoginStepResult::fromJson(readDataMap(reply));
}

QCoro::Task<TaxLoginStepResult> sendLoginSmsCode(FiscoraClientPtr client, QString subjectId, qint64 accountId)
{
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/tax-login/sms/send"),
                                     subjectAccountBody(subjectId, accountId));
    co_return TaxLoginStepResult::fromJson(readDataMap(reply));
}

QCoro::Task<TaxLoginStepResult> submitLoginSmsCode(FiscoraClientPtr client, QString subjectId, qint64 accountId,
                                                   QString smsCode)
{
    Json body = subjectAccountBody(subjectId, accountId);
    body["smsCode"] = toJsonString(smsCode);
    const Json reply = co_await post(std::move(client), QStringLiteral("/fiscora/tax-login/sms/submit"), std::move(body));
    co_return TaxLoginStepResult::fromJson(readDataMap(reply));
}

QCoro::Task<IitAccount> fetchIitAccount(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/individual-income-tax/accounts/") + fiscoraPathSegment(subjectId);
    co_return IitAccount::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<IitRegistrationResult> queryIitRegistrations(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/individual-income-tax/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/registration-query");
    Json body = Json::object();
    body["registrationSequence"] = nullptr;
    co_return IitRegistrationResult::fromJson(readDataMap(co_await post(std::move(client), path, std::move(body))));
}

QCoro::Task<> verifyIitAccount(FiscoraClientPtr client, QString subjectId, Json body)
{
    const QString path = QStringLiteral("/fiscora/individual-income-tax/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/verify");
    co_await post(std::move(client), path, std::move(body));
}

QCoro::Task<SocialSecurityAccount> fetchSocialSecurityAccount(FiscoraClientPtr client, QString subjectId)
{
    const QString path = QStringLiteral("/fiscora/social-security/accounts/") + fiscoraPathSegment(subjectId);
    co_return SocialSecurityAccount::fromJson(readDataMap(co_await get(std::move(client), path)));
}

QCoro::Task<SocialSecurityRegistrationResult> querySocialSecurityRegistrations(FiscoraClientPtr client, QString subjectId,
                                                                               QString unitNo)
{
    const QString path = QStringLiteral("/fiscora/social-security/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/registration-query");
    Json body = Json::object();
    body["unitNo"] = kestrin::backend::nullIfBlank(unitNo);
    co_return SocialSecurityRegistrationResult::fromJson(
        readDataMap(co_await post(std::move(client), path, std::move(body))));
}

QCoro::Task<> verifySocialSecurityAccount(FiscoraClientPtr client, QString subjectId, Json body)
{
    const QString path = QStringLiteral("/fiscora/social-security/accounts/") + fiscoraPathSegment(subjectId)
                         + QStringLiteral("/verify");
    co_await post(std::move(client), path, std::move(body));
}

}  // namespace kestrin::finance::tax_filing
