// The requests of the project and sales-order forms against the fake backend: the load queries,
// the contract check, and the saves with their plan writes.
#include "app/backend/api_exception.h"
#include "app/business/sales/forms/sales_form_requests.h"
#include "fakes/fake_sales_forms_backend.h"
#include "fakes/wait_for_task.h"
#include "parties_test_support.h"


using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeSalesFormsBackend;

namespace {

QString salesFormQueryOf(const kestrin::fakes::FakeRequest &request)
{
    // Decoding keeps the expected strings readable. They are compared whole, so the order of the
    // parameters counts too.
    return request.query.toString(QUrl::FullyDecoded);
}

}  // namespace

TEST(SalesFormRequests, ProjectLoadAsksEverythingTogether)
{
    FakeSalesFormsBackend server;
    // The second party has id 0 and must not become a choice, which leaves one customer.
    server.parties = {json(R"({"id":2,"partyName":"甲方","children":null})"), json(R"({"id":0,"partyName":"无号"})")};
    server.employees = {json(R"({"employeeId":7,"displayName":"A","deptName":"B","positionName":"C"})")};
    server.projects = {json(R"({"id":5,"projectName":"P","projectStatus":3})")};
    // The manager source fails for the whole test: the load must still finish, with an empty
    // manager list.
    server.failingPaths.insert("/userOrg");
    for (const char *path : {"/biz/party/page", "/personnel/address-book/page", "/biz/project"})
        server.delays[path] = 400;
    PartiesHost host(server);

    const ProjectFormLoad load = waitForTask(fetchProjectFormLoad(host.session->newClient(), 5));
    // The three delayed requests were out together, not one after another's answer.
    EXPECT_GE(server.mostUnansweredAtOnce(), 3);
    ASSERT_EQ(load.customers.size(), 1);
    EXPECT_EQ(load.customers[0].label, "甲方");
    EXPECT_TRUE(load.managers.isEmpty());
    // Name, department and position are joined into one label.
    EXPECT_EQ(load.employees[0].label, "A · B / C");
    EXPECT_EQ(trimmedText(load.record["projectName"]), "P");

    ASSERT_EQ(server.requestsTo("/biz/party/page").size(), 1);
    EXPECT_EQ(salesFormQueryOf(server.requestsTo("/biz/party/page")[0]), "current=1&size=100");
    EXPECT_EQ(salesFormQueryOf(server.requestsTo("/personnel/address-book/page")[0]), "current=1&size=50&onlyActive=true");
    EXPECT_EQ(salesFormQueryOf(server.requestsTo("/userOrg")[0]), "");
    // Party, address book, user tree and project: one request each, with no retry of the failed
    // one.
    EXPECT_EQ(server.requests().size(), 4);

    server.failingPaths.insert("/biz/project");
    // The project record itself is required, so its failure ends the load with an exception,
    // unlike the failed manager list above.
    EXPECT_THROW(kestrin::fakes::finishTask(fetchProjectFormLoad(host.session->newClient(), 5)), kestrin::backend::ApiException);
}

TEST(SalesFormRequests, OrderLoadContractsAndCheck)
{
    FakeSalesFormsBackend server;
    server.parties = {json(R"({"id":3,"partyName":"乙方"})")};
    server.salesOrders = {json(R"({"id":8,"orderNo":"SO-8","partyId":3,"contractId":12})")};
    // Contract 13 belongs to party 4, so party 3 is offered one contract. Contract 12 expired in
    // 2020 and is still listed.
    server.contracts = {json(R"({"id":12,"partyId":3,"contractName":"框架合同","contractNo":"HT-1","status":{"code":3,"value":"执行中"},"expireDate":"2020-01-01"})"),
                        json(R"({"id":13,"partyId":4,"contractName":"别家"})")};
    server.approvals = {json(R"({"approvalStatus":{"code":3}})")};
    PartiesHost host(server);
    auto client = host.session->newClient();

    const SalesOrderFormLoad load = waitForTask(fetchSalesOrderFormLoad(client, 8));
    EXPECT_EQ(load.parties.size(), 1);
    EXPECT_EQ(trimmedText(load.record["orderNo"]), "SO-8");

    const QList<SelectOption> contracts = waitForTask(fetchCustomerContracts(client, 3));
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_EQ(contracts[0].label, "框架合同（HT-1）");
    EXPECT_EQ(salesFormQueryOf(server.requestsTo("/biz/contract/page").last()), "current=1&size=100&partyId=3");

    // The facts join two requests, the contract and its newest approval page of size 1. The past
    // expiry date is handed on as it is, without an error; judging it is left to the caller.
    LinkedContractFacts facts = waitForTask(fetchLinkedContractFacts(client, 12));
    EXPECT_EQ(facts.statusCode, 3);
    EXPECT_EQ(facts.expireDate, "2020-01-01");
    EXPECT_EQ(facts.approvalLabel, "已审核通过");
    EXPECT_EQ(salesFormQueryOf(server.requestsTo("/biz/collaboration/approval/page").last()),
              "current=1&size=1&sourceType=1&sourceId=12");

    server.failingPaths.insert("/biz/collaboration/approval/page");
    // A failed approval lookup reads as not approved, so the check errs on the strict side. A
    // failed contract lookup throws, because there are no facts to return.
    EXPECT_EQ(waitForTask(fetchLinkedContractFacts(client, 12)).approvalLabel, "未审核");
    server.failingPaths.insert("/biz/contract/12");
    EXPECT_THROW(kestrin::fakes::finishTask(fetchLinkedContractFacts(client, 12)), kestrin::backend::ApiException);
}

TEST(SalesFormRequests, ProjectSavesWritePlansOnlyWhereTheModeAllows)
{
    FakeSalesFormsBackend server;
    server.plans = {json(R"({"id":31,"sourceType":3,"sourceId":5,"planAmount":100,"planDate":"2026-01-01"})"),
                    json(R"({"id":32,"sourceType":3,"sourceId":5,"planAmount":200,"planDate":"2026-02-01"})")};
    PartiesHost host(server);
    auto client = host.session->newClient();

    // In execution: one PUT with the statuses as read, no plan request.
    ProjectFormValues running;
    running.projectId = 5;
    running.customerId = 2;
    // With these statuses a save must leave the plans alone. The request bodies below show the
    // first as progressStatus 2 and the project status as 3.
    running.statuses = {2, 3, 3};
    running.managerId = 9;
    MilestoneDrafts milestones;
    milestones.ensureOneRow();
    ReceivablePlanDrafts plans;
    // This leaves one empty plan row, which the plan check would refuse. The save still succeeds
    // because plans take no part in this mode.
    plans.resetFirstReceivablePlans();
    DocumentSaveOutcome outcome = waitForTask(saveProjectDocument(client, running, milestones, plans, FormChangeScope::opened()));
    EXPECT_EQ(outcome.savedId, 5);
    EXPECT_TRUE(outcome.notice.isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    EXPECT_EQ(server.documentBodies[0]["managerId"], 9);
    EXPECT_EQ(server.documentBodies[0]["projectStatus"], 3);
    EXPECT_EQ(server.documentBodies[0]["progressStatus"], 2);

    // A draft: the document, then the deletes, then the rows one by one; failures counted.
    server.clearRequests();
    // Only the statuses change, and that is what lets the same call write plans.
    running.statuses = {1, 1, 0};
    // The records are taken straight from the fake, so no load request gets into the recorded
    // sequence.
    plans.takeStoredPlans(server.plans);
    plans.removePlanRow(plans.rows()[0].rowKey);
    plans.addPlanRow();
    plans.updatePlanRow(plans.rows()[1].rowKey, [](ReceivablePlanDraft row) { return copyPlanDraft(row, Quantity{50, 0}, QDate(2026, 5, 1)); });
    // The save above sent no plan request, so the count starts here: 1 is the delete of 31, 2 the
    // update of 32 and 3 the create. Only the new row fails, which gives the 1 in the notice.
    server.failingPlanRequests = {3};
    outcome = waitForTask(saveProjectDocument(client, running, milestones, plans, FormChangeScope::opened()));
    EXPECT_EQ(outcome.notice, "项目已保存，但回款计划有 1 条同步失败。");
    QStringList sequence;
    for (const auto &request : server.requests())
        sequence << request.method + " " + request.path.mid(QStringLiteral("/harbor").size());
    EXPECT_EQ(sequence, QStringList({"PUT /biz/project", "POST /biz/receivable-plan/31/delete", "PUT /biz/receivable-plan",
                                     "POST /biz/receivable-plan"}));

    // A create answered without an id writes no plan and says so.
    server.clearRequests();
    server.answerWithoutId = true;
    ProjectFormValues created = running;
    // Dropping the id turns the same values into a create. The plans still hold rows, so an empty
    // sequence of plan writes is due to the missing id and not to missing rows.
    created.projectId.reset();
    outcome = waitForTask(saveProjectDocument(client, created, milestones, plans, FormChangeScope::opened()));
    // Plans need the saved id as their source. Without one the create still counts as done, and
    // the notice asks for the plans to be added later.
    EXPECT_FALSE(outcome.savedId);
    EXPECT_EQ(outcome.notice, "项目已创建，但回款计划未能同步，请稍后补充。");
    sequence.clear();
    for (const auto &request : server.requests())
        sequence << request.method + " " + request.path.mid(QStringLiteral("/harbor").size());
    EXPECT_EQ(sequence, QStringList({"GET /biz/project/page", "POST /biz/project"}));  // the list's ids, then the create
}

TEST(SalesFormRequests, OrderSaveFailureThenRetrySendsTheSameBody)
{
    FakeSalesFormsBackend server;
    PartiesHost host(server);
    auto client = host.session->newClient();
    SalesOrderValues values;
    values.partyId = 3;
    values.hasContract = false;
    SalesOrderLines lines;
    lines.resetToOneLine();
    ReceivablePlanDrafts plans;
    plans.resetFirstReceivablePlans();
    plans.updatePlanRow(plans.rows()[0].rowKey, [](ReceivablePlanDraft row) { return copyPlanDraft(row, Quantity{1, 0}, QDate(2026, 5, 1)); });

    // The order request fails first, and the exception leaves before any plan is written, so no
    // plan can point to an order that was not saved.
    server.failingPaths.insert("/biz/sales-order");
    EXPECT_THROW(kestrin::fakes::finishTask(saveSalesOrderDocument(client, values, lines, plans, FormChangeScope::opened())), kestrin::backend::ApiException);
    EXPECT_TRUE(server.requestsTo("/biz/receivable-plan").isEmpty());
    server.failingPaths.clear();
    const DocumentSaveOutcome outcome = waitForTask(saveSalesOrderDocument(client, values, lines, plans, FormChangeScope::opened()));
    ASSERT_TRUE(outcome.savedId);
    const auto orders = server.requestsTo("/biz/sales-order");
    ASSERT_EQ(orders.size(), 2);
    // The failed attempt is recorded too. Equal bodies show that it changed neither the values nor
    // the lines, so the user can simply save again.
    EXPECT_EQ(orders[0].body, orders[1].body);
    const auto planWrites = server.requestsTo("/biz/receivable-plan");
    ASSERT_EQ(planWrites.size(), 1);
    EXPECT_EQ(planWrites[0].json()["sourceType"], "SALES_ORDER");
    // The plan points to the id that came back from the order save, which did not exist when the
    // row was filled in.
    EXPECT_EQ(planWrites[0].json()["sourceId"], *outcome.savedId);
    EXPECT_EQ(planWrites[0].json()["contractId"], nullptr);

    // A plan that cannot be written is counted; the order is saved all the same.
    values.orderId = outcome.savedId;
    // The successful save above sent plan request 1, so 2 is the single plan write of this save.
    server.failingPlanRequests = {2};
    const DocumentSaveOutcome partial = waitForTask(saveSalesOrderDocument(client, values, lines, plans, FormChangeScope::opened()));
    EXPECT_EQ(partial.savedId, outcome.savedId);
    EXPECT_EQ(partial.notice, "订单已保存，但回款计划有 1 条同步失败。");
}
