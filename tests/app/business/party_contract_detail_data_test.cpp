// The figures of the party and contract detail pages, and their loads over the fake backend.
#include "app/business/parties/party_contract_detail_data.h"
#include "parties_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;

namespace {

// Builds a party record with its related lists under the keys the figures read, the shape
// loadPartyDetailRecord gives. Each argument is the text of a JSON array, "[]" for a list with
// nothing in it.
Json partyDetail(const char *contracts, const char *orders, const char *projects, const char *plans)
{
    Json detail = json(R"({"id":1,"partyName":"甲方"})");
    detail["relatedContracts"] = json(contracts);
    detail["relatedSalesOrders"] = json(orders);
    detail["relatedProjects"] = json(projects);
    detail["relatedReceivablePlans"] = json(plans);
    return detail;
}

// Joins type and name, as in "项目:项目P", so that one comparison covers which rows are there, their
// kind and their order.
QStringList determinedNames(const PartyFigures &f)
{
    QStringList names;
    for (const DeterminedBusinessRow &row : f.determined)
        names.append(row.typeLabel + ":" + row.name);
    return names;
}

}  // namespace

TEST(PartyFiguresTest, DeterminedAndHiddenSplit)
{
    const PartyFigures empty = derivePartyFigures(partyDetail("[]", "[]", "[]", "[]"));
    EXPECT_TRUE(empty.determined.isEmpty());
    EXPECT_TRUE(empty.hidden.isEmpty());
    // A party with nothing related still gets its four metrics, counts as "0" and amounts as
    // "0.00".
    ASSERT_EQ(empty.metrics.size(), 4);
    EXPECT_EQ(empty.metrics[0].value, "0");
    EXPECT_EQ(empty.metrics[1].value, "0.00");
    EXPECT_EQ(empty.metrics[2].value, "0.00");
    EXPECT_EQ(empty.metrics[3].value, "0");

    // The records mix the forms a status may take, a bare number or a code with a label, and leave
    // out ids, numbers and amounts in places. Contract 10 is used by order 20 and contract 11 by
    // project 30, while order 21 points to contract 99, which isn't in the list.
    const PartyFigures f = derivePartyFigures(partyDetail(
        R"([{"id":10,"contractNo":"HT1","contractName":"合同A","status":{"code":3,"label":"执行中"},"amount":500},
            {"id":11,"contractNo":"HT2","contractName":"合同B","status":3,"amount":800},
            {"id":12,"contractNo":"HT3","contractName":"合同C","status":{"code":1,"label":"草稿"}},
            {"contractName":"无号合同","status":4,"amount":50}])",
        R"([{"id":20,"orderName":"订单X","contractId":10,"status":{"code":4,"label":"执行中"},"totalAmount":300,"receivedAmount":100},
            {"id":21,"orderName":"订单Y","contractId":99,"status":2,"approvalStatus":3,"totalAmount":90,"receivedAmount":100},
            {"id":22,"orderNo":"SO3","orderName":"订单Z","status":2,"approvalStatus":{"code":2,"label":"审批中"}}])",
        R"([{"id":30,"projectName":"项目P","contractId":11,"progressStatus":{"code":1,"label":"进行中"},"totalAmount":1000,"receivedAmount":400},
            {"id":31,"projectName":"项目Q","projectStatus":{"code":1,"label":"立项中"},"approvalStatus":1,"progressStatus":0}])",
        R"([{"contractId":11,"receivedAmount":5,"outstandingAmount":7},{"contractId":"50","receivedAmount":1,"outstandingAmount":2}])"));

    // Contract 10 and 11 are represented by their order and project; 12 is a draft.
    EXPECT_EQ(determinedNames(f), (QStringList{"项目:项目P", "订单:订单X", "订单:订单Y", "合同:无号合同"}));
    // The relation text comes from looking up contract 11 in the related contracts. The
    // outstanding 600 is the project's own 1000 - 400; the 7 on the plan of contract 11 isn't used
    // for this row.
    EXPECT_EQ(f.determined[0].relationText, "HT2 / 合同B");
    EXPECT_EQ(f.determined[0].outstanding.shortestText(), "600");
    // Contract 99 can't be found among the related contracts, so the order counts as having none.
    // Its 90 - 100 would be negative and is held at 0.
    EXPECT_EQ(f.determined[2].relationText, "无合同");
    EXPECT_EQ(f.determined[2].outstanding.shortestText(), "0");  // received above the amount
    EXPECT_FALSE(f.determined[3].target);       // no id, no target
    ASSERT_TRUE(f.determined[1].target);
    EXPECT_EQ(f.determined[1].target->kind, RelatedDetailKind::salesOrder);
    EXPECT_EQ(f.determined[1].target->title, "订单X");

    ASSERT_EQ(f.hidden.size(), 3);
    // Hidden rows run contracts, orders, projects, the reverse of the determined rows.
    EXPECT_EQ(f.hidden[0].typeLabel + f.hidden[0].statusText, "合同草稿");
    EXPECT_EQ(f.hidden[1].typeLabel + f.hidden[1].number + f.hidden[1].statusText, "订单SO3审批中");
    // The approval status is a bare 1 without a label, so the number itself becomes the text,
    // ahead of the project status label 立项中.
    EXPECT_EQ(f.hidden[2].typeLabel + f.hidden[2].statusText, "项目1");  // the approval status's own text first

    // The metrics cover the determined rows only. Amounts are 1000 + 300 + 90 + 50 = 1440 and
    // received is 400 + 100 + 100 = 600, where order Y's 100 counts in full although it exceeds
    // its amount. The plans add nothing: contract 11 has no row of its own, and contract 50 isn't
    // in the list.
    EXPECT_EQ(f.metrics[0].value, "4");
    EXPECT_EQ(f.metrics[1].value, "1440.00");
    EXPECT_EQ(f.metrics[2].value, "600.00");
    EXPECT_EQ(f.metrics[3].value, "2");  // 执行中 and 进行中
}

TEST(PartyFiguresTest, PlanTotalsFillContractRows)
{
    // No order or project uses this contract, so it gets its own row, filled from its plans. The
    // ids 5 and "5" match alike, and amounts given as text are added too.
    const PartyFigures f = derivePartyFigures(partyDetail(
        R"([{"id":5,"contractName":"合同","status":3,"amount":100}])", "[]", "[]",
        R"([{"contractId":5,"receivedAmount":30,"outstandingAmount":70},{"contractId":"5","receivedAmount":"10","outstandingAmount":0}])"));
    ASSERT_EQ(f.determined.size(), 1);
    // Received is 30 + 10. Outstanding is the plans' own 70 + 0, not the contract's 100 less the
    // 40 received, which would be 60.
    EXPECT_EQ(f.determined[0].received.shortestText(), "40");
    EXPECT_EQ(f.determined[0].outstanding.shortestText(), "70");
    EXPECT_EQ(f.determined[0].relationText, "-");
}

TEST(ContractFiguresTest, ReceiptsPlansApprovalsAndRules)
{
    // A missing direction or status doesn't rule a receipt out. The direction is compared without
    // regard to case or surrounding blanks, and a status that is present has to be an accepted
    // one, which PENDING isn't.
    struct ReceiptCase { const char *json; bool counted; };
    const ReceiptCase receipts[] = {{R"({"direction":"OUT"})", false}, {R"({})", true}, {R"({"status":"approved"})", true},
                                    {R"({"direction":" in ","status":"SUCCESS"})", true}, {R"({"status":"PENDING"})", false}};
    for (const ReceiptCase &c : receipts)
        EXPECT_EQ(isCountedReceipt(json(c.json)), c.counted) << c.json;

    // The received 150 is handed out in order of plan date, not input order: the April plan takes
    // its full 100, the May plan the remaining 50, which leaves 150 of its 200 outstanding.
    const auto rows = buildReceivablePlanRows(
        {json(R"({"id":2,"planAmount":200,"planDate":"2026-05-01"})"), json(R"({"id":1,"planAmount":100,"planDate":"2026-04-01"})")}, kestrin::ui::Quantity{150, 0});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].matched.shortestText(), "100");
    EXPECT_EQ(rows[0].outstanding.shortestText(), "0");
    EXPECT_EQ(rows[1].matched.shortestText(), "50");
    EXPECT_EQ(rows[1].outstanding.shortestText(), "150");
    EXPECT_EQ(rows[1].index, 2);
    // A blank date sorts ahead of the dated plan, so the undated plan takes 80 of the 100 first
    // and the April plan gets the last 20.
    const auto undated = buildReceivablePlanRows(
        {json(R"({"id":1,"planAmount":100,"planDate":"2026-04-01"})"), json(R"({"id":2,"planAmount":80,"planDate":" "})")}, kestrin::ui::Quantity{100, 0});
    EXPECT_EQ(undated[0].dateText, "-");
    EXPECT_EQ(undated[0].matched.shortestText(), "80");
    EXPECT_EQ(undated[1].matched.shortestText(), "20");

    // Covers a time that can't be read, which goes last, a date without a time, which is accepted,
    // and two equal times, where id 3 comes before id 2.
    const QList<Json> sorted = sortApprovalsNewestFirst({json(R"({"id":1,"latestActionTime":"bad"})"),
                                                         json(R"({"id":2,"latestActionTime":"2026-01-02T10:00:00"})"),
                                                         json(R"({"id":3,"latestActionTime":"2026-01-02T10:00:00"})"),
                                                         json(R"({"id":4,"latestActionTime":"2026-03-01"})")});
    QList<qint64> ids;
    for (const Json &record : sorted)
        ids.append(record["id"].get<qint64>());
    EXPECT_EQ(ids, (QList<qint64>{4, 3, 2, 1}));

    // Editing and submitting share one rule: the status code must be 1, and an approval record at
    // 2 or 3 blocks both, while one at 4 or none at all leaves them open. The status is kept as
    // JSON text so that a case can be a number, an object or null.
    struct RuleCase { const char *status; const char *approval; bool canChange; };
    const RuleCase rules[] = {{"1", nullptr, true}, {"1", "4", true}, {"1", "2", false}, {"1", "3", false},
                              {R"({"code":2})", nullptr, false}, {"null", nullptr, false}};
    for (const RuleCase &c : rules) {
        ContractDetailData data;
        data.detail = Json{{"id", 9}, {"status", json(c.status)}};
        if (c.approval)
            data.approvalRecords = {Json{{"id", 1}, {"approvalStatus", json(c.approval)}, {"latestActionTime", "2026-01-01"}}};
        const ContractFigures f = deriveContractFigures(data);
        EXPECT_EQ(f.canEdit, c.canChange) << c.status << "/" << (c.approval ? c.approval : "-");
        EXPECT_EQ(f.canSubmit, c.canChange) << c.status << "/" << (c.approval ? c.approval : "-");
    }
    // Data that was never loaded has no status, so nothing may be edited.
    EXPECT_FALSE(deriveContractFigures(ContractDetailData{}).canEdit);
}

TEST(ContractFiguresTest, ExecutionDocumentsTotalsAndSummary)
{
    ContractDetailData data;
    // Amounts come both as numbers and as text here, "1000" and "150" among them, and have to add
    // up alike.
    data.detail = json(R"({"id":9,"status":3,"amount":"1000"})");
    data.salesOrders = {json(R"({"id":1,"orderName":"订单A","totalAmount":300,"deliveredAmount":100,"receivedAmount":50,"invoicedAmount":20,"status":4})"),
                        json(R"({"orderName":"无编号"})"),
                        json(R"({"id":2,"totalAmount":100,"status":{"code":2,"label":"审批中"}})")};
    data.projects = {json(R"({"id":7,"projectName":"项目A","totalAmount":500,"receivedAmount":"150","progressStatus":{"label":"实施中"},
        "milestones":[{"accepted":true},{"progressPercent":100},{"progressPercent":30},{"progressPercent":100,"acceptanceRequired":true}]})"),
                     json(R"({"id":8,"projectStatus":{"label":"已完成"}})")};
    data.receiptRecords = {json(R"({"amount":40})"), json(R"({"amount":1000,"direction":"OUT"})")};
    data.invoiceApplyRecords = {json(R"({"invoicedAmount":5})")};
    data.receivablePlans = {json(R"({"planAmount":600})"), json(R"({"planAmount":"400"})")};
    const ContractFigures f = deriveContractFigures(data);
    // Received adds all three sources: order 50, project 150 and receipt 40, with the outgoing
    // 1000 left out. That leaves 760 of the 1000. Invoiced is the order's 20 plus the
    // application's 5.
    EXPECT_EQ(f.receivedTotal.shortestText(), "240");
    EXPECT_EQ(f.planTotal.shortestText(), "1000");
    EXPECT_EQ(f.outstanding.shortestText(), "760");
    EXPECT_EQ(f.invoicedTotal.shortestText(), "25");
    ASSERT_EQ(f.executionDocuments.size(), 4);  // the order without id is skipped
    // Projects and orders are mixed in one list; the expected order follows their amounts
    // downwards, 500, 300, 100 and then the project without one.
    EXPECT_EQ(f.executionDocuments[0].name, "项目A");
    // Two of the four milestones count: the accepted one and the one at 100 percent. The one at 30
    // doesn't, nor does the one at 100 that requires acceptance and hasn't been accepted.
    EXPECT_EQ(f.executionDocuments[0].progressText, "里程碑已完成 2/4，当前阶段：实施中。");
    EXPECT_EQ(f.executionDocuments[0].nextStepText, "继续推进下一里程碑或待验收节点。");
    // Order A has 100 of 300 delivered, which leaves 200.
    EXPECT_EQ(f.executionDocuments[1].progressText, "已交付 100.00，剩余待交付 200.00。");
    EXPECT_EQ(f.executionDocuments[1].nextStepText, "安排交付计划并持续推进回款。");
    // Order 2 has status code 2, so its text speaks of the status and not of deliveries. It has no
    // name either, and the type's name stands in.
    EXPECT_EQ(f.executionDocuments[2].progressText, "订单尚未进入正式履约。");
    EXPECT_EQ(f.executionDocuments[2].name, "销售订单");
    // With no milestones to count, the text falls back to the label of the project status.
    EXPECT_EQ(f.executionDocuments[3].progressText, "当前项目阶段为“已完成”。");
    EXPECT_EQ(f.executionDocuments[3].nextStepText, "核对结项资料与最终交付。");
    EXPECT_EQ(f.summaryText, "当前仍有 760.00 未回款，优先跟进执行单据和回款计划。");
    EXPECT_EQ(f.metrics[0].value, "1000.00");
    EXPECT_EQ(f.metrics[1].value, "4");
    EXPECT_EQ(f.metrics[2].caption, "未回款 760.00");
    EXPECT_TRUE(f.hasExecution);

    // The summary depends on how far the contract has come. Only the status changes between the
    // first two checks, so they show that 1 asks for approval while 3 without documents reports
    // that none exist. Data without a record gets the general sentence.
    ContractDetailData draft;
    draft.detail = json(R"({"id":9,"status":1})");
    EXPECT_EQ(deriveContractFigures(draft).summaryText, "当前合同仍待确认生效，建议先核对合同要素并推进审批。");
    EXPECT_FALSE(deriveContractFigures(draft).hasExecution);
    draft.detail["status"] = 3;
    EXPECT_EQ(deriveContractFigures(draft).summaryText, "合同已建立，但还没有形成订单或项目执行单据。");
    EXPECT_EQ(deriveContractFigures(ContractDetailData{}).summaryText, "查看合同执行状态、订单项目进展、回款和开票情况。");
}

TEST(DetailLoads, RelatedQueriesAndFailingPagesEmptyOnlyTheirList)
{
    FakePartiesBackend server;
    server.parties = {json(R"({"id":1,"partyName":"甲方"})")};
    server.contracts = {json(R"({"id":5,"contractName":"合同","partyId":1})")};
    server.salesOrders = {json(R"({"id":20,"contractId":5,"partyId":1})")};
    server.projects = {json(R"({"id":30,"contractId":5,"partyId":1})")};
    server.approvals = {json(R"({"id":1,"approvalStatus":2})")};
    PartiesHost host(server);
    auto client = host.session->newClient();

    const Json party = waitForTask(loadPartyDetailRecord(client, 1));
    EXPECT_EQ(party["relatedContracts"].size(), 1u);
    EXPECT_EQ(party["relatedSalesOrders"].size(), 1u);
    // The whole target is compared as text, so the order of the parameters matters as well as
    // their values. A party's related lists are asked for in one page of 1000.
    EXPECT_EQ(server.requestsTo("/biz/contract/page").last().rawTarget, "/harbor/biz/contract/page?current=1&size=1000&partyId=1");
    EXPECT_EQ(server.requestsTo("/biz/receivable-plan/page").last().rawTarget,
              "/harbor/biz/receivable-plan/page?current=1&size=1000&partyId=1");

    // A failing related page must cost the contract that one list only: the record, its orders and
    // its approvals still arrive.
    server.failingPaths.insert("/biz/project/page");
    ContractDetailData data = waitForTask(loadContractDetailData(client, 5));
    EXPECT_EQ(data.detail["contractName"], "合同");
    EXPECT_EQ(data.salesOrders.size(), 1);
    EXPECT_TRUE(data.projects.isEmpty());
    EXPECT_EQ(data.approvalRecords.size(), 1);
    // Takes the newest request for each path, because the party load above has already asked some
    // of them.
    const QStringList targets = [&] {
        QStringList out;
        for (const char *path : {"/biz/receivable-plan/page", "/biz/collaboration/approval/page", "/biz/collaboration/receipt-record/page",
                                 "/biz/collaboration/invoice-apply/page", "/biz/sales-order/page", "/biz/project/page"})
            out.append(QString::fromUtf8(server.requestsTo(path).last().rawTarget));
        return out;
    }();
    // Plans, orders and projects are found by contractId, while the collaboration lists go by
    // sourceType=1 with the contract's id as sourceId. Receipts are already narrowed to direction
    // IN in the request.
    EXPECT_EQ(targets, (QStringList{"/harbor/biz/receivable-plan/page?current=1&size=100&contractId=5",
                                    "/harbor/biz/collaboration/approval/page?current=1&size=20&sourceType=1&sourceId=5",
                                    "/harbor/biz/collaboration/receipt-record/page?current=1&size=100&sourceType=1&sourceId=5&direction=IN",
                                    "/harbor/biz/collaboration/invoice-apply/page?current=1&size=50&sourceType=1&sourceId=5",
                                    "/harbor/biz/sales-order/page?current=1&size=100&contractId=5",
                                    "/harbor/biz/project/page?current=1&size=100&contractId=5"}));

    // Related replies whose data is a map with records give no records to a contract.
    server.handle("GET", "/biz/sales-order/page", [](const kestrin::fakes::FakeRequest &) {
        return kestrin::fakes::FakeResponse::envelope(json(R"({"records":[{"id":1}]})"));
    });
    data = waitForTask(loadContractDetailData(client, 5));
    EXPECT_TRUE(data.salesOrders.isEmpty());

    // The contract's own record can't be left out: when that request fails, the whole load throws
    // instead of giving empty data.
    server.failingPaths.insert("/biz/contract/5");
    EXPECT_THROW(kestrin::fakes::finishTask(loadContractDetailData(client, 5)), kestrin::backend::ApiException);
}
