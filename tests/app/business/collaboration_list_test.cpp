// The record list's state over the fake collaboration backend: filters, paging, counts, failures.
#include "app/business/collaboration/collaboration_list_state.h"
#include "business_test_support.h"
#include "fakes/fake_collaboration_backend.h"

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

// Every state in these tests acts as user 12. That id is what the assignee filter sends and what
// the initiated scope compares with creatorId, so records meant to match must carry 12.
CollaborationListConfig listConfig(FakeBackend &server, CollabKind kind, CollabScope scope = CollabScope::all, CollaborationQuery extra = {})
{
    CollaborationListConfig config;
    config.apiClient = quickClient(server);
    config.kind = kind;
    config.scope = scope;
    config.extraQuery = std::move(extra);
    config.user = {"12", "张三"};
    return config;
}

// Ids run from 1 to count and overwrite any id in extra; the other keys of extra are copied into
// each record. Two calls give overlapping ids, so tests that join two lists must count records,
// not distinct ids.
QList<Json> numbered(int count, const Json &extra = Json::object())
{
    QList<Json> records;
    for (int i = 0; i < count; ++i) {
        Json record = extra;
        record["id"] = i + 1;
        records.append(record);
    }
    return records;
}

// Joins key and label so that one comparison covers the keys, the labels and their order.
// Descriptions and queries are left out and need checks of their own.
QStringList keysOf(const QList<CollaborationStatusFilter> &filters)
{
    QStringList keys;
    for (const auto &filter : filters)
        keys.append(filter.key + ':' + filter.label);
    return keys;
}

}  // namespace

TEST(CollaborationListFilters, TablesByKindAndScope)
{
    // With an empty user id the approval table has no "mine" entry, since that filter sends the
    // user's id as assignee.
    EXPECT_EQ(keysOf(statusFiltersOf(CollabKind::approval, CollabScope::all, "")),
              (QStringList{"all:全部审批", "approving:审批中", "rejected:已驳回", "approved:已通过"}));
    // The text null, even with spaces around it, counts as no user id: four filters, not five.
    EXPECT_EQ(keysOf(statusFiltersOf(CollabKind::approval, CollabScope::all, " null ")).size(), 4);
    // A real id puts "mine" at index 1, straight after "all", which shifts the later approval
    // filters by one.
    const auto withUser = statusFiltersOf(CollabKind::approval, CollabScope::all, "12");
    EXPECT_EQ(keysOf(withUser).at(1), "mine:待我处理");
    EXPECT_EQ(withUser[1].description, "只看当前分配给我的审批");
    EXPECT_EQ(keysOf(statusFiltersOf(CollabKind::receivable, CollabScope::all, "12")),
              (QStringList{"all:全部计划", "pending:待催收", "partial:部分到账", "overdue:已逾期", "received:已收款"}));
    EXPECT_EQ(statusFiltersOf(CollabKind::acceptance, CollabScope::all, "")[2].query,
              (CollaborationQuery{{"acceptanceRequired", "true"}, {"accepted", "false"}, {"status", "6"}}));
    EXPECT_EQ(keysOf(statusFiltersOf(CollabKind::outbound, CollabScope::all, "")).size(), 5);
    EXPECT_EQ(keysOf(statusFiltersOf(CollabKind::receipt, CollabScope::all, "")).last(), "exception:异常");
    EXPECT_EQ(keysOf(statusFiltersOf(CollabKind::invoice, CollabScope::all, "")).at(2), "failed:失败");

    const struct {
        CollabKind kind;
        CollabScope scope;
        const char *label;
        const char *description;
    } single[] = {
        {CollabKind::approval, CollabScope::todo, "待我审批", "只看当前待处理的审批记录"},
        {CollabKind::receivable, CollabScope::todo, "待催收", "只看当前待处理的回款计划"},
        {CollabKind::outbound, CollabScope::todo, "未出库", "只看当前待处理的销售协同"},
        {CollabKind::receipt, CollabScope::initiated, "我发起的", "只看本人发起的收款协同"},
        {CollabKind::invoice, CollabScope::related, "相关记录", "只看与本人相关的开票协同"},
    };
    for (const auto &row : single) {
        const auto filters = statusFiltersOf(row.kind, row.scope, "12");
        // Stops the test here on a wrong size, because filters[0] is read right after.
        ASSERT_EQ(filters.size(), 1);
        EXPECT_EQ(filters[0].key, "all");
        EXPECT_TRUE(filters[0].query.isEmpty());
        EXPECT_EQ(filters[0].label, QString::fromUtf8(row.label));
        EXPECT_EQ(filters[0].description, QString::fromUtf8(row.description));
    }
}

TEST(CollaborationListLoad, PagesOfTwentyCountsOfOneAndLoadMoreUntilTotal)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // The first 45 records meet both conditions of "mine", assignee 12 and status 2. The 3 added
    // below have status 4 and no assignee, so the expected counts are 48 for all, 45 for mine, 3
    // for rejected and 0 for approved.
    QList<Json> records = numbered(45, Json{{"approvalStatus", "2"}, {"currentAssigneeId", "12"}});
    records.append(numbered(3, Json{{"approvalStatus", "4"}}));
    backend.setRecords(FakeCollaborationBackend::approvalPath(), records);
    CollaborationListState state(listConfig(server, CollabKind::approval));
    waitForTask(state.refresh());
    // The records hold one page of 20 while the total is the server's 48, and that gap is what
    // makes hasMore true.
    EXPECT_EQ(state.records().size(), 20);
    EXPECT_EQ(state.total(), 48);
    EXPECT_TRUE(state.hasMore());
    EXPECT_EQ(state.filterCount("all"), 48);
    EXPECT_EQ(state.filterCount("mine"), 45);
    EXPECT_EQ(state.filterCount("rejected"), 3);
    EXPECT_EQ(state.filterCount("approved"), 0);
    const auto requests = server.requestsTo(FakeCollaborationBackend::approvalPath());
    ASSERT_EQ(requests.size(), 6);  // one page and five counts
    int pages = 0, counts = 0;
    for (const FakeRequest &request : requests) {
        // The page size tells the two sorts of request apart: 20 for the list and 1 for a count,
        // which needs only the total of the reply. Both start at page 0 and carry the kind's fixed
        // coreBusinessOnly key.
        const QString size = request.query.queryItemValue("pageSize");
        pages += size == "20";
        counts += size == "1";
        EXPECT_EQ(request.query.queryItemValue("pageNumber"), "0");
        EXPECT_EQ(request.query.queryItemValue("coreBusinessOnly"), "true");
    }
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(counts, 5);

    // Clearing the log makes index 0 below the first loadMore request and lets the request count
    // cover the loadMore calls alone.
    server.clearRequests();
    // Page 1 adds 20 records and page 2 the last 8, so 20 + 20 + 8 = 48 and the page number ends
    // at 2.
    waitForTask(state.loadMore());
    waitForTask(state.loadMore());
    EXPECT_EQ(state.records().size(), 48);
    EXPECT_EQ(state.pageNumber(), 2);
    EXPECT_FALSE(state.hasMore());
    EXPECT_EQ(server.requestsTo(FakeCollaborationBackend::approvalPath())[0].query.queryItemValue("pageNumber"), "1");
    waitForTask(state.loadMore());  // everything is there: nothing is asked
    // Two requests for three calls also show that loadMore fetches its page without asking for the
    // counts again.
    EXPECT_EQ(server.requestCount(), 2);

    // The "mine" filter sends the assignee before the approval status; the same filter again sends nothing.
    server.clearRequests();
    waitForTask(state.selectFilter("mine"));
    const auto mine = server.requestsTo(FakeCollaborationBackend::approvalPath());
    bool sawPage = false;
    for (const FakeRequest &request : mine)
        if (request.query.queryItemValue("pageSize") == "20") {
            sawPage = true;
            // Comparing the raw target fixes the order of the keys: paging first, then the kind's
            // fixed key, then those of the filter.
            EXPECT_EQ(request.rawTarget, "/harbor/biz/collaboration/approval/page?pageNumber=0&pageSize=20&coreBusinessOnly=true"
                                         "&currentAssigneeId=12&approvalStatus=2");
        }
    EXPECT_TRUE(sawPage);
    // A new filter starts again at page 0 and replaces the 48 loaded records with its own first 20
    // of 45.
    EXPECT_EQ(state.records().size(), 20);
    EXPECT_EQ(state.total(), 45);
    server.clearRequests();
    waitForTask(state.selectFilter("mine"));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(CollaborationListLoad, LoadMoreIsRefusedWhileAPageLoads)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    backend.setRecords(FakeCollaborationBackend::receiptPath(), numbered(50));
    CollaborationListState state(listConfig(server, CollabKind::receipt));
    waitForTask(state.refresh());
    // The delay is set after the first refresh, so that one is quick and leaves 20 of 50 records.
    // More pages therefore exist, and the running refresh is the reason left to refuse loadMore.
    backend.setDelayMsForAll(150);
    auto refreshing = state.refresh();
    // The flag has to be up as soon as refresh returns its task, before any reply, or a loadMore
    // called right away would slip through.
    EXPECT_TRUE(state.loading());
    server.clearRequests();
    waitForTask(state.loadMore());
    waitForTask(std::move(refreshing));
    // A loadMore that got through would have asked for page 1, so every request seen after the
    // clear must be for page 0.
    for (const FakeRequest &request : server.requests())
        EXPECT_EQ(request.query.queryItemValue("pageNumber"), "0");
}

// The initiated scope is applied to the records after they arrive, not by the server. Only the
// first page is searched, and the total becomes the number kept.
TEST(CollaborationListLoad, InitiatedScopeKeepsTheUsersRecordsOfTheFirstPage)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    QList<Json> records = numbered(30, Json{{"creatorId", 13}});
    // The id is stored as text with spaces around it, so these three match user 12 only if the
    // value is trimmed and compared as text.
    for (int i : {0, 4, 7})
        records[i]["creatorId"] = " 12 ";
    records[25]["creatorId"] = 12;  // on the second page: never reached
    backend.setRecords(FakeCollaborationBackend::outboundPath(), records);
    CollaborationListState state(listConfig(server, CollabKind::outbound, CollabScope::initiated));
    ASSERT_EQ(state.filters().size(), 1);
    waitForTask(state.refresh());
    EXPECT_EQ(state.records().size(), 3);
    // With the total set to the 3 kept records there is nothing left to load, although the server
    // holds 30.
    EXPECT_EQ(state.total(), 3);
    EXPECT_FALSE(state.hasMore());
    EXPECT_EQ(state.filterCount("all"), 30) << "counts are the server's";
}

TEST(CollaborationListLoad, FilterKeysWinOverTheOpenersQuery)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // The opener asks for status 9 and the "pending" filter for status 2, so the two collide on
    // one key. The sourceId does not collide and has to survive.
    CollaborationListState state(listConfig(server, CollabKind::receivable, CollabScope::all, {{"sourceId", "7"}, {"status", "9"}}));
    waitForTask(state.selectFilter("pending"));
    for (const FakeRequest &request : server.requestsTo(FakeCollaborationBackend::receivablePath()))
        if (request.query.queryItemValue("pageSize") == "20") {
            // Reading all values of the key shows that the filter's status replaces the opener's;
            // a query with both would give two values here.
            EXPECT_EQ(request.query.allQueryItemValues("status"), QStringList{"2"});
            EXPECT_EQ(request.query.queryItemValue("sourceId"), "7");
        }
}

TEST(CollaborationListLoad, AFailedRefreshKeepsTheRecordsUntilTheNextSuccess)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    backend.setRecords(FakeCollaborationBackend::invoicePath(), numbered(5, Json{{"businessStatus", "todo"}}));
    CollaborationListState state(listConfig(server, CollabKind::invoice));
    waitForTask(state.refresh());
    ASSERT_EQ(state.records().size(), 5);
    EXPECT_EQ(state.filterCount("todo"), 5);

    // Pages and counts fail with different messages, so the check on errorText also shows that the
    // page's failure is the one reported.
    server.handle("GET", FakeCollaborationBackend::invoicePath(), [](const FakeRequest &request) {
        if (request.query.queryItemValue("pageSize") == "1")
            return FakeResponse::json(Json{{"code", 500}, {"msg", "计数失败"}}, 500);
        return FakeResponse::json(Json{{"code", 500}, {"msg", "列表暂不可用"}}, 500);
    });
    waitForTask(state.refresh());
    EXPECT_EQ(state.errorText(), "列表暂不可用");
    EXPECT_EQ(state.records().size(), 5);
    EXPECT_EQ(state.total(), 5);
    EXPECT_EQ(state.filterCount("todo"), 5) << "failed counts keep their old values";
    EXPECT_FALSE(state.busy());

    FakeCollaborationBackend again(server);  // the fake's routes back
    again.setRecords(FakeCollaborationBackend::invoicePath(), numbered(2));
    waitForTask(state.refresh());
    EXPECT_FALSE(state.errorText());
    EXPECT_EQ(state.records().size(), 2);
    EXPECT_EQ(state.filterCount("todo"), 0);
}

TEST(CollaborationListLoad, OnlyTheLatestRefreshWrites)
{
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    // One record is "none" and two are "completed", so the late unfiltered reply (3) and the
    // filtered one (1) can be told apart.
    backend.setRecords(FakeCollaborationBackend::outboundPath(),
                       {Json{{"businessStatus", "none"}}, Json{{"businessStatus", "completed"}}, Json{{"businessStatus", "completed"}}});
    CollaborationListState state(listConfig(server, CollabKind::outbound));
    backend.setDelayMsForAll(300);
    auto slow = state.refresh();  // all three, answered late
    // Gives the slow requests time to reach the server under the 300 ms delay. The delay is then
    // dropped, so the filter's reply overtakes them.
    kestrin::testing::waitToRuleOut(50);
    backend.setDelayMsForAll(0);
    waitForTask(state.selectFilter("none"));
    EXPECT_EQ(state.records().size(), 1);
    // Waiting for the overtaken refresh lets its reply arrive; had it been written, there would be
    // 3 records and a total of 3.
    waitForTask(std::move(slow));
    EXPECT_EQ(state.records().size(), 1);
    EXPECT_EQ(state.total(), 1);
    EXPECT_FALSE(state.busy());
}

TEST(CollaborationListLoad, AReplyWithoutAListIsAnEmptyPage)
{
    FakeBackend server;
    // The reply reports success, but its data is an object and it has no total. This has to read
    // as zero records without an error text.
    server.handle("GET", FakeCollaborationBackend::acceptancePath(),
                  [](const FakeRequest &) { return FakeResponse::json(Json{{"code", 0}, {"data", Json::object()}}); });
    CollaborationListState state(listConfig(server, CollabKind::acceptance));
    waitForTask(state.refresh());
    EXPECT_TRUE(state.records().isEmpty());
    EXPECT_EQ(state.total(), 0);
    EXPECT_FALSE(state.errorText());
}
