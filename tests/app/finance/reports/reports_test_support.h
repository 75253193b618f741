#pragma once
// What the report tests share: a signed-in session over the fake backend (or without an address),
// the fake's report routes, a fixed clock in March 2026, and JSON literals.

#include "app/backend/session_store.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_finance_reports_backend.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"

#include <memory>

namespace reports_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeFinanceReportsBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

inline Json json(const char *text) { return Json::parse(text); }

inline std::shared_ptr<kestrin::backend::SessionStore> reportsSession(const QString &baseUrl)
{
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"研发部","spaceType":"STANDARD"}]})"),
                            QStringLiteral("zs"), baseUrl);
    return store;
}

// A fake backend with the report routes, a session on it and the clock at 2026-03-15.
struct ReportsFixture
{
    FakeBackend server;
    FakeFinanceReportsBackend reports{server};
    std::shared_ptr<kestrin::backend::SessionStore> store = reportsSession(server.baseUrl());
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};

    // Answers path with the envelope of data after delayMs.
    void answerLater(const char *path, const Json &data, int delayMs)
    {
        server.handle("GET", QString::fromLatin1(path), [data, delayMs](const FakeRequest &) {
            FakeResponse response = FakeResponse::envelope(data);
            response.delayMs = delayMs;
            return response;
        });
    }
    void fail(const char *path) { server.respond("GET", QString::fromLatin1(path), FakeResponse::envelope(nullptr, 500, QStringLiteral("报表服务异常"))); }
};

}  // namespace reports_testing
