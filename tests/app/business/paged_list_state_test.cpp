/*
 * Runs the paged list state against a fake ledger endpoint whose reply depends on the requested
 * page and on a flag the test flips between loads. It covers page arithmetic, a newer load
 * overtaking a slower one, rows surviving a failed reload, and a state that was never given a
 * client.
 */
#include "app/business/shared/paged_list_state.h"
#include "business_test_support.h"

#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

// The state counts pages from 1 and the endpoint from 0: page 3 is asked for as pageNumber=2, the
// short page of 3 rows.
PagedListState::PageRequest ledgerRequest()
{
    return [](kestrin::backend::ApiClient &client, int page, int size) {
        return kestrin::backend::getJson(client, "/biz/project/page",
                                         {{"pageNumber", QString::number(page - 1)}, {"pageSize", QString::number(size)}});
    };
}

}  // namespace

TEST(PagedListState, PagesKeepRowsOnFailureAndOnlyTheLatestLoadWrites)
{
    FakeBackend server;
    bool fail = false;
    server.handle("GET", "/biz/project/page", [&](const FakeRequest &r) {
        if (fail)
            return FakeResponse::json(Json{{"code", 500}, {"msg", "台账服务异常"}});
        const int page = r.query.queryItemValue("pageNumber").toInt();
        FakeResponse response = FakeResponse::json(pageOf(23, page * 10 + 1, page == 2 ? 3 : 10));
        response.delayMs = page == 0 ? 200 : 0;  // the first page answers last
        return response;
    });
    PagedListState state(ledgerRequest());
    state.setApiClient(quickClient(server));
    waitForTask(state.loadPage(3));
    EXPECT_EQ(state.page(), 3);
    EXPECT_EQ(state.total(), 23);
    EXPECT_EQ(state.pageCount(), 3);
    EXPECT_EQ(state.rows().size(), 3);

    // A slow first page started before page 2: page 2 wins.
    auto slow = state.loadPage(1);
    waitForTask(state.loadPage(2));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (state.page()) == (2); }));
    // Page 1 answers after 200 ms, so 300 ms gives its late reply time to arrive and be ignored.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(state.page(), 2);
    EXPECT_EQ(state.rows().size(), 10);

    fail = true;
    waitForTask(state.reload());
    EXPECT_EQ(state.errorText(), QStringLiteral("台账服务异常"));
    EXPECT_EQ(state.rows().size(), 10);
    EXPECT_FALSE(state.loading());

    PagedListState offline(ledgerRequest());
    // Without a client the load ends with a message, and the page count is still 1.
    waitForTask(offline.reloadFirstPage());
    EXPECT_EQ(offline.errorText(), QStringLiteral("当前未配置可用接口地址，无法读取列表。"));
    EXPECT_EQ(offline.pageCount(), 1);
}
