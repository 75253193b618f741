// The approval lists, counts and actions against the workflow endpoints of a loopback backend.
#include "support/loopback_timeouts.h"
#include "app/approval/live_approval_repository.h"

#include "app/backend/backend_test_support.h"
#include "approval_test_support.h"
#include "fakes/fake_workflow_backend.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

namespace {

class LiveApprovalRepositoryTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    LiveApprovalRepository repository{kestrin::testing::loopbackClient(backend.baseUrl())};

    static Json rowsOf(int count)
    {
        Json rows = Json::array();
        for (int i = 1; i <= count; ++i)
            rows.push_back(FakeWorkflowBackend::todoRow(i, 9000 + i, QStringLiteral("请假 %1").arg(i), QStringLiteral("请假审批")));
        return rows;
    }
    // To-do rows of contracts (rows that look their business title up), instance ids from 501.
    static Json contractRowsOf(int count)
    {
        Json rows = Json::array();
        for (int id = 1; id <= count; ++id)
            rows.push_back(FakeWorkflowBackend::todoRow(id, 500 + id, QStringLiteral("合同审批-%1").arg(id), QStringLiteral("合同审批")));
        return rows;
    }
};

QString queryText(const kestrin::fakes::FakeRequest &request)
{
    return request.query.toString(QUrl::FullyDecoded);
}

}  // namespace

TEST_F(LiveApprovalRepositoryTest, ListQueryKeepsOrderAndSendsTheKeywordUntrimmedOnlyWhenNotBlank)
{
    kestrin::fakes::finishTask(repository.fetchApprovalPage(ApprovalBucket::initiated, QStringLiteral("  差旅 "), 2));
    kestrin::fakes::finishTask(repository.fetchApprovalPage(ApprovalBucket::cc, QStringLiteral("   "), 0));
    const auto initiated = workflow.requestsTo(QStringLiteral("/workflow/instance/my-initiated"));
    ASSERT_EQ(initiated.size(), 1);
    EXPECT_EQ(queryText(initiated[0]), QStringLiteral("pageNumber=2&pageSize=20&keyword=  差旅 "));
    const auto cc = workflow.requestsTo(QStringLiteral("/workflow/cc"));
    ASSERT_EQ(cc.size(), 1);
    EXPECT_EQ(queryText(cc[0]), QStringLiteral("pageNumber=0&pageSize=20"));
}

TEST_F(LiveApprovalRepositoryTest, HasMoreFollowsTheAnsweredPageNumberAndTotal)
{
    workflow.data().lists[QStringLiteral("/workflow/task/todo")] = rowsOf(41);
    for (const auto &[page, more] : {std::pair{0, true}, {1, true}, {2, false}}) {
        const ApprovalPage result = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QString(), page));
        EXPECT_EQ(result.pageNumber, page);
        EXPECT_EQ(result.hasMore, more) << "page " << page;
        EXPECT_EQ(result.total, 41);
    }
    backend.handle("GET", QStringLiteral("/workflow/task/done"), [](const auto &) {
        return FakeResponse::json(json(R"({"code":0,"data":"[{\"id\":7}]","total":41,"pageNumber":"2"})"));
    });
    const ApprovalPage answered = waitForTask(repository.fetchApprovalPage(ApprovalBucket::done, QString(), 0));
    EXPECT_EQ(answered.pageNumber, 2);
    EXPECT_FALSE(answered.hasMore);
    ASSERT_EQ(answered.tasks.size(), 1);  // data as the JSON text of a list
    EXPECT_EQ(answered.tasks[0].id, 7);
}

// Server counts beyond the int range read as absent, never wrapped.
TEST_F(LiveApprovalRepositoryTest, CountsBeyondTheIntRangeReadAsAbsent)
{
    backend.handle("GET", QStringLiteral("/workflow/task/done"), [](const auto &) {
        return FakeResponse::json(json(R"({"code":0,"data":[{"id":7}],"total":4294967297,"pageNumber":2147483647})"));
    });
    const ApprovalPage answered = waitForTask(repository.fetchApprovalPage(ApprovalBucket::done, QString(), 3));
    EXPECT_EQ(answered.total, 0);
    EXPECT_EQ(answered.pageNumber, 2147483647);
    EXPECT_FALSE(answered.hasMore);
}

TEST_F(LiveApprovalRepositoryTest, FirstPagesCarryCountsAndLaterPagesZeros)
{
    workflow.data().lists[QStringLiteral("/workflow/task/todo")] = rowsOf(3);
    workflow.data().totals[QStringLiteral("/workflow/task/todo")] = 57;
    workflow.data().todoCount = 12;

    const ApprovalPage todo = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QString(), 0));
    EXPECT_EQ(todo.counts.total, 57);  // the server's total replaces the row count
    EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/task/todo/count")).isEmpty());

    const ApprovalPage cc = waitForTask(repository.fetchApprovalPage(ApprovalBucket::cc, QString(), 0));
    EXPECT_EQ(cc.counts, (ApprovalCounts{12, 0, 0, 0}));
    const ApprovalPage later = waitForTask(repository.fetchApprovalPage(ApprovalBucket::cc, QString(), 1));
    EXPECT_EQ(later.counts, ApprovalCounts{});
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/todo/count")).size(), 1);
}

TEST_F(LiveApprovalRepositoryTest, BusinessTitlesResolveInParallelAndAFailureStaysWithItsRow)
{
    workflow.data().lists[QStringLiteral("/workflow/task/todo")] = contractRowsOf(3);
    for (int id = 1; id <= 3; ++id) {
        workflow.data().instanceDetails[500 + id] =
            Json{{"formData", {{"bizSourceType", "CONTRACT"}, {"bizSourceId", id}}}};
    }
    workflow.data().instanceDetails.remove(502);  // its detail request fails
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    backend.handle("GET", QStringLiteral("/biz/contract/*"), [&](const kestrin::fakes::FakeRequest &request) {
        arrivals.append(clock.elapsed());
        const QString id = request.path.section(QLatin1Char('/'), -1);
        FakeResponse response = FakeResponse::envelope({{"contractName", ("合同" + id).toStdString()}});
        response.delayMs = 400;
        return response;
    });

    const ApprovalPage page = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QString(), 0));
    ASSERT_EQ(page.tasks.size(), 3);
    EXPECT_EQ(page.tasks[0].displayTitle, QStringLiteral("合同1"));
    EXPECT_EQ(page.tasks[1].id, 2);
    EXPECT_NE(page.tasks[1].displayTitle, QStringLiteral("合同2"));
    EXPECT_EQ(page.tasks[2].displayTitle, QStringLiteral("合同3"));
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/501/detail")).size(), 1);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/biz/contract/1")).size(), 1);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/biz/contract/2")).size(), 0);
    ASSERT_EQ(arrivals.size(), 2);
    EXPECT_EQ(backend.mostUnansweredAtOnce(QStringLiteral("/harbor/biz/contract/")), 2)
        << "the document requests ran one after the other";
}

TEST_F(LiveApprovalRepositoryTest, DoneRowsTakeTheLiveStatusOfTheirInstanceReadOnce)
{
    Json done = Json::array();
    done.push_back(json(R"({"id":1,"flowInstId":71,"flowTitle":"请假","flowDefName":"请假审批","status":"COMPLETED","action":"COMMENT","nodeName":"人事"})"));
    done.push_back(json(R"({"id":2,"flowInstId":72,"flowTitle":"请假","flowDefName":"请假审批","status":"COMPLETED","action":"approve"})"));
    done.push_back(json(R"({"id":3,"flowInstId":73,"flowTitle":"请假","flowDefName":"请假审批","status":"COMPLETED"})"));
    done.push_back(json(R"({"id":4,"flowInstId":74,"flowTitle":"合同审批","flowDefName":"合同审批","status":"COMPLETED"})"));
    workflow.data().lists[QStringLiteral("/workflow/task/done")] = done;
    workflow.data().instanceDetails[71] = json(R"({"statusName":"已拒绝","status":"RUNNING","currentNodeName":"流程终止"})");
    workflow.data().instanceDetails[72] = json(R"({"status":"RUNNING","currentNodeName":" "})");
    workflow.data().instanceDetails[74] = json(R"({"status":"REVOKED","formData":{"contractName":"华东供货合同"}})");

    const ApprovalPage page = waitForTask(repository.fetchApprovalPage(ApprovalBucket::done, QString(), 0));
    ASSERT_EQ(page.tasks.size(), 4);
    EXPECT_EQ(page.tasks[0].handlingResult, QStringLiteral("已处理"));
    EXPECT_EQ(page.tasks[0].status, QStringLiteral("已拒绝"));
    EXPECT_EQ(page.tasks[0].nodeName, QStringLiteral("流程终止"));
    EXPECT_EQ(page.tasks[1].handlingResult, QStringLiteral("已通过"));
    EXPECT_EQ(page.tasks[1].status, QStringLiteral("审批中"));
    EXPECT_EQ(page.tasks[1].nodeName, QStringLiteral("-"));  // a blank live node keeps the old one
    EXPECT_EQ(page.tasks[2].status, QStringLiteral("已通过"));  // its detail failed: the row as read
    // One instance read gives a business row both its title and its live status.
    EXPECT_EQ(page.tasks[3].displayTitle, QStringLiteral("华东供货合同"));
    EXPECT_EQ(page.tasks[3].status, QStringLiteral("已撤回"));
    for (const char *path : {"/workflow/instance/71/detail", "/workflow/instance/74/detail"})
        EXPECT_EQ(workflow.requestsTo(QString::fromLatin1(path)).size(), 1) << path;
}

TEST_F(LiveApprovalRepositoryTest, TodoCountsStartAfterTheLoadedPageAndCountCollectedRows)
{
    workflow.data().lists[QStringLiteral("/workflow/task/todo")] = rowsOf(45);
    workflow.data().totals[QStringLiteral("/workflow/task/todo")] = 99;
    const ApprovalPage first = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QStringLiteral("请假"), 0));
    backend.clearRequests();

    const ApprovalCounts counts = waitForTask(repository.fetchTodoCounts(QStringLiteral("请假"), first.tasks));
    EXPECT_EQ(counts.total, 45);  // the rows collected, not the server's total
    EXPECT_EQ(counts.urgent, 45);  // created long ago and not completed
    QStringList pages;
    for (const auto &request : workflow.requestsTo(QStringLiteral("/workflow/task/todo")))
        pages << request.query.queryItemValue(QStringLiteral("pageNumber"));
    // Page 3 of 99 announced rows comes back empty and ends the walk.
    EXPECT_EQ(pages, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    backend.clearRequests();
    workflow.data().lists[QStringLiteral("/workflow/task/todo")] = rowsOf(2);
    workflow.data().totals.clear();
    EXPECT_EQ(waitForTask(repository.fetchTodoCounts(QString(), {})).total, 2);
    ASSERT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/todo")).size(), 1);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/todo"))[0].query.queryItemValue(QStringLiteral("pageNumber")),
              QStringLiteral("0"));
}

TEST_F(LiveApprovalRepositoryTest, InitiatedRowsReadTheInstanceStatusAsTheDetailDoes)
{
    workflow.data().lists[QStringLiteral("/workflow/instance/my-initiated")] = json(R"([
        {"id":81,"title":"报销","status":"REVOKED"},
        {"id":82,"title":"报销","status":"RUNNING"},
        {"id":83,"title":"报销","status":"COMPLETED","statusName":"已拒绝"},
        {"id":84,"title":"报销","status":{"value":"CANCELLED"}}])");
    for (qint64 id : {81, 82, 83, 84})
        workflow.data().instanceDetails[id] = workflow.data().lists[QStringLiteral("/workflow/instance/my-initiated")][size_t(id - 81)];
    const ApprovalPage page = waitForTask(repository.fetchApprovalPage(ApprovalBucket::initiated, QString(), 0));
    ASSERT_EQ(page.tasks.size(), 4);
    const QStringList expected{QStringLiteral("已撤回"), QStringLiteral("审批中"), QStringLiteral("已拒绝"), QStringLiteral("已取消")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page.tasks[i].status, expected[i]) << "row " << i;
        EXPECT_EQ(page.tasks[i].status, waitForTask(repository.fetchApprovalDetail(81 + i)).statusLabel) << "row " << i;
    }
}

TEST_F(LiveApprovalRepositoryTest, TheCountWalkReadsOnlyListPagesAndStopsWhenSuperseded)
{
    workflow.data().lists[QStringLiteral("/workflow/task/todo")] = contractRowsOf(45);
    const ApprovalPage first = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QString(), 0));
    backend.clearRequests();

    EXPECT_EQ(waitForTask(repository.fetchTodoCounts(QString(), first.tasks)).total, 45);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/todo")).size(), 2);  // pages 1 and 2
    EXPECT_EQ(backend.requestCount(), 2) << "no title or status lookups for the counts";

    backend.clearRequests();
    int asked = 0;
    const auto supersededAfterOnePage = [&asked] { return ++asked > 1; };
    EXPECT_EQ(waitForTask(repository.fetchTodoCounts(QString(), first.tasks, supersededAfterOnePage)), ApprovalCounts{});
    EXPECT_EQ(backend.requestCount(), 1);
}

TEST_F(LiveApprovalRepositoryTest, TheCountWalkStopsAtTheTotalAndCountsEachTaskOnce)
{
    const Json rows = rowsOf(45);
    struct Case {
        const char *name;
        // The rows of a page and the total it announces.
        std::function<std::pair<Json, int>(int pageNumber)> page;
        int requests;
    };
    const Case cases[] = {
        // A new to-do arrives at the top before each read: every page starts one row earlier.
        {"pages shifting between reads",
         [&rows](int pageNumber) {
             Json page = Json::array();
             for (int i = pageNumber * 20 - pageNumber; i < 45 && int(page.size()) < 20; ++i)
                 page.push_back(rows[size_t(i)]);
             return std::pair{page, 45 + pageNumber};
         },
         2},
        // A server that ignores the page size answers every page with all rows.
        {"every page holding every row", [&rows](int) { return std::pair{rows, 45}; }, 1},
    };
    for (const Case &c : cases) {
        backend.handle("GET", QStringLiteral("/workflow/task/todo"), [&c](const kestrin::fakes::FakeRequest &request) {
            const auto [page, total] = c.page(request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
            return FakeResponse::json({{"code", 0}, {"data", page}, {"total", total},
                                       {"pageNumber", request.query.queryItemValue(QStringLiteral("pageNumber")).toInt()}});
        });
        const ApprovalPage first = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QString(), 0));
        backend.clearRequests();
        EXPECT_EQ(waitForTask(repository.fetchTodoCounts(QString(), first.tasks)).total, 45) << c.name;
        EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/todo")).size(), c.requests) << c.name;
    }
}

TEST_F(LiveApprovalRepositoryTest, ActionsPostTheirExactBodiesAndQueries)
{
    using T = ApprovalActionType;
    const struct
    {
        ApprovalActionRequest request;
        const char *path;
        const char *body;
        const char *query;
    } cases[] = {
        {{101, T::approve, std::nullopt, std::nullopt}, "/workflow/task/approve", R"({"taskId":101,"comment":null})", ""},
        {{101, T::reject, QStringLiteral("不符合"), std::nullopt}, "/workflow/task/reject", R"({"taskId":101,"comment":"不符合"})", ""},
        {{101, T::returnTo, std::nullopt, QStringLiteral("dept-manager")}, "/workflow/task/return",
         R"({"taskId":101,"targetNodeId":"dept-manager","comment":null})", ""},
        {{101, T::returnTo, QStringLiteral("补票"), std::nullopt}, "/workflow/task/return",
         R"({"taskId":101,"targetNodeId":null,"comment":"补票"})", ""},
        {{12, T::claim, QStringLiteral("x"), std::nullopt}, "/workflow/task/12/claim", "", ""},
        {{5001, T::urge, QStringLiteral("请尽快处理"), std::nullopt}, "/workflow/instance/5001/urge", "", "comment=请尽快处理"},
        {{5001, T::urge, QString(), std::nullopt}, "/workflow/instance/5001/urge", "", ""},
        {{5001, T::revoke, std::nullopt, std::nullopt}, "/workflow/instance/5001/revoke", "", ""},
        {{401, T::markRead, std::nullopt, std::nullopt}, "/workflow/cc/401/read", "", ""},
    };
    for (const auto &entry : cases) {
        backend.clearRequests();
        waitForTask(repository.performApprovalAction(entry.request, {}));
        ASSERT_EQ(backend.requestCount(), 1);
        const auto request = backend.requests().first();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.path, QStringLiteral("/harbor") + QString::fromUtf8(entry.path));
        EXPECT_EQ(request.body, QByteArray(entry.body)) << entry.path;
        EXPECT_EQ(queryText(request), QString::fromUtf8(entry.query)) << entry.path;
    }
}

TEST_F(LiveApprovalRepositoryTest, AFailedActionFailsWithTheServersMessage)
{
    backend.respond("POST", QStringLiteral("/workflow/task/approve"), FakeResponse::json({{"code", 500}, {"msg", "任务已被处理"}}));
    const auto failure = kestrin::backend::testing::failureOf(
        repository.performApprovalAction({101, ApprovalActionType::approve, std::nullopt, std::nullopt}, {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("任务已被处理"));
}
