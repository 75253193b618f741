// The repository's red-invoice and tax-bureau login calls: confirmation forms, the after-sale list
// and request, the platform's numbered operations, and the seven account login calls.
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/invoice/invoice_reply_lists.h"
#include "app/finance/invoice/issuing_stats_cache.h"

namespace kestrin::finance {

using backend::ApiClientPtr;
using backend::getJson;
using backend::jsonAt;
using backend::ChangeRequest;

namespace {

// Operation numbers are compared as exact text. Read as decimals, "2.10" and "2.1" would be equal;
// here "2.1" does not match. invokeInvoiceProvider uses the answer to decide whether cached
// statistics must go.
bool issuesRedInvoice(const QString &operation)
{
    return operation == QLatin1String("2.10") || operation == QLatin1String("2.30") || operation == QLatin1String("2.37");
}

// A missing, zero or negative id leaves the key out of the body altogether, instead of sending
// null or 0.
void putAccountId(Json &body, const std::optional<qint64> &fiscoraAccountId)
{
    if (fiscoraAccountId && *fiscoraAccountId > 0)
        body["fiscoraAccountId"] = *fiscoraAccountId;
}

// {taxpayerNum, fiscoraAccountId?, payloadJson: the payload as JSON text}.
Json payloadJsonBody(const QString &taxpayerNum, const std::optional<qint64> &fiscoraAccountId, const Json &payload)
{
    // The payload is serialised first and stored as a string, so the receiver has to parse it a
    // second time. A payload {"account":"a"} arrives as the text "{\"account\":\"a\"}", not as a
    // nested object. Nothing is trimmed here; the callers pass the taxpayer number already
    // trimmed.
    Json body = Json::object();
    body["taxpayerNum"] = taxpayerNum.toStdString();
    putAccountId(body, fiscoraAccountId);
    body["payloadJson"] = compactJsonText(payload).toStdString();
    return body;
}

// Takes both texts as they are, so callers trim them first. They then add their own fields, such
// as authId or taskId, before the payload is serialised.
Json accountPayload(const QString &taxpayerNum, const QString &account)
{
    Json payload = Json::object();
    payload["taxpayerNum"] = taxpayerNum.toStdString();
    payload["account"] = account.toStdString();
    return payload;
}

// {taxpayerNum, accountNo, <extraKey>?, fiscoraAccountId?} of the status and SMS calls.
Json accountNoBody(const QString &taxpayerNum, const QString &accountNo, const char *extraKey, const QString &extra,
                   const std::optional<qint64> &fiscoraAccountId)
{
    // Unlike the payload builders above, this one trims what it is given, so its callers pass the
    // raw arguments. With a null extraKey, the extra text is ignored.
    Json body = Json::object();
    body["taxpayerNum"] = taxpayerNum.trimmed().toStdString();
    body["accountNo"] = accountNo.trimmed().toStdString();
    if (extraKey)
        body[extraKey] = extra.trimmed().toStdString();
    putAccountId(body, fiscoraAccountId);
    return body;
}

// Text made of spaces alone counts as blank. The QR and status calls ask this before sending, so a
// blank argument costs no request and gives nullopt.
bool anyBlank(std::initializer_list<QString> texts)
{
    for (const QString &text : texts)
        if (text.trimmed().isEmpty())
            return true;
    return false;
}

// A change when it names one, else a read.
QCoro::Task<ProviderInvokeResult> postForResult(ApiClientPtr client, QString path, Json body,
                                                std::optional<ChangeRequest> change = std::nullopt)
{
    // Just one of the two branches runs, so the body and the change are moved at most once. The
    // parameters are taken by value because the coroutine can outlive the caller's temporaries.
    const Json reply = change ? co_await backend::postChange(*client, std::move(*change), path, {}, std::move(body))
                              : co_await backend::postRead(*client, path, {}, std::move(body));
    co_return parseProviderInvokeResult(reply);
}

// Builds the change for a login step, keyed by taxpayer and account. No owner is named, unlike the
// changes that receive one from a page.
ChangeRequest loginStep(const QString &taxpayerNum, const QString &account, const QString &action)
{
    return ChangeRequest{{taxBureauLoginKey(taxpayerNum, account)}, action, {}};
}

// Shared by the request for an authorisation code and the query of its status. No change is
// passed, so both go out as reads. Empty data means there is no code to parse and gives nullopt;
// the message is handed on only together with a code.
QCoro::Task<std::optional<AuthQrCode>> postForAuthQr(ApiClientPtr client, QString path, Json body)
{
    const ProviderInvokeResult result = co_await postForResult(client, path, std::move(body));
    if (result.data.empty())
        co_return std::nullopt;
    co_return parseAuthQrCode(result.data, result.message);
}

}  // namespace

QCoro::Task<QList<RedConfirmationRecord>> HttpInvoiceRepository::fetchRedConfirmations()
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/after-sales/red-confirmations"));
    co_return dataListOf<RedConfirmationRecord>(reply, "data", parseRedConfirmation);
}

QCoro::Task<> HttpInvoiceRepository::fetchAfterSalesPage(QString keyword)
{
    const ApiClientPtr client = m_client;
    // A keyword that is blank after trimming is passed as nullopt below, not as an empty text.
    const QString trimmed = keyword.trimmed();
    co_await getJson(*client, QStringLiteral("/invoice/after-sales/page"),
                     {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                      {QStringLiteral("pageSize"), QStringLiteral("20")},
                      {QStringLiteral("keyword"), trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)}});
}

// Runs one numbered operation. The caller decides by the optional change whether it is posted as a
// change or as a read; the numbers are not checked against that choice. After a successful red
// invoice, the cached issuing statistics are dropped.
QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::invokeInvoiceProvider(QString operation, Json payload, QString taxpayerNum,
                                                                               std::optional<ChangeRequest> change)
{
    const ApiClientPtr client = m_client;
    // Read before the wait, because the scope is made of tenant and token and a new sign-in could
    // change it meanwhile. The entries dropped below are then those of the session that sent the
    // request.
    const QString scope = issuingStatsCacheScope();
    Json body = Json::object();
    body["taxpayerNum"] = taxpayerNum.trimmed().toStdString();
    body["shopNum"] = nullptr;
    body["payload"] = std::move(payload);
    const ProviderInvokeResult result =
        co_await postForResult(client, QStringLiteral("/invoice/provider/invoke/") + operation, std::move(body), std::move(change));
    // Both conditions matter: a failed call or another operation leaves the cache as it was. The
    // drop covers every taxpayer cached under the scope, not just the one named in this call.
    if (result.success && issuesRedInvoice(operation))
        dropIssuingStatsOfScope(scope);
    co_return result;
}

QCoro::Task<> HttpInvoiceRepository::submitAfterSale(AfterSaleRequest request, QStringList blueInvoiceKeys, const QObject *owner)
{
    const ApiClientPtr client = m_client;
    // The list is a by-value copy, so the caller's own list stays unchanged. Blue keys K1 and K2
    // become the red-flush key of the source serial, then K1, then K2, all held under one change.
    blueInvoiceKeys.prepend(redFlushKey(request.sourceInvoiceReqSerialNo));
    co_await backend::postChange(*client, ChangeRequest{blueInvoiceKeys, QStringLiteral("提交红冲"), owner},
                                 QStringLiteral("/invoice/after-sales"), {}, afterSaleRequestJson(request));
}

QCoro::Task<std::optional<AuthQrCode>> HttpInvoiceRepository::requestAccountAuthQr(QString taxpayerNum, QString account,
                                                                                 QString authType,
                                                                                 std::optional<qint64> fiscoraAccountId)
{
    if (anyBlank({taxpayerNum, account}))
        co_return std::nullopt;
    Json payload = accountPayload(taxpayerNum.trimmed(), account.trimmed());
    payload["qrcodeType"] = "1";
    // The authType key is optional: when blank it is left out of the payload, not sent as an empty
    // text.
    if (!authType.trimmed().isEmpty())
        payload["authType"] = authType.trimmed().toStdString();
    co_return co_await postForAuthQr(m_client, QStringLiteral("/invoice/accounts/auth-qrcode"),
                                     payloadJsonBody(taxpayerNum.trimmed(), fiscoraAccountId, payload));
}

// Asks about an authorisation code by the authId it was issued with. The answer takes the same
// route as in requestAccountAuthQr, so a caller can treat both results alike.
QCoro::Task<std::optional<AuthQrCode>> HttpInvoiceRepository::fetchAccountAuthQrStatus(QString taxpayerNum, QString account,
                                                                                     QString authId,
                                                                                     std::optional<qint64> fiscoraAccountId)
{
    if (anyBlank({taxpayerNum, account, authId}))
        co_return std::nullopt;
    Json payload = accountPayload(taxpayerNum.trimmed(), account.trimmed());
    payload["authId"] = authId.trimmed().toStdString();
    co_return co_await postForAuthQr(m_client, QStringLiteral("/invoice/accounts/auth-qrcode-status"),
                                     payloadJsonBody(taxpayerNum.trimmed(), fiscoraAccountId, payload));
}

// Fetching a login code is posted as a read, without a change key; the step that uses the code,
// submitAccountLoginQr, is the one registered as a change. Here nullopt can mean either a blank
// argument or an answer without data.
QCoro::Task<std::optional<LoginQrCode>> HttpInvoiceRepository::requestAccountLoginQr(QString taxpayerNum, QString account,
                                                                                   std::optional<qint64> fiscoraAccountId)
{
    const ApiClientPtr client = m_client;
    if (anyBlank({taxpayerNum, account}))
        co_return std::nullopt;
    const ProviderInvokeResult result = co_await postForResult(
        client, QStringLiteral("/invoice/accounts/login-qrcode"),
        payloadJsonBody(taxpayerNum.trimmed(), fiscoraAccountId, accountPayload(taxpayerNum.trimmed(), account.trimmed())));
    if (result.data.empty())
        co_return std::nullopt;
    co_return parseLoginQrCode(result.data, result.message);
}

// Submits the login for a task and registers it under the account's login key, which
// fetchAccountAuthStatus later settles.
QCoro::Task<std::optional<LoginQrCode>> HttpInvoiceRepository::submitAccountLoginQr(QString taxpayerNum, QString account,
                                                                                  QString taskId,
                                                                                  std::optional<qint64> fiscoraAccountId)
{
    const ApiClientPtr client = m_client;
    if (anyBlank({taxpayerNum, account, taskId}))
        co_return std::nullopt;
    const QString task = taskId.trimmed();
    Json payload = accountPayload(taxpayerNum.trimmed(), account.trimmed());
    payload["taskId"] = task.toStdString();
    const ProviderInvokeResult result =
        co_await postForResult(client, QStringLiteral("/invoice/accounts/login-qrcode/submit"),
                               payloadJsonBody(taxpayerNum.trimmed(), fiscoraAccountId, payload),
                               loginStep(taxpayerNum, account, QStringLiteral("扫码登录税局")));
    // An answer without data still yields a result here: a default code carrying the submitted
    // task id and the message. The caller can show the message and keep hold of the task, which
    // nullopt would not allow.
    if (result.data.empty()) {
        LoginQrCode code;
        code.taskId = task;
        code.message = result.message;
        co_return code;
    }
    co_return parseLoginQrCode(result.data, result.message, task);
}

QCoro::Task<std::optional<TaxBureauLoginStatus>> HttpInvoiceRepository::fetchAccountAuthStatus(
    QString taxpayerNum, QString accountNo, std::optional<qint64> fiscoraAccountId)
{
    const ApiClientPtr client = m_client;
    if (anyBlank({taxpayerNum, accountNo}))
        co_return std::nullopt;
    const std::shared_ptr<backend::ChangeLedger> ledger = client->changes();
    // Taken before the request, so that the settling below speaks only for login steps this read
    // could have seen.
    const quint64 begunAt = ledger->readBegins();
    const ProviderInvokeResult result = co_await postForResult(
        client, QStringLiteral("/invoice/accounts/auth-status"), accountNoBody(taxpayerNum, accountNo, nullptr, {}, fiscoraAccountId));
    // The status shows what a login step whose answer was lost did.
    for (const QString &key : {taxBureauLoginKey(taxpayerNum, accountNo), taxBureauLoginKey(taxpayerNum, accountNo + QStringLiteral("/sms"))})
        ledger->settle(key, begunAt);
    // Without data the status is derived from the result itself, so a caller gets nullopt from
    // this branch for neither an empty answer nor a refusal, but a status built from it.
    if (result.data.empty())
        co_return loginStatusFromResult(result);
    co_return parseTaxBureauLoginStatus(result.data, result.message);
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::requestAccountSmsCode(QString taxpayerNum, QString accountNo,
                                                                              QString mobile,
                                                                              std::optional<qint64> fiscoraAccountId)
{
    // This is no coroutine itself: the arguments are built at once and passed to postForResult,
    // whose task holds nothing of this object. The "/sms" suffix gives sending a code its own key,
    // apart from the login itself; fetchAccountAuthStatus settles both, so the suffix must stay
    // the same in both places.
    return postForResult(m_client, QStringLiteral("/invoice/accounts/send-sms"),
                         accountNoBody(taxpayerNum, accountNo, "mobile", mobile, fiscoraAccountId),
                         loginStep(taxpayerNum, accountNo + QStringLiteral("/sms"), QStringLiteral("发送税局验证码")));
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::submitAccountSmsLogin(QString taxpayerNum, QString accountNo,
                                                                              QString smsCode,
                                                                              std::optional<qint64> fiscoraAccountId)
{
    // The key has no suffix, so for the same taxpayer and account it is the one
    // submitAccountLoginQr uses: both ways of logging in count as the same change.
    return postForResult(m_client, QStringLiteral("/invoice/accounts/sms-login"),
                         accountNoBody(taxpayerNum, accountNo, "smsCode", smsCode, fiscoraAccountId),
                         loginStep(taxpayerNum, accountNo, QStringLiteral("税局验证码登录")));
}

}  // namespace kestrin::finance
