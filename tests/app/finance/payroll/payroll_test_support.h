#pragma once
// What the payroll tests share: a signed-in session over the fake backend, a live repository with
// the loopback limits, and JSON literals.

#include "app/backend/user_error_text.h"
#include "app/backend/session_store.h"
#include "app/finance/payroll/http_payroll_repository.h"
#include "fakes/fake_payroll_backend.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

namespace payroll_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakePayrollBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::waitForTask;

// The last entry, or an empty one, so that a missing entry fails a check instead of the program.
template <typename T>
T lastOf(const QList<T> &list)
{
    return list.isEmpty() ? T() : list.last();
}

inline Json payrollJson(const char *text) { return Json::parse(text); }

inline std::unique_ptr<kestrin::backend::SessionStore> payrollSession(const QString &baseUrl)
{
    auto store = std::make_unique<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(payrollJson(R"({"token":"t","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"财务部","spaceType":"STANDARD"}],"currentOrgId":"100"})"),
                            QStringLiteral("zs"), baseUrl);
    return store;
}

inline std::shared_ptr<kestrin::finance::HttpPayrollRepository> livePayrollRepository(FakeBackend &server)
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());
    return std::make_shared<kestrin::finance::HttpPayrollRepository>(std::move(client));
}

// The user's text of the failure of a task, "" when it succeeds.
template <typename T>
QString payrollFailureText(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::finishTask(std::move(task));
    } catch (const std::exception &error) {
        return kestrin::backend::userErrorText(error);
    }
    return QString();
}

}  // namespace payroll_testing
