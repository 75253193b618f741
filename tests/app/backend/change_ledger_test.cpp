// The changes in flight of a signed-in space, through the one request road against the fake backend:
// what holds a change, what ends it, and what a page that went, a renewed token, a space switch and
// a sign-out do to it.
#include "support/loopback_timeouts.h"
#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"

#include "app/backend/backend_test_support.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::HeldResponse;
using kestrin::fakes::MemorySecureStorage;

namespace {

Json ledgerLoginData(const char *token, const char *org, int userId = 7)
{
    Json data = Json::object();
    data["token"] = token;
    data["currentOrgId"] = org;
    data["userInfo"] = Json{{"id", userId}, {"name", "王芳"}, {"account", "wangfang"}};
    data["orgList"] = Json::array({Json{{"id", "org-1"}, {"name", "个人"}}, Json{{"id", "org-2"}, {"name", "星河科技"}}});
    return data;
}

const QString kKey = QStringLiteral("confirmation:41");

class ChangeLedgerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = std::make_unique<SessionStore>(std::make_shared<MemorySecureStorage>());
        store->applyLoginResult(ledgerLoginData("tok-1", "org-2"), QStringLiteral("wangfang"), backend.baseUrl());
        held = std::make_shared<HeldResponse>();
        backend.handle("POST", QStringLiteral("/red/confirm"), [this](const FakeRequest &) {
            FakeResponse response;
            response.held = held;
            return response;
        });
    }

    ApiClientPtr client()
    {
        ApiClientPtr made = createSessionApiClient(*store);
        made->setTimeouts(kestrin::testing::loopbackTimeouts());
        return made;
    }

    QCoro::Task<Json> confirm(const ApiClientPtr &api, QPointer<const QObject> owner = {})
    {
        return postChange(*api, ChangeRequest{{kKey}, QStringLiteral("审核确认单"), owner},
                          QStringLiteral("/red/confirm"), {}, Json{{"id", 41}, {"action", "agree"}});
    }

    void answer() { held->writeWhole(200, R"({"code":0,"msg":"ok","data":{}})", "application/json"); }
    void waitForRequest() { EVENTUALLY_TRUE(held->isAttached(), 5000); }
    ChangeLedger &ledger() { return *store->changes(); }

    FakeBackend backend;
    std::unique_ptr<SessionStore> store;
    std::shared_ptr<HeldResponse> held;
};

TEST_F(ChangeLedgerTest, AChangeIsHeldUntilItsAnswerAndASecondSendGoesNowhere)
{
    const ApiClientPtr api = client();
    auto first = confirm(api);
    waitForRequest();
    EXPECT_EQ(ledger().heldText(kKey), QStringLiteral("处理中"));
    ASSERT_NE(ledger().entryFor(kKey), nullptr);
    EXPECT_EQ(ledger().entryFor(kKey)->kind, QStringLiteral("confirmation"));  // none given: its key's

    // Another page (a new client of the same space) meets the same entry.
    const std::optional<ApiException> second = failureOf(confirm(client()));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message(), kChangeHeldInFlightText);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/red/confirm")).size(), 1);

    answer();
    kestrin::fakes::finishTask(std::move(first));
    EXPECT_FALSE(ledger().isHeld(kKey));
}

TEST_F(ChangeLedgerTest, ARefusalEndsTheEntryAndALostAnswerKeepsItUntilALaterRead)
{
    const ApiClientPtr api = client();
    auto refused = confirm(api);
    waitForRequest();
    held->writeWhole(200, R"({"code":500,"msg":"状态已变更"})", "application/json");
    EXPECT_TRUE(failureOf(std::move(refused)));
    EXPECT_FALSE(ledger().isHeld(kKey));

    held = std::make_shared<HeldResponse>();
    auto lost = confirm(api);
    waitForRequest();
    const quint64 readBeforeTheLoss = ledger().readBegins();
    held->cut();
    EXPECT_TRUE(isAnswerLost(exceptionOf(std::move(lost))));
    EXPECT_EQ(ledger().heldText(kKey), QStringLiteral("结果未知，正在核对"));
    const std::optional<ApiException> again = failureOf(confirm(api));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->message(), kChangeHeldUnknownText);

    EXPECT_FALSE(ledger().settle(kKey, readBeforeTheLoss));
    EXPECT_TRUE(ledger().isHeld(kKey));
    EXPECT_TRUE(ledger().settle(kKey, ledger().readBegins()));
    EXPECT_FALSE(ledger().isHeld(kKey));
}

// A change whose answer only says the server took it stays held after that answer, with no moment
// free, until a read begun after the answer settles it; an answer that says it was not taken, a
// refusal and a lost answer end or keep it as any change.
TEST_F(ChangeLedgerTest, AChangeHeldUntilReadWaitsForAReadBegunAfterItsAnswer)
{
    struct Case
    {
        const char *name;
        std::function<void(HeldResponse &)> end;
        std::optional<ChangeStatus> after;
    };
    const std::vector<Case> cases = {
        {"taken", [](HeldResponse &h) { h.writeWhole(200, R"({"code":0,"data":{"taken":true}})", "application/json"); },
         ChangeStatus::awaitingRead},
        {"not taken", [](HeldResponse &h) { h.writeWhole(200, R"({"code":0,"data":{"taken":false}})", "application/json"); },
         std::nullopt},
        {"refused", [](HeldResponse &h) { h.writeWhole(200, R"({"code":500,"msg":"状态已变更"})", "application/json"); },
         std::nullopt},
        {"lost", [](HeldResponse &h) { h.cut(); }, ChangeStatus::outcomeUnknown},
    };
    const auto send = [](const ApiClientPtr &api) {
        ChangeRequest change{{kKey}, QStringLiteral("审核确认单"), {}};
        change.heldUntilRead = [](const Json &answer) { return answer.value("data", Json::object()).value("taken", false); };
        return postChange(*api, std::move(change), QStringLiteral("/red/confirm"), {}, Json{{"id", 41}});
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const ApiClientPtr api = client();
        bool freedBeforeTheOutcome = false;
        QObject watcher;
        QObject::connect(&ledger(), &ChangeLedger::changed, &watcher, [&] {
            if (c.after && !ledger().isHeld(kKey))
                freedBeforeTheOutcome = true;
        });
        auto task = send(api);
        waitForRequest();
        const quint64 readBeforeTheAnswer = ledger().readBegins();
        c.end(*held);
        exceptionOf(std::move(task));
        EXPECT_EQ(ledger().statusOf(kKey), c.after);
        EXPECT_FALSE(freedBeforeTheOutcome);
        if (c.after == ChangeStatus::awaitingRead) {
            EXPECT_EQ(ledger().heldText(kKey), QStringLiteral("处理中"));
            const std::optional<ApiException> again = failureOf(send(client()));
            ASSERT_TRUE(again);
            EXPECT_EQ(again->message(), kChangeHeldInFlightText);
        }
        if (c.after) {
            EXPECT_FALSE(ledger().settle(kKey, readBeforeTheAnswer));
            watcher.disconnect();
            EXPECT_TRUE(ledger().settle(kKey, ledger().readBegins()));
        }
        EXPECT_FALSE(ledger().isHeld(kKey));
        EXPECT_EQ(backend.requestsTo(QStringLiteral("/red/confirm")).size(), 1);
        backend.clearRequests();
    }
}

TEST_F(ChangeLedgerTest, AnOutcomeWhosePageWentIsToldOverTheWindow)
{
    struct Case
    {
        const char *name;
        std::function<void(HeldResponse &)> end;
        QString text;
    };
    const std::vector<Case> cases = {
        {"answered", [](HeldResponse &h) { h.writeWhole(200, R"({"code":0,"data":{}})", "application/json"); },
         QStringLiteral("审核确认单已完成")},
        {"refused", [](HeldResponse &h) { h.writeWhole(200, R"({"code":500,"msg":"状态已变更"})", "application/json"); },
         QStringLiteral("审核确认单失败：状态已变更")},
        {"lost", [](HeldResponse &h) { h.cut(); },
         QStringLiteral("审核确认单未收到答复，结果未知，请刷新核对后再操作")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QSignalSpy told(&ledger(), &ChangeLedger::lateOutcome);
        auto page = std::make_unique<QObject>();
        const ApiClientPtr api = client();
        auto task = confirm(api, page.get());
        waitForRequest();
        page.reset();
        EXPECT_TRUE(ledger().isHeld(kKey)) << "leaving the page keeps the entry";
        c.end(*held);
        exceptionOf(std::move(task));
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.at(0).at(0).toString(), c.text);
    }

    // A page still there tells the outcome itself.
    SetUp();
    QSignalSpy told(&ledger(), &ChangeLedger::lateOutcome);
    QObject page;
    const ApiClientPtr api = client();
    auto task = confirm(api, &page);
    waitForRequest();
    answer();
    kestrin::fakes::finishTask(std::move(task));
    EXPECT_EQ(told.size(), 0);
}

// Each space keeps its own changes: a renewed token keeps the ledger shown; a space switch, another
// account or a sign-out sets it aside, the request still running answers on it, and signing in to
// the space again (with another token) shows it as it stood.
TEST_F(ChangeLedgerTest, ATokenRenewalKeepsTheEntriesAndLeavingTheSpaceSetsThemAsideUntilItComesBack)
{
    struct Case
    {
        const char *name;
        std::function<void(SessionStore &, const QString &)> happen;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"token renewal", [](SessionStore &s, const QString &url) { s.applyLoginResult(ledgerLoginData("tok-2", "org-2"), "wangfang", url); }, true},
        {"space switch", [](SessionStore &s, const QString &url) { s.applyLoginResult(ledgerLoginData("tok-3", "org-1"), "wangfang", url); }, false},
        {"another account", [](SessionStore &s, const QString &url) { s.applyLoginResult(ledgerLoginData("tok-4", "org-2", 8), "lisi", url); }, false},
        {"sign-out", [](SessionStore &s, const QString &) { s.clearSession(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::shared_ptr<ChangeLedger> ofTheSpace = store->changes();
        auto page = std::make_unique<QObject>();
        const ApiClientPtr api = client();
        auto task = confirm(api, page.get());
        waitForRequest();
        page.reset();
        QSignalSpy setAside(ofTheSpace.get(), &ChangeLedger::setAsideNow);
        QSignalSpy told(store.get(), &SessionStore::lateOutcome);
        c.happen(*store, backend.baseUrl());
        EXPECT_EQ(store->changes() == ofTheSpace, c.kept);
        EXPECT_EQ(ledger().isHeld(kKey), c.kept) << "the space shown sees only its own changes";
        EXPECT_EQ(setAside.size(), c.kept ? 0 : 1);

        held->cut();
        exceptionOf(std::move(task));
        EXPECT_EQ(ofTheSpace->statusOf(kKey), ChangeStatus::outcomeUnknown);
        EXPECT_EQ(told.size(), 1) << "the window hears of it whatever space it shows";

        store->applyLoginResult(ledgerLoginData("tok-5", "org-2"), QStringLiteral("wangfang"), backend.baseUrl());
        EXPECT_EQ(store->changes(), ofTheSpace);
        EXPECT_EQ(ledger().heldText(kKey), kChangeOutcomeUnknownText);
        const ApiClientPtr backInTheSpace = client();
        const std::optional<ApiException> again = failureOf(confirm(backInTheSpace));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->message(), kChangeHeldUnknownText);
        EXPECT_EQ(backend.requestsTo(QStringLiteral("/red/confirm")).size(), 1);
        backend.clearRequests();
    }
}

TEST(ChangeRoad, TheTestBuildRefusesAChangeThatNamesNothing)
{
    ASSERT_EQ(unnamedChangePolicy(), UnnamedChangePolicy::refused) << "every test program runs with unnamed changes refused";
    FakeBackend backend;
    backend.envelope("POST", QStringLiteral("/x"), Json::object());
    const ApiClientPtr api = kestrin::testing::loopbackClient(backend.baseUrl());
    const int before = unnamedChangeRefusals();
    EXPECT_THROW(kestrin::fakes::finishTask(sendRequest(*api, "POST", QStringLiteral("/x"), std::nullopt, {})),
                 StateError);
    EXPECT_EQ(backend.requestCount(), 0);
    // Counted: the run checks the count stays at what its own refusal tests expect.
    EXPECT_EQ(unnamedChangeRefusals(), before + 1);
    acknowledgeUnnamedChangeRefusals(1);
    EXPECT_NO_THROW(kestrin::fakes::finishTask(postRead(*api, QStringLiteral("/x"))));
}

TEST(ChangeRoad, ARecordShowsWhatWasSentOnlyWhenEveryFieldMatches)
{
    const Json sent = Json::parse(R"({"id":9,"title":"周会","amount":"12.50","tags":["a","b"],"place":{"room":"3F"}})");
    struct Case
    {
        const char *read;
        bool shows;
    };
    const std::vector<Case> cases = {
        {R"({"id":9,"title":"周会","amount":12.5,"tags":["a","b"],"place":{"room":"3F"},"extra":1})", true},
        {R"({"id":"9","title":"周会","amount":"12.50","tags":["a","b"],"place":{"room":"3F"}})", true},
        // Two texts are compared as texts: a code keeps its leading zeros.
        {R"({"id":9,"title":"周会","amount":"012.50","tags":["a","b"],"place":{"room":"3F"}})", false},
        {R"({"id":9,"title":"周会","amount":12.5,"tags":["a"],"place":{"room":"3F"}})", false},
        {R"({"id":9,"title":"周会","amount":12.51,"tags":["a","b"],"place":{"room":"3F"}})", false},
        {R"({"id":9,"title":"周会","amount":12.5,"tags":["a","b"],"place":{"room":"4F"}})", false},
        {R"({"id":9,"title":"周会","tags":["a","b"],"place":{"room":"3F"}})", false},
        {R"({"id":9,"title":"例会","amount":12.5,"tags":["a","b"],"place":{"room":"3F"}})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recordShows(sent, Json::parse(c.read)), c.shows) << c.read;
}

} // namespace
