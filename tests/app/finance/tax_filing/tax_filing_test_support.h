#pragma once
// What the tax filing tests share: a signed-in OA session, the fake platform with short request
// limits, a client on it, a short follow-up schedule and recording prompts.

#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/finance/tax_filing/filing_workbench_state.h"
#include "fakes/fake_fiscora_server.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"

#include <QCoroTimer>

#include <chrono>

#include <QStringList>

#include <deque>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tax_filing_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeFiscoraServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;
using namespace kestrin::finance::tax_filing;

inline Json jsonOf(const char *text)
{
    return Json::parse(text);
}

inline FilingFollowUpSchedule shortSchedule()
{
    FilingFollowUpSchedule schedule;
    schedule.refreshIntervalMs = 20;
    schedule.batchIntervalMs = 20;
    schedule.paymentIntervalMs = 20;
    schedule.initializationIntervalMs = 20;
    schedule.qrIntervalMs = 60;
    return schedule;
}

inline FiscoraConnectionSetup setupFor(const FakeFiscoraServer &server)
{
    // The request limits stay the client's own: they run on the wall clock, and a short one fails a
    // request that a loaded machine answers late.
    return FiscoraConnectionSetup{server.baseUrl(), std::nullopt, shortSchedule()};
}

// A client of the fake platform with the OA token the fake accepts.
inline FiscoraClientPtr clientFor(const FakeFiscoraServer &server, QString oaToken = QString::fromLatin1(FakeFiscoraServer::kOaToken))
{
    return std::make_shared<FiscoraClient>(kestrin::backend::newApiClient(QStringLiteral("http://127.0.0.1:1/harbor"), std::move(oaToken)),
                                           QStringLiteral(" 100 "), server.baseUrl());
}

// A client holding a session of the fake platform.
inline FiscoraClientPtr sessionClientFor(const FakeFiscoraServer &server)
{
    FiscoraClientPtr client = clientFor(server);
    applyFiscoraSession(*client, waitForTask(openFiscoraSession(client)));
    return client;
}

// An OA session signed in on baseUrl with token "oa-token" in enterprise orgId ("" for none).
inline std::unique_ptr<kestrin::backend::SessionStore> oaSession(const QString &baseUrl = QStringLiteral("http://127.0.0.1:1/harbor"),
                                                                 const char *orgId = "100",
                                                                 const char *token = FakeFiscoraServer::kOaToken)
{
    auto store = std::make_unique<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    Json login = jsonOf(R"({"userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"财务部","spaceType":"STANDARD"}]})");
    login["token"] = token;
    login["currentOrgId"] = orgId;
    store->applyLoginResult(login, QStringLiteral("zs"), baseUrl);
    return store;
}

// The text of the failure of a task, "" when it succeeds.
template <typename T>
QString taskFailureText(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::finishTask(std::move(task));
    } catch (const std::exception &error) {
        return kestrin::backend::errorTextForm(error);
    }
    return QString();
}

// Prompts that record what was asked and answer from queues the test fills (dismissed when empty).
class RecordingWorkbenchPrompts : public FilingWorkbenchPrompts
{
public:
    QStringList snacks;
    QStringList asked;  // "declaration", "payment", "period", "account", "snapshot:<task id>", "outcome:<task id>", "records"
    std::deque<std::optional<DeclarationConfirmation>> declarationAnswers;
    std::deque<std::optional<PaymentConfirmation>> paymentAnswers;
    std::deque<std::optional<QDate>> periodAnswers;
    std::deque<bool> outcomeAnswers;
    std::optional<DeclarationConfirmationTexts> lastConfirmationTexts;
    std::optional<QString> lastDueText;
    std::optional<QDate> lastPeriodInitial;
    std::optional<TaxAccountPageInputs> lastAccountInputs;
    std::optional<DeclarationSnapshot> lastSnapshot;
    std::optional<QList<FilingRecord>> lastRecords;
    std::optional<FilingRecordItem> recordsAnswer;
    int confirmDelayMs = 0;  // the declaration and payment dialogs stay open this long

    void showSnack(const QString &text) override { snacks.append(text); }

    QCoro::Task<std::optional<DeclarationConfirmation>> confirmDeclaration(DeclarationConfirmationTexts texts) override
    {
        asked.append(QStringLiteral("declaration"));
        lastConfirmationTexts = texts;
        if (confirmDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(confirmDelayMs));
        co_return takeFront(declarationAnswers);
    }

    QCoro::Task<std::optional<PaymentConfirmation>> confirmPayment(FilingTask task, Quantity due) override
    {
        asked.append(QStringLiteral("payment:") + task.id);
        lastDueText = formatTaxAmount(due);
        if (confirmDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(confirmDelayMs));
        co_return takeFront(paymentAnswers);
    }

    QCoro::Task<std::optional<QDate>> pickFilingPeriod(QDate initial) override
    {
        asked.append(QStringLiteral("period"));
        lastPeriodInitial = initial;
        co_return takeFront(periodAnswers);
    }

    QCoro::Task<> openTaxAccountPage(TaxAccountPageInputs inputs) override
    {
        asked.append(QStringLiteral("account"));
        lastAccountInputs = inputs;
        co_return;
    }

    QCoro::Task<> showDeclarationSnapshot(FilingTask task, DeclarationSnapshot snapshot) override
    {
        asked.append(QStringLiteral("snapshot:") + task.id);
        lastSnapshot = snapshot;
        co_return;
    }

    QCoro::Task<bool> showDeclarationOutcome(FilingTask task) override
    {
        asked.append(QStringLiteral("outcome:") + task.id);
        co_return takeFront(outcomeAnswers).value_or(false);
    }

    QCoro::Task<std::optional<FilingRecordItem>> showFilingRecords(QCoro::Task<QList<FilingRecord>> records) override
    {
        asked.append(QStringLiteral("records"));
        try {
            lastRecords = co_await std::move(records);
        } catch (...) {
            lastRecords.reset();
        }
        co_return recordsAnswer;
    }

private:
    template <typename T>
    static std::optional<T> takeFront(std::deque<T> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
    template <typename T>
    static std::optional<T> takeFront(std::deque<std::optional<T>> &queue)
    {
        if (queue.empty())
            return std::nullopt;
        std::optional<T> value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

}  // namespace tax_filing_testing
