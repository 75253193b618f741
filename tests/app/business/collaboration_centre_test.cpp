// The collaboration centre's loads over the fake collaboration backend: the six requests, the
// scope counts, failures, overlapping loads and a new session scope key.
#include "app/backend/session_store.h"
#include "app/business/collaboration/collaboration_centre.h"
#include "app/business/collaboration/collaboration_centre_state.h"
#include "app/business/shared/business_session.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_backend.h"
#include "fakes/memory_secure_storage.h"

#include <QSignalSpy>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeCollaborationBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;

namespace {

// Ids run from 1 to count, and a count of 0 gives an empty list. Each record starts as a copy of
// extra, and id and creatorId are written afterwards, so extra can add fields but cannot override
// those two.
QList<Json> creatorRecords(int count, const Json &extra = Json::object())
{
    QList<Json> records;
    for (int i = 0; i < count; ++i) {
        Json record = extra;
        record["id"] = i + 1;
        record["creatorId"] = 12;
        records.append(record);
    }
    return records;
}

// The id matches the creatorId 12 that creatorRecords writes, so those records count as started by
// this user. It is text here and a number in the records. The same id ends up in the approval
// request as currentAssigneeId=12.
CollaborationUser userTwelve() { return {"12", "张三"}; }

}  // namespace

TEST(CollaborationCentreLoad, SixRequestsWithTheirToDoFilters)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    CollaborationCentreState state(userTwelve);
    state.setApiClient(quickClient(server));
    waitForTask(state.load());
    EXPECT_FALSE(state.loading());
    EXPECT_FALSE(state.errorText());
    // No records were stored by this test, yet six entries are expected: results are counted per
    // kind, not per record found.
    EXPECT_EQ(state.results().size(), 6);
    // The target is compared as raw text, so the order of the query parameters matters as well as
    // their values. Receivables are the exception in page size, 20 where the other five ask for 3.
    const struct {
        QString path;
        const char *target;
    } expected[] = {
        {FakeCollaborationBackend::invoicePath(), "?pageNumber=0&pageSize=3&businessStatus=todo"},
        {FakeCollaborationBackend::outboundPath(), "?pageNumber=0&pageSize=3&businessStatus=none"},
        {FakeCollaborationBackend::receiptPath(), "?pageNumber=0&pageSize=3&direction=IN&businessStatus=processing"},
        {FakeCollaborationBackend::acceptancePath(), "?pageNumber=0&pageSize=3&acceptanceRequired=true&accepted=false"},
        {FakeCollaborationBackend::receivablePath(), "?pageNumber=0&pageSize=20&status=2"},
        {FakeCollaborationBackend::approvalPath(), "?pageNumber=0&pageSize=3&coreBusinessOnly=true&approvalStatus=2&currentAssigneeId=12"},
    };
    for (const auto &row : expected) {
        const auto requests = server.requestsTo(row.path);
        // Exactly one request per path rules out repeated loads, and stopping here on a mismatch
        // keeps requests[0] from indexing an empty list.
        ASSERT_EQ(requests.size(), 1) << row.path.toStdString();
        // The fake's paths lack the /harbor prefix, which has to be put in front to get the target
        // the server received.
        EXPECT_EQ(requests[0].rawTarget, ("/harbor" + row.path + row.target).toUtf8());
    }
}

TEST(CollaborationCentreLoad, ClientSideScopesCountWhatTheyKeep)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    for (const QString &path : FakeCollaborationBackend::endpoints())
        backend.setRecords(path, creatorRecords(10));
    // An eleventh invoice from another creator, so the invoice list is not made up of user 12's
    // records alone.
    backend.addRecord(FakeCollaborationBackend::invoicePath(), Json{{"creatorId", 13}});
    CollaborationCentreState state(userTwelve);
    state.setApiClient(quickClient(server));
    waitForTask(state.selectScope(CollabScope::initiated));
    ASSERT_EQ(state.results().size(), 6);
    for (CollabKind kind : collaborationKinds()) {
        const CollaborationKindPage page = state.results().value(kind);
        // Ten matching records are stored per kind. Receivables are expected to show all 10, while
        // the other kinds stop at 3, the same figure as their page size in the to-do requests.
        const int expected = kind == CollabKind::receivable ? 10 : 3;
        EXPECT_EQ(page.items.size(), expected) << collaborationKindLabel(kind).toStdString();
        // With ten or more records on the server, a total copied from its answer would fail for
        // the five kinds that expect 3.
        EXPECT_EQ(page.total, expected) << "the kept number, not the server's 10";
    }
}

TEST(CollaborationCentreLoad, ToDoInvoicesDropSucceededRecordsButCountTheServerTotal)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // A and B match the to-do filter and C does not, so the server reports 2. A is then dropped
    // for its SUCCESS task status, which leaves one item, B, beside a total that stays at 2.
    backend.setRecords(FakeCollaborationBackend::invoicePath(),
                       {Json{{"businessStatus", "todo"}, {"taskStatus", "SUCCESS"}, {"sourceNo", "A"}},
                        Json{{"businessStatus", "todo"}, {"status", "PENDING"}, {"sourceNo", "B"}},
                        Json{{"businessStatus", "done"}, {"sourceNo", "C"}}});
    CollaborationCentreState state(userTwelve);
    state.setApiClient(quickClient(server));
    waitForTask(state.load());
    const CollaborationKindPage invoices = state.results().value(CollabKind::invoice);
    // Stops the test before items[0] is read from an empty page.
    ASSERT_EQ(invoices.items.size(), 1);
    EXPECT_EQ(invoices.items[0]["sourceNo"], "B");
    EXPECT_EQ(invoices.total, 2);
}

TEST(CollaborationCentreLoad, OneFailingKindEmptiesAllSix)
{
    struct Case {
        const char *name;
        FakeResponse response;
    };
    FakeResponse silent;
    silent.neverAnswer = true;
    const Case cases[] = {
        {"server error", FakeResponse::json(Json{{"code", 500}, {"msg", "服务繁忙"}}, 500)},
        {"malformed", FakeResponse::text("{not json", 200, "application/json")},
        {"never answers", silent},
    };
    for (const Case &c : cases) {
        // Server, backend and state are rebuilt for each case, so an overridden answer or an old
        // error message cannot leak into the next one.
        FakeBackend server;
        FakeCollaborationBackend backend(server);
        for (const QString &path : FakeCollaborationBackend::endpoints())
            backend.setRecords(path, creatorRecords(2, Json{{"businessStatus", "todo"}}));
        // Only the receipt list is made to fail. The other five still answer normally, so empty
        // results below mean that their answers were discarded too.
        server.respond("GET", FakeCollaborationBackend::receiptPath(), c.response);
        CollaborationCentreState state(userTwelve);
        // Only a silent list is waited out, so only then is the limit short: under it an answered list
        // on a busy machine would time out too and take the place of the failure under test.
        const auto client = quickClient(server, c.response.neverAnswer ? kestrin::testing::shortHeadTimeouts(1000)
                                                                        : kestrin::testing::loopbackTimeouts());
        state.setApiClient(client);
        waitForTask(state.load());
        EXPECT_FALSE(state.loading()) << c.name;
        EXPECT_TRUE(state.results().isEmpty()) << c.name;
        // The text is optional and is dereferenced below, so the test must stop here if it is
        // unset.
        ASSERT_TRUE(state.errorText()) << c.name;
        EXPECT_FALSE(state.errorText()->isEmpty()) << c.name;
        // Only this case has an exact text to compare, since the message is the msg field of the
        // server's own answer. The other two just have to produce some text.
        if (QByteArray(c.name) == "server error")
            EXPECT_EQ(*state.errorText(), "服务繁忙");
        // A later successful load brings the records back and clears the message.
        server.respond("GET", FakeCollaborationBackend::receiptPath(), FakeResponse::json(pageOf(4, 1, 1)));
        // The state still holds this same client, so changing its limits is enough and no second
        // setApiClient is needed. Without this the recovery load of the silent case would run
        // under the short limit.
        client->setTimeouts(kestrin::testing::loopbackTimeouts());
        waitForTask(state.load());
        EXPECT_FALSE(state.errorText()) << c.name;
        EXPECT_EQ(state.results().size(), 6) << c.name;
    }
}

TEST(CollaborationCentreLoad, WithoutAClientNothingIsAsked)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    CollaborationCentreState state(userTwelve);
    // The task still has to finish without a client: it sets the message, leaves loading off and
    // sends nothing.
    waitForTask(state.load());
    EXPECT_EQ(state.errorText(), "当前未配置可用接口地址，无法读取协同数据。");
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(CollaborationCentreLoad, ASlowLoadOfThePreviousScopeNeverWrites)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // One of the three invoices is to do, so the total tells which load wrote the results: 1 for
    // the to-do scope, 3 for the full one.
    backend.setRecords(FakeCollaborationBackend::invoicePath(),
                       {Json{{"businessStatus", "todo"}}, Json{{"businessStatus", "done"}}, Json{{"businessStatus", "done"}}});
    CollaborationCentreState state(userTwelve);
    state.setApiClient(quickClient(server));
    backend.setDelayMsForAll(300);
    auto slow = state.load();  // to do, answered late
    // Gives the first load time to reach the server while the 300 ms delay is still in force. If
    // the delay were reset at once, its requests could be answered quickly and the two loads would
    // not overlap as intended.
    kestrin::testing::waitToRuleOut(50);
    backend.setDelayMsForAll(0);
    waitForTask(state.selectScope(CollabScope::all));
    EXPECT_EQ(state.results().value(CollabKind::invoice).total, 3);
    // The older task is waited out on purpose. Checking earlier would prove nothing, because its
    // late answer might not have arrived yet.
    waitForTask(std::move(slow));
    EXPECT_EQ(state.scope(), CollabScope::all);
    EXPECT_EQ(state.results().value(CollabKind::invoice).total, 3) << "the to-do answer (1) arrived later and was dropped";
    EXPECT_FALSE(state.loading());
}

TEST(CollaborationCentreLoad, ScopeAndKindSelection)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    CollaborationCentreState state(userTwelve);
    state.setApiClient(quickClient(server));
    waitForTask(state.load());
    state.toggleKind(CollabKind::receipt);
    EXPECT_EQ(state.selectedKind(), CollabKind::receipt);
    // Drops the six requests of the first load so that the counts below start from zero.
    server.clearRequests();
    // To do is already the current scope, so selecting it again sends nothing and leaves the
    // selected kind alone.
    waitForTask(state.selectScope(CollabScope::todo));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(state.selectedKind(), CollabKind::receipt);
    // A real change of scope reloads the six lists and clears the selected kind.
    waitForTask(state.selectScope(CollabScope::related));
    EXPECT_EQ(server.requestCount(), 6);
    EXPECT_FALSE(state.selectedKind());
    // Toggling the same kind twice selects it and then clears it again.
    state.toggleKind(CollabKind::approval);
    state.toggleKind(CollabKind::approval);
    EXPECT_FALSE(state.selectedKind());
}

TEST(CollaborationCentreView, ARenewedTokenOfTheSameSpaceReloadsNothingAndLaterRequestsCarryIt)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    auto store = collaborationStore(server);
    BusinessSession session(store, kestrin::backend::sessionScopeKey(store->connection()));
    CollaborationCentre centre(&session);
    centre.resize(1200, 900);
    centre.show();
    // Both conditions are needed: the sixth request can be counted before its answer has been
    // processed. The test never calls load() itself, so the centre starts this one.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 6 && !centre.state().loading(); }, 3000));
    QSignalSpy changes(&session, &BusinessSession::scopeKeyChanged);

    store->applyLoginResult(json(R"({"token":"t2","currentOrgId":"100","userInfo":{"id":"12","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                            "zs", server.baseUrl());
    // The user and space are unchanged and only the token is new, so the key comes out equal and
    // setScopeKey emits no signal.
    session.setScopeKey(kestrin::backend::sessionScopeKey(store->connection()));
    // Lets queued work run first, so that a reload triggered by the new login would have a chance
    // to show up in the counts.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(server.requestCount(), 6);
    waitForTask(centre.state().selectScope(CollabScope::all));
    ASSERT_GT(server.requestCount(), 6);
    // The key never changed, yet the request carries t2, so the token in use follows the store and
    // not the moment the centre was set up.
    EXPECT_EQ(server.requests().last().header("Authorization"), "t2");

    // Another space is a new scope.
    store->applyLoginResult(json(R"({"token":"t3","currentOrgId":"200","userInfo":{"id":"12","name":"张三","account":"zs"},
        "orgList":[{"id":"200","name":"二号空间","spaceType":"STANDARD"}]})"),
                            "zs", server.baseUrl());
    // The space id is now 200, which gives a different key and the first signal since the spy was
    // attached.
    session.setScopeKey(kestrin::backend::sessionScopeKey(store->connection()));
    EXPECT_EQ(changes.size(), 1);
}

TEST(CollaborationCentreView, ANewSessionKeyBringsANewClientAndKeepsTheScope)
{
    FakeBackend first, second;
    FakeCollaborationBackend firstBackend(first), secondBackend(second);
    auto store = collaborationStore(first);
    // Plain keys are set by hand here, so the test decides when the scope changes, independently
    // of what the store holds.
    BusinessSession session(store, "key-1");
    CollaborationCentre centre(&session);
    centre.resize(1200, 900);
    centre.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return first.requestCount() == 6 && !centre.state().loading(); }, 3000));
    waitForTask(centre.state().selectScope(CollabScope::all));
    centre.state().toggleKind(CollabKind::invoice);
    // Six requests from the first load and six from the scope change. Toggling a kind adds none.
    EXPECT_EQ(first.requestCount(), 12);

    session.setScopeKey("key-1");  // the same key: nothing
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (first.requestCount()) == (12); }));
    // The wait above is met at once if the count is already 12, so this pause is what would expose
    // a late request.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(first.requestCount(), 12);

    // The store must point to the second server before the key changes, because the change itself
    // starts the new load.
    signInAsUserTwelve(*store, second.baseUrl());
    session.setScopeKey("key-2");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return second.requestCount() == 6 && !centre.state().loading(); }, 3000));
    EXPECT_EQ(first.requestCount(), 12);
    EXPECT_EQ(centre.state().scope(), CollabScope::all);
    // Unlike selectScope, which clears the selected kind, a new session key keeps both the scope
    // and the kind.
    EXPECT_EQ(centre.state().selectedKind(), CollabKind::invoice);
    // The full scope sends only the paging parameters. The missing businessStatus filter shows
    // that the kept scope was really used for the new load.
    EXPECT_EQ(second.requestsTo(FakeCollaborationBackend::invoicePath())[0].rawTarget,
              "/harbor/biz/collaboration/invoice-apply/page?pageNumber=0&pageSize=3");
}
