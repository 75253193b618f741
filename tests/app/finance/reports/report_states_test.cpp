// The four report states against the fake backend: the requests and their order, what each load
// writes, failures, screens without a backend address, overlapping loads and a space switch.
#include "app/finance/reports/budget_execution_state.h"
#include "app/finance/reports/finance_overview_state.h"
#include "app/finance/reports/financial_analysis_state.h"
#include "app/finance/reports/financial_statements_state.h"
#include "reports_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>


namespace report_states_test {

using namespace kestrin::finance::reports;
using namespace reports_testing;

using Fake = FakeFinanceReportsBackend;

// The states start their first load when constructed, so a test has to wait here before it reads
// results or counts requests. It is a template so that every state can be passed as its own type.
template <typename State>
void waitUntilIdle(State &state)
{
    EVENTUALLY_TRUE(!state.isLoading(), 5000);
}

TEST(ReportStates, WithoutBackendAddressEachShowsItsTextAndSendsNothing)
{
    // An empty address leaves the states without a repository. The error text is then set at
    // construction and no load begins.
    const auto store = reportsSession(QString());
    FinanceOverviewState overview(store, "s");
    FinancialStatementsState statements(store, "s");
    FinancialAnalysisState analysis(store, "s");
    BudgetExecutionState budget(store, "s");
    EXPECT_EQ(overview.errorText(), QStringLiteral("当前连接未开启远程接口，无法读取财务总览。"));
    EXPECT_EQ(statements.errorText(), QStringLiteral("当前连接未开启远程接口，无法读取财务报表。"));
    EXPECT_EQ(analysis.errorText(), QStringLiteral("当前连接未开启远程接口，无法读取财务分析。"));
    EXPECT_EQ(budget.errorText(), QStringLiteral("当前连接未开启远程接口，无法读取预算执行。"));
    for (const ReportStateBase *state : std::initializer_list<const ReportStateBase *>{&overview, &statements, &analysis, &budget}) {
        EXPECT_FALSE(state->isLoading());
        EXPECT_FALSE(state->hasRepository());
    }
    // These tasks must still finish, not hang, when there is nothing to ask. None may leave a mark
    // behind: the party list does not count as queried, no category stays loading, and a reload
    // keeps the text about the missing address.
    kestrin::fakes::waitForTask(statements.loadDetails("cash"));
    kestrin::fakes::waitForTask(statements.queryParties());
    kestrin::fakes::waitForTask(budget.openCategoryDetail(json(R"({"categoryId":5})")));
    kestrin::fakes::waitForTask(overview.reload());
    EXPECT_FALSE(statements.partyQueried());
    EXPECT_FALSE(budget.loadingCategoryId());
    EXPECT_EQ(overview.errorText(), QStringLiteral("当前连接未开启远程接口，无法读取财务总览。"));
}

TEST(FinanceOverviewLoad, ReadsInParallelThenTheLatestPlansBudget)
{
    ReportsFixture f;
    f.reports.data().snapshot = json(R"({"executive":{"headline":"稳"}})");
    // Two plans claim to be the latest, and the first one wins. Its flag is the string "true",
    // which has to count like the boolean, so the budget is read for plan 4 and not 5.
    f.reports.data().plans["2026"] = json(R"([{"id":3,"versionName":"V1"},{"id":4,"planName":"年度","isLatest":"true"},{"id":5,"isLatest":true}])");
    f.reports.data().summary = json(R"({"incomeRate":87.456})");
    f.reports.data().detail = json(R"([{"status":"超支"},5])");
    // The dashboard is asked for while the snapshot is still unanswered.
    f.answerLater(Fake::kSnapshot, f.reports.data().snapshot, 800);
    FinanceOverviewState state(f.store, "s");
    EXPECT_TRUE(state.isLoading());
    // The limit of 600 is shorter than the snapshot's delay of 800. If the dashboard were
    // requested only after the snapshot's answer, this wait would run out.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return f.reports.requestsTo(Fake::kDashboard).size() == 1; }, 600));
    EXPECT_TRUE(state.snapshot().empty());
    waitUntilIdle(state);
    ASSERT_FALSE(state.errorText());
    QStringList targets = f.reports.requestTargets();
    ASSERT_EQ(targets.size(), 5);
    // Requests sent in parallel may arrive in either order, so the first two and the last two are
    // sorted before comparing. The plan list stays unsorted at index 2, which proves that it
    // follows the first pair and precedes the budget reads. Year and month come from the fixture's
    // clock, March 2026.
    std::sort(targets.begin(), targets.begin() + 2);
    std::sort(targets.begin() + 3, targets.end());
    EXPECT_EQ(targets, (QStringList{"/financial/analysis/snapshot?periodType=LAST_MONTH&compareType=MOM",
                                    "/financial/statements/dashboard?periodType=LAST_MONTH&comparisonType=MOM",
                                    "/financial/budget/plan/list?year=2026",
                                    "/financial/budget/execution/detail?year=2026&month=3&planId=4",
                                    "/financial/budget/execution/summary?year=2026&month=3&planId=4"}));
    EXPECT_EQ(state.snapshot().at("executive").at("headline"), "稳");
    EXPECT_EQ(state.budgetSummary().at("incomeRate"), 87.456);
    ASSERT_EQ(state.budgetRows().size(), 2u);
    EXPECT_TRUE(state.budgetRows()[1].is_object());  // a number among the rows becomes an empty map
    // The chosen plan has no versionName, so its planName is the label.
    EXPECT_EQ(state.budgetVersionLabel(), QStringLiteral("年度"));
}

TEST(FinanceOverviewLoad, PlanIdOnlyAboveZeroAndNoBudgetWithoutPlans)
{
    ReportsFixture f;
    // A plan with id 0 still supplies the label, but its id is left out of the request.
    // BudgetExecutionState differs here and sends planId=0.
    f.reports.data().plans["2026"] = json(R"([{"id":0,"versionName":"零"}])");
    FinanceOverviewState state(f.store, "s");
    waitUntilIdle(state);
    EXPECT_EQ(f.reports.requestsTo(Fake::kSummary).value(0).rawTarget, "/harbor/financial/budget/execution/summary?year=2026&month=3");
    EXPECT_EQ(state.budgetVersionLabel(), QStringLiteral("零"));

    // With no plan in the list the two budget reads are skipped altogether, and label and summary
    // go back to their defaults.
    f.reports.data().plans.clear();
    f.server.clearRequests();
    kestrin::fakes::waitForTask(state.reload());
    EXPECT_EQ(f.reports.requestTargets().size(), 3);  // snapshot, dashboard, plans
    EXPECT_EQ(state.budgetVersionLabel(), QStringLiteral("最新版本"));
    EXPECT_TRUE(state.budgetSummary().empty());
}

TEST(FinanceOverviewLoad, BudgetFailureIsSwallowedAndAReadFailureKeepsTheFigures)
{
    ReportsFixture f;
    f.reports.data().dashboard = json(R"({"periodLabel":"2026年2月"})");
    f.reports.data().plans["2026"] = json(R"([{"id":4,"versionName":"V"}])");
    f.reports.data().summary = json(R"({"incomeRate":90})");
    FinanceOverviewState state(f.store, "s");
    waitUntilIdle(state);
    EXPECT_EQ(state.budgetVersionLabel(), QStringLiteral("V"));

    // Only the detail read fails; the summary route still answers. The summary must be empty all
    // the same, because the two budget replies are applied together or not at all. The failure
    // sets no error text, so the rest of the overview stays usable.
    f.fail(Fake::kDetail);
    kestrin::fakes::waitForTask(state.reload());
    EXPECT_FALSE(state.errorText());
    EXPECT_TRUE(state.budgetSummary().empty());  // reset before the budget is read again
    EXPECT_EQ(state.budgetVersionLabel(), QStringLiteral("最新版本"));

    // The snapshot belongs to the first pair of reads, whose failure ends the load: the error is
    // shown, the plan list is not requested, and the dashboard of the earlier load stays.
    f.fail(Fake::kSnapshot);
    f.server.clearRequests();
    kestrin::fakes::waitForTask(state.reload());
    ASSERT_TRUE(state.errorText());
    EXPECT_TRUE(state.errorText()->contains(QStringLiteral("报表服务异常")));
    EXPECT_EQ(state.dashboard().at("periodLabel"), "2026年2月");
    EXPECT_TRUE(f.reports.requestsTo(Fake::kPlans).isEmpty());
    EXPECT_FALSE(state.isLoading());
}

TEST(FinancialStatementsLoad, ChoosesTheTabAndAppliesDashboardAndRowsTogether)
{
    ReportsFixture f;
    // The first tab's key decides which rows are read, so the details request has to wait for the
    // dashboard. The key is trimmed before it is stored and sent.
    f.reports.data().dashboard = json(R"({"detailTabs":[{"key":" cash "},{"key":"profit"}]})");
    f.reports.data().detailRows["cash"] = json(R"([{"subjectName":"银行存款"}])");
    FinancialStatementsState state(f.store, "s");
    waitUntilIdle(state);
    EXPECT_EQ(state.detailType(), QStringLiteral("cash"));
    EXPECT_EQ(f.reports.requestTargets(),
              (QStringList{"/financial/statements/dashboard?periodType=LAST_MONTH&comparisonType=MOM",
                           "/financial/statements/details/page?periodType=LAST_MONTH&comparisonType=MOM&current=1&size=20&detailType=cash"}));
    EXPECT_EQ(state.detailRows().size(), 1u);

    // A detail failure applies neither reply.
    f.reports.data().dashboard = json(R"({"periodLabel":"新","detailTabs":[{"key":"cash"}]})");
    f.fail(Fake::kDetails);
    // Changing the period starts the reload by itself; no call to reload is needed.
    state.setPeriodType("YEAR");
    waitUntilIdle(state);
    ASSERT_TRUE(state.errorText());
    // The new dashboard did arrive, with a periodLabel. That it is missing here shows the reply
    // was held until the rows were read, so the screen cannot pair a new dashboard with old rows.
    EXPECT_FALSE(state.dashboard().contains("periodLabel"));
    EXPECT_EQ(state.detailRows().size(), 1u);
    EXPECT_EQ(f.reports.requestsTo(Fake::kDashboard).last().query.queryItemValue("periodType"), "YEAR");

    // A tab tap reads only that tab's rows.
    f.server.clearRequests();
    f.reports.data().detailRows["profit"] = json(R"([{},{}])");
    // fail() replaced this route's handler, so it has to be registered again. The handler looks up
    // the rows by the requested detailType at the time of the request, which also checks that the
    // right tab was asked for.
    f.server.handle("GET", Fake::kDetails, [&f](const FakeRequest &request) {
        return FakeResponse::envelope(f.reports.data().detailRows.value(request.query.queryItemValue("detailType")));
    });
    kestrin::fakes::waitForTask(state.loadDetails("profit"));
    EXPECT_FALSE(state.errorText());
    EXPECT_EQ(state.detailType(), QStringLiteral("profit"));
    EXPECT_EQ(state.detailRows().size(), 2u);
    EXPECT_EQ(f.reports.requestTargets().size(), 1);
}

TEST(FinancialStatementsLoad, PartyQueryKeywordResetsAndFailure)
{
    ReportsFixture f;
    Json parties = Json::array();
    for (int i = 0; i < 15; ++i)
        parties.push_back(Json{{"name", "单位" + std::to_string(i)}});
    f.reports.data().parties = parties;
    FinancialStatementsState state(f.store, "s");
    waitUntilIdle(state);

    // Neither setter sends anything; a party query goes out only through queryParties. They do
    // drop earlier results, as the steps below show.
    state.setPartyType("receivable");
    state.setKeyword("  华东 ");
    kestrin::fakes::waitForTask(state.queryParties());
    EXPECT_TRUE(state.partyQueried());
    EXPECT_EQ(state.parties().size(), 15u);
    const FakeRequest sent = f.reports.requestsTo(Fake::kParties).last();
    EXPECT_EQ(sent.query.queryItemValue("keyword"), QStringLiteral("华东"));
    EXPECT_EQ(sent.query.queryItemValue("partyType"), QStringLiteral("receivable"));
    // Cuts the raw target down to its first three parameters, which checks their order without
    // depending on how the keyword is encoded.
    EXPECT_EQ(QString::fromUtf8(sent.rawTarget).section('?', 1).section('&', 0, 2),
              QStringLiteral("periodType=LAST_MONTH&comparisonType=MOM&partyType=receivable"));

    state.setKeyword("  华东 x");  // typing after a query resets, nothing is sent again
    EXPECT_FALSE(state.partyQueried());
    EXPECT_TRUE(state.parties().empty());
    EXPECT_EQ(f.reports.requestsTo(Fake::kParties).size(), 1);

    // A keyword of spaces is empty after trimming, and the parameter is then left out instead of
    // being sent empty.
    state.setKeyword("   ");
    kestrin::fakes::waitForTask(state.queryParties());
    EXPECT_FALSE(f.reports.requestsTo(Fake::kParties).last().query.hasQueryItem("keyword"));
    state.setPartyType("payable");
    EXPECT_FALSE(state.partyQueried());
    EXPECT_TRUE(state.parties().empty());

    // A reply that arrives after the keyword changed is dropped.
    f.answerLater(Fake::kParties, parties, 400);
    // Not awaited on purpose: the keyword has to change while the reply is still 400 away. The
    // wait of 700 then outlasts the reply, so an empty list means that it was dropped and not
    // merely late.
    state.queryParties();
    state.setKeyword("新");
    kestrin::testing::waitToRuleOut(700);
    EXPECT_TRUE(state.parties().empty());
    EXPECT_FALSE(state.partyQueried());

    f.fail(Fake::kParties);
    // The spy must exist before the query runs, or the signal would be missed.
    QSignalSpy failures(&state, &FinancialStatementsState::partyQueryFailed);
    kestrin::fakes::waitForTask(state.queryParties());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0][0].toString().startsWith(QStringLiteral("往来查询失败：")));
    EXPECT_TRUE(failures[0][0].toString().contains(QStringLiteral("报表服务异常")));
    // A failed query still counts as done, with an empty list and the loading mark cleared. The
    // error goes out through the signal.
    EXPECT_TRUE(state.partyQueried());
    EXPECT_FALSE(state.partiesLoading());
    EXPECT_TRUE(state.parties().empty());
}

TEST(FinancialAnalysisLoad, TwoLoadsAnsweredInReverseAndASpaceSwitch)
{
    ReportsFixture f;
    // Each reply names the period it was asked for, so the snapshot shows which request wrote it.
    // LAST_MONTH, the period of the first load, is delayed by 600 and YEAR is not, which makes the
    // newest request the first to be answered.
    f.server.handle("GET", Fake::kSnapshot, [](const FakeRequest &request) {
        const QString period = request.query.queryItemValue("periodType");
        FakeResponse response = FakeResponse::envelope(Json{{"periodLabel", period.toStdString()}});
        response.delayMs = period == "LAST_MONTH" ? 600 : 0;
        return response;
    });
    FinancialAnalysisState state(f.store, "s");
    state.setCompareType("BUDGET");
    state.setPeriodType("YEAR");
    EVENTUALLY_EQ(state.snapshot().value("periodLabel", ""), "YEAR", 3000);
    waitUntilIdle(state);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (state.snapshot().value("periodLabel", "")) == ("YEAR"); }));
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(state.snapshot().value("periodLabel", ""), "YEAR");  // the older reply came last and was dropped
    EXPECT_EQ(f.reports.requestsTo(Fake::kSnapshot).last().query.queryItemValue("compareType"), "BUDGET");

    // A space switch reloads with a new client; the former space's late reply writes nothing.
    int served = 0;
    // Replaces the handler above. The first request from here on gets the slow reply of the old
    // space, later ones the new space's at once.
    f.server.handle("GET", Fake::kSnapshot, [&served](const FakeRequest &) {
        ++served;
        FakeResponse response = FakeResponse::envelope(Json{{"orgName", served == 1 ? "旧空间" : "新空间"}});
        response.delayMs = served == 1 ? 600 : 0;
        return response;
    });
    state.reload();
    // The switch must wait until the old space's request has reached the server. Otherwise the new
    // space's request could be the first served and receive the reply meant for the old one.
    EVENTUALLY_EQ(served, 1, 2000);
    state.setScopeKey("other");
    EVENTUALLY_EQ(state.snapshot().value("orgName", ""), "新空间", 3000);
    waitUntilIdle(state);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (state.snapshot().value("orgName", "")) == ("新空间"); }));
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(state.snapshot().value("orgName", ""), "新空间");
    EXPECT_EQ(state.scopeKey(), QStringLiteral("other"));
    state.setScopeKey("other");  // the same key changes nothing
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (served) == (2); }));
    kestrin::testing::waitToRuleOut(100);
    // One request for the reload and one for the switch; setting the same key again must not add a
    // third.
    EXPECT_EQ(served, 2);
}

TEST(BudgetExecutionLoad, FiveReadsInOrderAndPlanChoice)
{
    ReportsFixture f;
    // None of 2026's plans is marked as latest, so the first one is chosen. Its id is 0, which is
    // a real id here: it must be sent as planId=0 and not be taken for a missing plan.
    f.reports.data().plans["2026"] = json(R"([{"id":0,"planName":"零号"},{"id":9}])");
    f.reports.data().plans["2025"] = json(R"([{"id":7},{"id":8,"isLatest":"true"}])");
    f.reports.data().detail = json(R"([{"status":"超支"}])");
    BudgetExecutionState state(f.store, "s");
    waitUntilIdle(state);
    // Compared without sorting, because these reads run one after another. The adjustments are
    // asked for by plan alone, without year or month.
    EXPECT_EQ(f.reports.requestTargets(), (QStringList{"/financial/budget/plan/list?year=2026",
                                                       "/financial/budget/execution/summary?year=2026&month=3&planId=0",
                                                       "/financial/budget/execution/trend?year=2026&month=3&planId=0",
                                                       "/financial/budget/execution/detail?year=2026&month=3&planId=0",
                                                       "/financial/budget/adjustment/list?planId=0"}));
    EXPECT_EQ(state.planId(), 0);
    EXPECT_EQ(state.detailRows().size(), 1u);

    f.server.clearRequests();
    // A plan id is kept only if the new year's list contains it. Otherwise the plan marked as
    // latest is taken, here 8 with its flag as a string, and failing that the first.
    state.setYear("2025");  // plan 0 is not among 2025's: the latest of that year
    waitUntilIdle(state);
    EXPECT_EQ(state.planId(), 8);
    EXPECT_EQ(f.reports.requestTargets().last(), "/financial/budget/adjustment/list?planId=8");

    f.server.clearRequests();
    // The current year is the clock's 2026. The month is set while the load for the year may still
    // be running, so what is checked is the state after both changes.
    state.setYear("x");  // unreadable: the current year, whose plans lack 8: the first plan
    state.setMonth("12");
    waitUntilIdle(state);
    EXPECT_EQ(state.year(), 2026);
    EXPECT_EQ(state.month(), 12);
    EXPECT_EQ(state.planId(), 0);

    f.reports.data().plans.clear();
    f.server.clearRequests();
    kestrin::fakes::waitForTask(state.reload());
    // Without a plan the id becomes empty, the remaining requests carry no planId, and the
    // adjustments are not requested at all.
    EXPECT_EQ(state.planId(), std::nullopt);
    EXPECT_EQ(f.reports.requestTargets(), (QStringList{"/financial/budget/plan/list?year=2026",
                                                       "/financial/budget/execution/summary?year=2026&month=12",
                                                       "/financial/budget/execution/trend?year=2026&month=12",
                                                       "/financial/budget/execution/detail?year=2026&month=12"}));

    // A failure stores nothing of the load.
    f.reports.data().plans["2026"] = json(R"([{"id":1}])");
    // The trend is read after the plan list, so plan 1 has already arrived when the load fails. It
    // must not show up in the state: results are stored only once the whole load has succeeded.
    f.fail(Fake::kTrend);
    kestrin::fakes::waitForTask(state.reload());
    ASSERT_TRUE(state.errorText());
    EXPECT_EQ(state.planId(), std::nullopt);
    EXPECT_TRUE(state.plans().empty());
}

TEST(BudgetExecutionDrillDown, MarksTheCategoryWhileReadAndShown)
{
    ReportsFixture f;
    f.reports.data().plans["2026"] = json(R"([{"id":4}])");
    // Category 10 is named as parent by 11, and 12 has itemType 3. Of the three only 11 can be
    // opened.
    f.reports.data().detail = json(R"([{"categoryId":10},{"categoryId":11,"parentId":10},{"categoryId":12,"itemType":3}])");
    f.reports.data().categoryDetail = json(R"({"categoryName":"差旅"})");
    BudgetExecutionState state(f.store, "s");
    waitUntilIdle(state);

    QSignalSpy notices(&state, &BudgetExecutionState::notice);
    // Both refused rows must answer with a notice and send no request.
    for (int parentOrNote : {0, 2})
        kestrin::fakes::waitForTask(state.openCategoryDetail(state.detailRows()[size_t(parentOrNote)]));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1][0].toString(), QStringLiteral("请在末级预算科目上查看科目明细账。"));
    EXPECT_TRUE(f.reports.requestsTo(Fake::kCategoryDetail).isEmpty());

    // The outer optional tells whether the presenter ran at all, the inner one which category was
    // marked at that moment. A single optional could not tell a presenter that was not called from
    // one called after the mark was cleared.
    std::optional<std::optional<qint64>> markedWhileShown;
    Json shown;
    // The presenter is a coroutine which the state awaits. The category therefore stays marked
    // while the detail is on show and is cleared after the presenter returns.
    state.setCategoryDetailPresenter([&](Json detail) -> QCoro::Task<> {
        shown = detail;
        markedWhileShown = state.loadingCategoryId();
        co_return;
    });
    f.answerLater(Fake::kCategoryDetail, f.reports.data().categoryDetail, 300);
    // The task is kept instead of awaited, and the reply is delayed by 300, so that the state can
    // be examined during the read. The mark has to be there as soon as the call returns; the
    // second press is refused because of it.
    auto drillDown = state.openCategoryDetail(state.detailRows()[1]);
    EXPECT_EQ(state.loadingCategoryId(), 11);
    state.openCategoryDetail(state.detailRows()[1]);  // a second press sends nothing
    // A QCoro task can be moved but not copied.
    kestrin::fakes::waitForTask(std::move(drillDown));
    EXPECT_EQ(markedWhileShown, std::optional<std::optional<qint64>>(11));
    EXPECT_EQ(shown["categoryName"], "差旅");
    EXPECT_FALSE(state.loadingCategoryId());
    ASSERT_EQ(f.reports.requestsTo(Fake::kCategoryDetail).size(), 1);
    EXPECT_EQ(f.reports.requestsTo(Fake::kCategoryDetail)[0].rawTarget,
              "/harbor/financial/budget/execution/category-detail?categoryId=11&year=2026&month=3&planId=4");

    // After a failure the mark must be cleared as well, or the row could not be opened again.
    f.fail(Fake::kCategoryDetail);
    kestrin::fakes::waitForTask(state.openCategoryDetail(state.detailRows()[1]));
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[2][0].toString().startsWith(QStringLiteral("加载科目明细失败：")));
    EXPECT_FALSE(state.loadingCategoryId());
}

}  // namespace report_states_test
