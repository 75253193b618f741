// Requests awaited together: every one finishes before the results, or the first failure in
// order, are handed back.
#include "support/loopback_timeouts.h"
#include "app/backend/api_client.h"
#include "app/backend/when_all.h"

#include "app/backend/backend_test_support.h"
#include "fakes/fake_http_server.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;

namespace {

// ended, when given, is set once the request has ended either way.
QCoro::Task<QString> fetchName(ApiClient &client, QString path, bool *ended = nullptr)
{
    try {
        const Json reply = co_await getJson(client, path);
        if (ended)
            *ended = true;
        co_return textOrFallback(jsonAt(reply, "data"));
    } catch (...) {
        if (ended)
            *ended = true;
        throw;
    }
}

struct Outcome
{
    bool finished = false;
    std::optional<QString> failure;
};

QCoro::Task<> awaitAll(std::vector<QCoro::Task<QString>> tasks, Outcome *outcome)
{
    try {
        co_await whenAll(std::move(tasks));
    } catch (const ApiException &error) {
        outcome->failure = error.message();
    }
    outcome->finished = true;
}

} // namespace

TEST(WhenAll, HandsBackEveryResultInOrder)
{
    FakeBackend backend;
    FakeResponse first = FakeResponse::envelope("first");
    first.delayMs = 150;  // answered after the second
    backend.respond("GET", "/first", first);
    backend.envelope("GET", "/second", "second");
    auto client = kestrin::testing::loopbackClient(backend.baseUrl());

    std::vector<QCoro::Task<QString>> tasks;
    tasks.push_back(fetchName(*client, QStringLiteral("/first")));
    tasks.push_back(fetchName(*client, QStringLiteral("/second")));
    EXPECT_EQ(waitForTask(whenAll(std::move(tasks))), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST(WhenAll, RaisesTheFirstFailureOnlyAfterEveryRequestHasEnded)
{
    FakeBackend backend;
    backend.respond("GET", "/broken", FakeResponse::json({{"code", 500}, {"msg", "文档不存在"}}));
    FakeResponse silent;
    silent.neverAnswer = true;
    backend.respond("GET", "/silent", silent);
    auto client = kestrin::testing::loopbackClient(backend.baseUrl());

    bool brokenEnded = false;
    std::vector<QCoro::Task<QString>> tasks;
    tasks.push_back(fetchName(*client, QStringLiteral("/broken"), &brokenEnded));
    tasks.push_back(fetchName(*client, QStringLiteral("/silent")));
    Outcome outcome;
    auto run = awaitAll(std::move(tasks), &outcome);

    // The failure has come back before the client is closed, which would end it as a failure of
    // its own.
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return brokenEnded && backend.requestsTo(QStringLiteral("/silent")).size() == 1; }));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_FALSE(outcome.finished);  // the failed request alone does not end the wait

    closeApiClient(*client);  // the silent request ends now, as a failure of its own
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return outcome.finished; }, 2000));
    EXPECT_EQ(outcome.failure, QStringLiteral("文档不存在"));
}

TEST(SettleFuture, HandsBackTheValueOrTheFailureWithoutThrowing)
{
    FakeBackend backend;
    backend.envelope("GET", "/name", "甲");
    backend.respond("GET", "/broken", FakeResponse::json({{"code", 500}, {"msg", "文档不存在"}}));
    auto client = kestrin::testing::loopbackClient(backend.baseUrl());

    auto good = settleFuture(fetchName(*client, QStringLiteral("/name")));
    auto bad = settleFuture(fetchName(*client, QStringLiteral("/broken")));
    const SettledResult<QString> failed = waitForTask(std::move(bad));
    const SettledResult<QString> settled = waitForTask(std::move(good));
    EXPECT_EQ(settled.value, QStringLiteral("甲"));
    EXPECT_FALSE(settled.error);
    EXPECT_FALSE(failed.value);
    ASSERT_TRUE(failed.error);
    EXPECT_THROW(std::rethrow_exception(failed.error), ApiException);
}
