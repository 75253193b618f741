/*
 * Checks how the business workbench gathers its data from a fake backend: paged reads, the
 * grouping of rows into reminders, and the state that joins both with two short previews. The
 * state tests set a client, run load() to its end, then look at the preview, the error text and
 * the number of requests. A wildcard handler answers the paths a test does not care about with an
 * empty page. The later tests cover what remains of a preview after a failure, a timeout or a
 * change of client.
 */
#include "app/business/workbench/business_reminders.h"
#include "app/business/workbench/business_workbench_state.h"
#include "app/ui/format/clock.h"
#include "business_test_support.h"

#include <QSignalSpy>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

// Serves a list of `total` rows in pages as the client asks for them.
FakeResponse servePages(const FakeRequest &request, int total, const Json &extra = Json::object())
{
    // Page numbers start at 0. With 250 rows and size 100, page 2 starts after row 200 and gets
    // min(100, 50) = 50 rows, ids 201 to 250. Past the end the difference is negative, and max
    // turns it into an empty page.
    const int page = request.query.queryItemValue("pageNumber").toInt();
    const int size = request.query.queryItemValue("pageSize").toInt();
    const int first = page * size;
    return FakeResponse::json(pageOf(total, first + 1, std::max(0, std::min(size, total - first)), extra));
}

}  // namespace

// At 100 rows a page, 250 rows take three requests. 2500 rows would take 25, but reading stops
// after 20, so 2000 rows come back and the remaining 500 are left out without an error.
TEST(FetchAllPages, ReadsUntilTotalAndStopsAtTwentyPages)
{
    FakeBackend server;
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    server.handle("GET", "/biz/project/page", [](const FakeRequest &r) { return servePages(r, 250); });
    server.handle("GET", "/biz/sales-order/page", [](const FakeRequest &r) { return servePages(r, 2500); });
    auto client = quickClient(server);

    const PagedRows projects = waitForTask(fetchAllPages(client, "/biz/project/page", {{"sourceType", "3"}}));
    EXPECT_EQ(projects.total, 250);
    EXPECT_EQ(projects.data.size(), 250);
    const auto requests = server.requestsTo("/biz/project/page");
    ASSERT_EQ(requests.size(), 3);
    // The third request asks for page 2, and the caller's own parameters stand before the paging
    // ones.
    EXPECT_EQ(requests[2].rawTarget, "/harbor/biz/project/page?sourceType=3&pageNumber=2&pageSize=100");

    const PagedRows orders = waitForTask(fetchAllPages(client, "/biz/sales-order/page", {}));
    EXPECT_EQ(orders.data.size(), 2000);
    EXPECT_EQ(server.requestsTo("/biz/sales-order/page").size(), 20);
}

// Without a total the reader cannot tell whether more follows, so it settles for the first page
// and its two rows.
TEST(FetchAllPages, MissingTotalReadsOnePageAndAFailingPageEmptiesTheSource)
{
    FakeBackend server;
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    server.handle("GET", "/biz/project/page", [](const FakeRequest &) {
        return FakeResponse::json(Json{{"code", 0}, {"data", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}});
    });
    server.handle("GET", "/biz/sales-order/page", [](const FakeRequest &r) {
        // Page "2" is the third read, so 200 of the 900 rows have already arrived when it fails.
        // The OrEmpty form must give those up too: a partial list would look like a complete one.
        if (r.query.queryItemValue("pageNumber") == "2")
            return FakeResponse::json(Json{{"code", 500}, {"msg", "boom"}}, 500);
        return servePages(r, 900);
    });
    auto client = quickClient(server);
    EXPECT_EQ(waitForTask(fetchAllPages(client, "/biz/project/page", {})).data.size(), 2);
    EXPECT_EQ(server.requestsTo("/biz/project/page").size(), 1);

    const PagedRows failed = waitForTask(fetchAllPagesOrEmpty(client, "/biz/sales-order/page", {}));
    EXPECT_EQ(failed.total, 0);
    EXPECT_TRUE(failed.data.isEmpty());
}

TEST(ReminderAggregation, CategoriesInOrderWithDedupe)
{
    // Fixes the present at 5 July 2026, after both plan dates below, so the overdue result does
    // not depend on the day the test runs.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 7, 5), QTime(10, 0)));
    ReminderSources sources;
    sources[0] = {json(R"({"id":1,"orderNo":"SO-1","approvalStatus":"APPROVING"})")};
    sources[1] = {json(R"({"id":2,"projectNo":"P-2","approvalStatus":"APPROVED"})")};
    sources[2] = {json(R"({"id":3,"orderNo":"SO-3","approvalStatus":"APPROVED","status":"PERFORMING"})"),
                  json(R"({"id":3,"orderNo":"SO-3","approvalStatus":"APPROVED","status":"PERFORMING"})")};
    sources[5] = {json(R"({"invoiceApplyId":"A","sourceType":2,"sourceId":3})"),
                  json(R"({"invoiceApplyId":"A","sourceType":2,"sourceId":3})")};
    // Same order, but different dates and amounts: these are two receivables and both count. The
    // identical pairs in sources 2 and 5 are true duplicates. Eight rows go in and five are
    // counted.
    sources[7] = {json(R"({"sourceType":2,"sourceId":3,"outstandingAmount":5,"planDate":"2026-01-01"})"),
                  json(R"({"sourceType":2,"sourceId":3,"outstandingAmount":6,"planDate":"2026-01-02"})")};
    const auto groups = aggregateBusinessReminders(sources);
    ASSERT_EQ(groups.size(), 1);
    const ReminderGroup &group = groups[0];
    EXPECT_EQ(group.title, "当前待办统计");
    EXPECT_EQ(group.count, 5);
    const int counts[] = {1, 1, 0, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(group.highlights[i].count, counts[i]) << i;
    EXPECT_EQ(reminderHighlightCount(&group, ReminderHighlightTag::salesReceivableOverdue), 2);
    EXPECT_EQ(singleCategoryGroup(group, group.highlights[4]).items.size(), 2);

    // With nothing to remind of there is no group, not a group with a count of 0.
    EXPECT_TRUE(aggregateBusinessReminders(ReminderSources{}).isEmpty());
}

TEST(BusinessWorkbenchLoad, PreviewsInParallelThenNineReads)
{
    FakeBackend server;
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    server.handle("GET", "/biz/sales-order/page", [](const FakeRequest &r) {
        // The page size tells the two kinds of read apart: 3 is the preview, anything else is a
        // read for the reminders. The preview's total of 42 must therefore come from the preview
        // reply, as the reminder read reports 0 orders.
        if (r.query.queryItemValue("pageSize") == "3")
            return FakeResponse::json(pageOf(42, 1, 3, Json{{"orderNo", "SO"}}));
        return servePages(r, 0);
    });
    server.handle("GET", "/biz/project/page", [](const FakeRequest &r) {
        if (r.query.queryItemValue("pageSize") == "3")
            return FakeResponse::json(pageOf(7, 10, 2));
        // The one project under approval is what makes the pendingApproval count 1 below.
        return servePages(r, 1, Json{{"approvalStatus", "APPROVING"}, {"projectNo", "P"}});
    });

    BusinessWorkbenchState state;
    state.setApiClient(quickClient(server));
    waitForTask(state.load());
    ASSERT_TRUE(state.preview().has_value());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.preview()->salesOrderTotal, 42);
    EXPECT_EQ(state.preview()->projectTotal, 7);
    EXPECT_EQ(state.preview()->salesOrders.size(), 3);
    EXPECT_EQ(state.preview()->projects.size(), 2);
    ASSERT_EQ(state.preview()->reminders.size(), 1);
    EXPECT_EQ(reminderHighlightCount(&state.preview()->reminders[0], ReminderHighlightTag::pendingApproval), 1);
    // 2 previews + 9 first pages.
    EXPECT_EQ(server.requestCount(), 11);
}

TEST(BusinessWorkbenchLoad, FailedPreviewKeepsOldPreviewAndStaleLoadIsDropped)
{
    FakeBackend server;
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    bool fail = false;
    // The flag is captured by reference, so the same handler succeeds for the first load and fails
    // for the second. The failure is carried by the code inside the reply, and its msg becomes the
    // error text.
    server.handle("GET", "/biz/sales-order/page", [&](const FakeRequest &) {
        if (fail)
            return FakeResponse::json(Json{{"code", 500}, {"msg", "订单服务异常"}});
        return FakeResponse::json(pageOf(5, 1, 1));
    });
    BusinessWorkbenchState state;
    state.setApiClient(quickClient(server));
    waitForTask(state.load());
    ASSERT_TRUE(state.preview());
    fail = true;
    waitForTask(state.load());
    EXPECT_EQ(state.errorText(), QStringLiteral("订单服务异常"));
    // A failed reload leaves the earlier preview in place beside the error, still with its total
    // of 5.
    ASSERT_TRUE(state.preview());
    EXPECT_EQ(state.preview()->salesOrderTotal, 5);

    // Having no client differs from a failed read: the preview is cleared as well, since there is
    // no longer a source it could belong to.
    state.setApiClient(nullptr);
    waitForTask(state.load());
    EXPECT_EQ(state.errorText(), QStringLiteral("当前未配置可用接口地址，业务工作台无法读取真实数据。"));
    EXPECT_FALSE(state.preview());
}

TEST(BusinessWorkbenchLoad, PreviewThatNeverAnswersEndsInTheTimeoutText)
{
    FakeBackend server;
    FakeResponse silent;
    silent.neverAnswer = true;
    // Every read of the preview goes unanswered: the short limit covers no read that would be
    // answered, so a busy machine cannot time one out.
    server.handle("GET", "/biz/*", [silent](const FakeRequest &) { return silent; });
    BusinessWorkbenchState state;
    // The waiting limit for a reply's head is cut to 1000, so the test ends soon; the loading flag
    // must fall and no preview may appear.
    state.setApiClient(quickClient(server, kestrin::testing::shortHeadTimeouts(1000)));
    waitForTask(state.load());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.errorText(), QString::fromUtf8(kestrin::backend::kHeadTimeoutText));
    EXPECT_FALSE(state.preview());
}

// Two servers stand for two spaces. The old one answers its orders 300 ms late with a total of
// 111, the new one at once with 2, so the older load finishes last and would overwrite the newer
// result if it were not dropped.
TEST(BusinessWorkbenchLoad, LoadOfThePreviousSpaceFinishingLateIsDropped)
{
    FakeBackend oldSpace;
    oldSpace.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    oldSpace.handle("GET", "/biz/sales-order/page", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::json(pageOf(111, 1, 1));
        response.delayMs = 300;
        return response;
    });
    FakeBackend newSpace;
    newSpace.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    newSpace.handle("GET", "/biz/sales-order/page", [](const FakeRequest &) { return FakeResponse::json(pageOf(2, 1, 1)); });

    BusinessWorkbenchState state;
    state.setApiClient(quickClient(oldSpace));
    // The load is started but not awaited, so it is under way with the old client when the client
    // is replaced.
    auto stale = state.load();
    state.setApiClient(quickClient(newSpace));
    waitForTask(state.load());
    // Awaiting the old load before checking matters: otherwise the test could pass simply because
    // the late reply had not arrived yet.
    waitForTask(std::move(stale));
    ASSERT_TRUE(state.preview());
    EXPECT_EQ(state.preview()->salesOrderTotal, 2);
    EXPECT_FALSE(state.loading());
}
