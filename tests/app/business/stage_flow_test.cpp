// The project and sales-order stage boards as values: summaries, lane steps and action cards.
#include "app/business/sales/project_flow.h"
#include "app/business/sales/sales_order_flow.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;

namespace {

// Turns a JSON array literal into the list the flow builders take. Entries that are not objects
// are kept, so tests can pass malformed rows, and "[]" gives an empty list.
QList<Json> flowList(const char *text)
{
    QList<Json> list;
    for (const Json &entry : json(text))
        list.append(entry);
    return list;
}

// Joins the labels into one string, so a single comparison covers the number, order and state of
// the steps.
QString flowStepStates(const QList<StageStep> &steps)
{
    QStringList parts;
    for (const StageStep &step : steps)
        parts << step.statusLabel;
    return parts.join('/');
}

// Keeps the card order, so comparisons check which cards appear and in what sequence.
QStringList flowCardTitles(const QList<StageActionCard> &cards)
{
    QStringList titles;
    for (const StageActionCard &card : cards)
        titles << card.title;
    return titles;
}

// The related lists default to empty, so a case that passes only the detail is judged by the
// order's own amounts.
SalesOrderFlowSummary orderFlow(const char *detail, const char *invoices = "[]", const char *outbounds = "[]",
                                const char *receipts = "[]", const char *plans = "[]")
{
    return buildSalesOrderFlowSummary(json(detail), flowList(invoices), flowList(outbounds), flowList(receipts), flowList(plans));
}

}  // namespace

TEST(StageQuantityTest, Format)
{
    // Whole results print without decimals, others with two. 0.9995 rounds up to 1 and loses its
    // decimals, and -0.0004 becomes 0 without a minus sign. The last value has more digits than a
    // double can hold.
    const std::pair<const char *, const char *> cases[] = {
        {"12", "12"}, {"2.5", "2.50"}, {"3.0004", "3"}, {"-0.0004", "0"}, {"1234567.891", "1234567.89"}, {"0.9995", "1"}, {"0.99", "0.99"},
        {"12345678901234567.5", "12345678901234567.50"},
    };
    // The parse result is dereferenced unchecked, so each text in the table must be a valid
    // quantity.
    for (const auto &[value, text] : cases)
        EXPECT_EQ(formatStageQuantity(*kestrin::ui::Quantity::parse(value)), text) << value;
}

TEST(SalesOrderFlowTest, StagesAndSteps)
{
    struct Case
    {
        const char *detail;
        const char *stage;
        const char *steps;
    };
    // Steps run draft, approval, delivery, acceptance, completion. A shortfall of 0.0005 on 1000
    // counts as settled, and a total of 0 leaves nothing to deliver, so that step is done. An
    // accepted order with 1000 still open stays in delivery. The approval status may be a number,
    // a string or an object with a code.
    const Case cases[] = {
        {R"({"approvalStatus":4,"totalAmount":0,"accepted":true})", "draft", "当前阶段/需处理/已完成/已完成/待解锁"},
        {R"({"approvalStatus":{"code":3},"totalAmount":1000,"deliveredAmount":999.9995,"receivedAmount":999.9995,"invoicedAmount":999.9995})",
         "acceptance", "已完成/已完成/已完成/当前阶段/待解锁"},
        {R"({"approvalStatus":3,"totalAmount":1000,"accepted":true})", "delivery", "已完成/已完成/当前阶段/已完成/待解锁"},
        {R"({"approvalStatus":"2","totalAmount":10})", "approval", "已完成/当前阶段/待解锁/待解锁/待解锁"},
        {R"({"approvalStatus":3,"totalAmount":0,"accepted":true})", "complete", "已完成/已完成/已完成/已完成/已完成"},
        {R"({"approvalStatus":1,"totalAmount":10})", "draft", "当前阶段/待提交/待解锁/待解锁/待解锁"},
    };
    for (const Case &c : cases) {
        const SalesOrderFlowSummary s = orderFlow(c.detail);
        EXPECT_EQ(s.stage, c.stage) << c.detail;
        EXPECT_EQ(flowStepStates(buildSalesOrderStageSteps(s)), QString::fromUtf8(c.steps)) << c.detail;
    }
    // Relies on the first case being the rejected order, with approval status 4.
    const SalesOrderFlowSummary rejected = orderFlow(cases[0].detail);
    EXPECT_EQ(rejected.headline, "订单审批未通过，待重新编辑");
    // Index 1 is the approval step: the stage falls back to draft, but the error is shown where
    // the approval failed.
    EXPECT_EQ(buildSalesOrderStageSteps(rejected)[1].state, StageStepState::error);
    EXPECT_EQ(stageStepColour(StageStepState::error, true), "#D06A6A");
}

// Each figure can be worked out from the rows below; rejected and unreadable entries are mixed in
// to show what they still contribute.
TEST(SalesOrderFlowTest, SumsOfRelatedRecords)
{
    const SalesOrderFlowSummary s = orderFlow(
        R"({"approvalStatus":3,"totalAmount":1000,"deliveredAmount":500,"items":[{"quantity":"10"},{"quantity":2.5},"bad"]})",
        R"([{"applyAmount":400,"invoicedAmount":100,"status":"开票中"},{"applyAmount":200,"invoicedAmount":50,"status":{"value":"已驳回"}}])",
        R"([{"saleStatus":"2","requestedQuantity":4,"saleAmount":500},{"saleStatus":2,"completedQuantity":1,"requestedQuantity":9,"saleAmount":300},
            {"saleStatus":1,"requestedQuantity":3}])",
        R"([{"confirmedAmount":200,"status":"已确认"},{"amount":100},{"confirmedAmount":500,"status":"驳回"}])", R"([{},{}])");
    // 10 plus 2.5; the entry that is not an object adds nothing.
    EXPECT_EQ(s.orderedQuantity.shortestText(), "12.5");
    // 4 plus 1: the first row has no completed quantity and falls back to the requested 4, the
    // second uses its completed 1 and not the requested 9.
    EXPECT_EQ(s.shippedQuantity.shortestText(), "5");
    EXPECT_EQ(s.inProgressQuantity.shortestText(), "3");
    // 12.5 ordered, less 5 shipped and 3 in progress.
    EXPECT_EQ(s.unshippedQuantity.shortestText(), "4.5");
    EXPECT_EQ(s.pendingOutboundAmount.shortestText(), "200");  // shipped is the larger 800
    // 100 plus 50: what was already invoiced counts even on the rejected request.
    EXPECT_EQ(s.invoicedByRequests.shortestText(), "150");
    // 400 less 100 from the open request; the rejected one has nothing in progress. That leaves
    // 1000 - 150 - 300 = 550 not invoiced.
    EXPECT_EQ(s.invoicingInProgress.shortestText(), "300");
    EXPECT_EQ(s.notInvoiced.shortestText(), "550");
    // 200 confirmed plus 100 from the row that has only an amount; the rejected 500 is left out.
    EXPECT_EQ(s.receivedByReceipts.shortestText(), "300");
    EXPECT_EQ(s.notReceived.shortestText(), "700");
    // Plans are counted by row, even when a row is empty.
    EXPECT_EQ(s.planCount, 2);
    const QList<StageActionCard> cards = buildSalesOrderActionCards(s, {}, false, false);
    EXPECT_EQ(flowCardTitles(cards), (QStringList{"销售出库", "开票申请", "收款"}));
    EXPECT_EQ(cards[0].metrics[3].value, "4.50");
    EXPECT_EQ(cards[2].metrics[3].value, "2 条");
    EXPECT_EQ(cards[1].primary.label, "开票申请");

    // Quantities are read exactly, as the amounts are: no double in between rounds their digits.
    const SalesOrderFlowSummary large = orderFlow(R"({"approvalStatus":3,"totalAmount":1,"items":[{"quantity":"12345678901234567.5"},{"quantity":0.1},{"quantity":0.2}]})",
                                                  "[]", R"([{"saleStatus":2,"completedQuantity":"12345678901234567.3"}])");
    const QList<StageActionCard> largeCards = buildSalesOrderActionCards(large, {}, false, false);
    // Stops here if the card or its metrics are missing, before they are indexed.
    ASSERT_FALSE(largeCards.isEmpty());
    ASSERT_EQ(largeCards[0].metrics.size(), 4);
    // 12345678901234567.5 + 0.1 + 0.2 ordered, less the .3 shipped, leaves exactly 0.50. A double
    // could not keep these fractions.
    EXPECT_EQ(largeCards[0].metrics[0].value, "12345678901234567.80");
    EXPECT_EQ(largeCards[0].metrics[1].value, "12345678901234567.30");
    EXPECT_EQ(largeCards[0].metrics[3].value, "0.50");
}

TEST(SalesOrderFlowTest, CardsButtonsAndContractText)
{
    bool submitted = false;
    std::optional<bool> acceptedWith;
    // The callbacks only record that they ran, so the buttons can be tested by calling their
    // actions directly.
    SalesOrderFlowActions actions;
    actions.submitApproval = [&] { submitted = true; };
    actions.setAccepted = [&](bool value) { acceptedWith = value; };

    // Status 7 takes the submit button away, although the approval status is the same as in the
    // two cases after it.
    QList<StageActionCard> cards = buildSalesOrderActionCards(orderFlow(R"({"approvalStatus":1,"status":7})"), actions, false, false);
    EXPECT_EQ(cards[0].primary.label, "编辑订单");
    EXPECT_FALSE(cards[0].secondary.shown());
    cards = buildSalesOrderActionCards(orderFlow(R"({"approvalStatus":1,"items":[{},{}]})"), actions, false, false);
    // Counts the item rows, whatever they contain.
    EXPECT_EQ(cards[0].metrics[0].value, "2");
    cards[0].secondary.action();
    EXPECT_TRUE(submitted);
    // While a submission runs the button keeps its place with a waiting label but has no action,
    // so a further press cannot submit again.
    cards = buildSalesOrderActionCards(orderFlow(R"({"approvalStatus":1})"), actions, true, false);
    EXPECT_EQ(cards[0].secondary.label, "提交中...");
    EXPECT_FALSE(cards[0].secondary.action);

    // Everything is settled within the tolerance, 0.9995 of 1 being invoiced, so only acceptance
    // is left and a single card remains.
    const SalesOrderFlowSummary acceptance = orderFlow(R"({"approvalStatus":3,"totalAmount":1,"deliveredAmount":1,"receivedAmount":1,"invoicedAmount":0.9995})");
    cards = buildSalesOrderActionCards(acceptance, actions, false, false);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].metrics[1].value, "已完成");
    cards[0].primary.action();
    EXPECT_EQ(acceptedWith, true);
    // The last flag marks a running acceptance change, separate from the submit flag before it.
    EXPECT_EQ(buildSalesOrderActionCards(acceptance, actions, false, true)[0].primary.label, "处理中...");

    // Without a contract id the text says none is linked. With one, the status is used, then the
    // status name when the status is a dash, then a generic text.
    const std::pair<const char *, const char *> contracts[] = {
        {R"({"contractId":"12","contractStatus":{"value":"执行中"}})", "执行中"},
        {R"({})", "无关联合同"},
        {R"({"contractId":5})", "已关联合同"},
        {R"({"contractId":5,"contractStatus":"-","contractStatusName":"已签署"})", "已签署"},
    };
    for (const auto &[detail, text] : contracts)
        EXPECT_EQ(linkedContractStatusText(orderFlow(detail)), QString::fromUtf8(text)) << detail;
}

TEST(ProjectFlowTest, StagesStepsAndCards)
{
    // Fully progressed but not yet accepted, which makes the project wait for acceptance.
    const char *awaiting = R"([{"acceptanceRequired":true,"progressPercent":100}])";
    struct Case
    {
        const char *approvals;
        const char *detail;
        const char *milestones;
        const char *stage;
        const char *steps;
        QStringList cards;
    };
    // A pending approval record outweighs the detail's own status 1. Project status 3 alone
    // implies the approval is done. Acceptance is reached through a waiting milestone or through
    // progress status 4 without milestones. Project status 6 is complete, yet its acceptance step
    // stays locked while a milestone waits.
    const Case cases[] = {
        {"[]", R"({"approvalStatus":1,"projectStatus":1})", "[]", "draft", "当前阶段/待提交/待解锁/待解锁/待解锁", {"项目立项"}},
        {R"([{"approvalStatus":2}])", R"({"approvalStatus":1})", "[]", "approval", "已完成/当前阶段/待解锁/待解锁/待解锁", {"立项审批"}},
        {"[]", R"({"approvalStatus":4,"projectStatus":1})", "[]", "draft", "当前阶段/需处理/待解锁/待解锁/待解锁", {"项目立项"}},
        {"[]", R"({"projectStatus":3})", "[]", "delivery", "已完成/已完成/当前阶段/待解锁/待解锁", {"里程碑推进", "开票申请", "收款"}},
        {"[]", R"({"approvalStatus":3})", awaiting, "acceptance", "已完成/已完成/已完成/当前阶段/待解锁", {"验收节点推进", "验收收口"}},
        {"[]", R"({"projectStatus":3,"progressStatus":4})", "[]", "acceptance", "已完成/已完成/已完成/当前阶段/待解锁", {"验收节点推进", "验收收口"}},
        {"[]", R"({"projectStatus":6})", awaiting, "complete", "已完成/已完成/已完成/待解锁/已完成", {"项目闭环"}},
        {"[]", R"({"projectStatus":7})", "[]", "complete", "已完成/已完成/已完成/已完成/已完成", {"项目闭环"}},
    };
    for (const Case &c : cases) {
        // The lists share one type, so a swap would compile: approvals, detail, invoices,
        // milestones, receipts, plans.
        const ProjectFlowSummary s =
            deriveProjectFlowSummary(flowList(c.approvals), json(c.detail), {}, flowList(c.milestones), {}, {});
        EXPECT_EQ(s.stageKey, c.stage) << c.detail;
        EXPECT_EQ(flowStepStates(buildProjectStageSteps(s)), QString::fromUtf8(c.steps)) << c.detail;
        EXPECT_EQ(flowCardTitles(buildProjectActionCards(s, {}, false)), c.cards) << c.detail;
    }

    // Only the edit callback is set, to show which buttons depend on one.
    ProjectFlowActions actions;
    actions.edit = [] {};
    const ProjectFlowSummary fresh = deriveProjectFlowSummary({}, json(R"({"approvalStatus":1,"projectStatus":1})"), {}, {}, {}, {});
    EXPECT_EQ(fresh.headline, "项目待推进");
    StageActionCard card = buildProjectActionCards(fresh, actions, false)[0];
    EXPECT_EQ(card.primary.label, "编辑项目");
    EXPECT_EQ(card.secondary.label, "提交审批");
    EXPECT_EQ(buildProjectActionCards(fresh, {}, true)[0].secondary.label, "提交中...");
    // Without an edit callback the primary button is not shown at all.
    EXPECT_FALSE(buildProjectActionCards(fresh, {}, false)[0].primary.shown());
    const ProjectFlowSummary rejected = deriveProjectFlowSummary({}, json(R"({"approvalStatus":4,"projectStatus":1})"), {}, {}, {}, {});
    card = buildProjectActionCards(rejected, actions, false)[0];
    // A rejected project offers no submit button, unlike the fresh one above.
    EXPECT_FALSE(card.secondary.shown());
    const ProjectFlowSummary approval = deriveProjectFlowSummary(flowList(R"([{"approvalStatus":2}])"), json(R"({"approvalStatus":1})"), {}, {}, {}, {});
    EXPECT_EQ(buildProjectActionCards(approval, {}, false)[0].metrics[0].value, "审批中");
    EXPECT_EQ(buildProjectActionCards(approval, {}, false)[0].secondary.label, "查看审批记录");
}

TEST(ProjectFlowTest, AmountsAndCounts)
{
    // The detail and the related rows disagree on purpose, to show which figure is used.
    const ProjectFlowSummary s = deriveProjectFlowSummary(
        {}, json(R"({"projectStatus":3,"totalAmount":1000,"receivedAmount":300,"invoicedAmount":0})"),
        flowList(R"([{"applyAmount":400,"invoicedAmount":100,"status":"开票中"},{"applyAmount":200,"invoicedAmount":0,"status":"已驳回"}])"),
        flowList(R"([{"accepted":true},{"progressPercent":40},{"progressPercent":40,"status":6},{}])"),
        flowList(R"([{"confirmedAmount":200,"status":"已确认"},{"amount":500,"status":"驳回"}])"), flowList("[{}]"));
    // The detail's 300 stands over the 200 of confirmed receipts; the rejected 500 is ignored.
    EXPECT_EQ(s.receivedAmount.shortestText(), "300");
    EXPECT_EQ(s.unreceivedAmount.shortestText(), "700");
    // Here the detail says 0, and the 100 from the requests is used.
    EXPECT_EQ(s.invoicedAmount.shortestText(), "100");
    EXPECT_EQ(s.invoicingAmount.shortestText(), "300");
    // 1000 less 100 invoiced and 300 in progress, the latter being 400 - 100 from the open
    // request.
    EXPECT_EQ(s.notInvoicedAmount.shortestText(), "600");
    EXPECT_EQ(s.closedCount, 1);
    EXPECT_EQ(s.inProgressCount, 1);
    // The empty milestone and the one with status 6, which is not counted as in progress despite
    // its 40 percent.
    EXPECT_EQ(s.notStartedCount, 2);
    const QList<StageActionCard> cards = buildProjectActionCards(s, {}, false);
    // The first card lists all milestones, including closed and empty ones.
    EXPECT_EQ(cards[0].milestones.size(), 4);
    EXPECT_EQ(cards[2].metrics[3].value, "1 条");
    EXPECT_EQ(cards[1].metrics[3].value, "600");
}
