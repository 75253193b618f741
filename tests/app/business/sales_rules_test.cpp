// The derivations of the project and sales-order pages: ledger query and cells, edit rules, tab
// choice, header labels and colours, milestone order and dialog rules, and the acceptance body.
#include "app/business/sales/business_detail_rules.h"
#include "app/business/sales/ledger_rows.h"
#include "app/business/sales/milestone_items.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::ui::BusinessDetailKind;

namespace {

// Joins the query as plain text without encoding, in the order the map yields it. A key without a
// value prints as "key=", so it looks the same as a key with empty text.
QString salesQueryText(const kestrin::backend::QueryMap &query)
{
    QStringList parts;
    for (const auto &[key, value] : query)
        parts << key + "=" + value.value_or(QString());
    return parts.join('&');
}

// Builds page data from JSON text. It fills the approval records but none of the totals, so tests
// that depend on totals set those fields themselves.
BusinessDetailData salesDetail(const char *detail, const char *approvals = "[]")
{
    BusinessDetailData data;
    data.detail = json(detail);
    for (const Json &record : json(approvals))
        data.approvalRecords.append(record);
    return data;
}

}  // namespace

TEST(LedgerRowsTest, QueryKeysAndOrder)
{
    LedgerFilters filters;
    EXPECT_EQ(salesQueryText(ledgerPageQuery(BusinessDetailKind::project, 1, filters)), "current=1&size=10");
    // The blanks around the keyword are trimmed before it is sent, so the query below holds just
    // 星河.
    filters.keyword = "  星河 ";
    filters.status = 3;
    filters.startDate = QDate(2025, 3, 1);
    filters.endDate = QDate(2025, 3, 10);
    EXPECT_EQ(salesQueryText(ledgerPageQuery(BusinessDetailKind::project, 2, filters)),
              "current=2&size=10&keyword=星河&lifecycleStatus=3&startDate=2025-03-01&endDate=2025-03-10");
    // A cleared keyword and a reset start date drop their keys rather than sending empty values.
    // For sales orders the status key is plain status, not lifecycleStatus.
    filters.keyword.clear();
    filters.status = 4;
    filters.startDate.reset();
    EXPECT_EQ(salesQueryText(ledgerPageQuery(BusinessDetailKind::salesOrder, 1, filters)), "current=1&size=10&status=4&endDate=2025-03-10");
    EXPECT_EQ(ledgerStatusOptions(BusinessDetailKind::salesOrder)[3].label, "履约中");
    EXPECT_EQ(ledgerStatusOptions(BusinessDetailKind::project)[2].label, "执行中");
    EXPECT_EQ(ledgerStatusOptions(BusinessDetailKind::project).size(), 7);
}

// The date edited last wins and the other end follows it, so that the range does not run
// backwards.
TEST(LedgerRowsTest, DateFiltersMoveTheOtherEnd)
{
    LedgerFilters filters;
    applyLedgerStartDate(filters, QDate(2025, 3, 10));
    // The new end, 1 March, lies before the start of 10 March, so the start is pulled back to 1
    // March as well.
    applyLedgerEndDate(filters, QDate(2025, 3, 1));
    EXPECT_EQ(filters.startDate, QDate(2025, 3, 1));
    EXPECT_EQ(filters.endDate, QDate(2025, 3, 1));
    // The same rule the other way round: a start of 2 April lies past the end of 1 March and
    // pushes the end to 2 April.
    applyLedgerStartDate(filters, QDate(2025, 4, 2));
    EXPECT_EQ(filters.endDate, QDate(2025, 4, 2));
    LedgerFilters open;
    applyLedgerEndDate(open, QDate(2025, 1, 1));
    // An end that was not set stays open; picking one date does not invent the other.
    EXPECT_FALSE(open.startDate);
}

TEST(LedgerRowsTest, CellsAndChipColours)
{
    WorkItem item;
    // The title is split at its first separator only, so the number is XM-1 and the name keeps the
    // second separator. A title without a separator, as further down, fills both cells with the
    // whole text.
    item.title = "XM-1 · 智慧园区 · 二期";
    item.partyLine = "客户：星河科技";
    item.amountLine = "项目金额：1,000 · 项目经理：张三";
    item.statusTag = "执行中";
    const LedgerCells cells = ledgerCells(item);
    EXPECT_EQ(cells.number, "XM-1");
    EXPECT_EQ(cells.name, "智慧园区 · 二期");
    // The customer cell loses its 客户： label, while the meta cell below takes the amount line
    // unchanged.
    EXPECT_EQ(cells.customer, "星河科技");
    EXPECT_EQ(cells.meta, item.amountLine);
    item.title = "无编号项目";
    EXPECT_EQ(ledgerCells(item).number, "无编号项目");
    EXPECT_EQ(ledgerCells(item).name, "无编号项目");

    // The last entry ends in a blank and gets the neutral grey instead of the green of 已完成: labels
    // are matched exactly, without trimming.
    const std::pair<const char *, const char *> colours[] = {
        {"履约中", "#245493"}, {"部分回款", "#D47A10"}, {"已驳回", "#C83B36"}, {"已完成", "#16845B"}, {"草稿", "#5F6C7B"}, {"已完成 ", "#5F6C7B"}};
    for (const auto &[label, colour] : colours)
        EXPECT_EQ(ledgerStatusChipColour(QString::fromUtf8(label)), colour) << label;
}

// Both rules take the approval code from an approval record if there is one and otherwise from the
// detail. Code 2 blocks both kinds, code 3 blocks the order but not the project, and project
// status 6 or 7 blocks the project alone.
TEST(BusinessDetailRulesTest, EditRulesReadMapCodesOnly)
{
    struct Case
    {
        const char *detail;
        const char *approvals;
        bool orderEditable;
        bool projectEditable;
    };
    // The first and third rows show the record outranking the detail: detail 1 with record 2 is
    // locked, detail 2 with record 1 is open. A code given as text, "6", counts like the number,
    // but a bare projectStatus of 7 does not lock. An empty detail allows no editing.
    const Case cases[] = {
        {R"({"id":1,"approvalStatus":{"code":1}})", R"([{"approvalStatus":{"code":2}}])", false, false},
        {R"({"id":1,"approvalStatus":{"code":3}})", "[]", false, true},
        {R"({"id":1,"approvalStatus":{"code":2}})", R"([{"approvalStatus":{"code":1}}])", true, true},
        {R"({"id":1,"approvalStatus":2})", "[]", true, true},  // a bare code counts as 0
        {R"({"id":1,"projectStatus":{"code":"6"}})", "[]", true, false},
        {R"({"id":1,"projectStatus":{"code":7}})", "[]", true, false},
        {R"({"id":1,"projectStatus":7})", "[]", true, true},
        {R"({})", "[]", false, false},
    };
    for (const Case &c : cases) {
        const BusinessDetailData data = salesDetail(c.detail, c.approvals);
        EXPECT_EQ(canEditSalesOrder(BusinessDetailKind::salesOrder, data), c.orderEditable) << c.detail << c.approvals;
        EXPECT_EQ(canEditProject(BusinessDetailKind::project, data), c.projectEditable) << c.detail << c.approvals;
    }
    // The kind has to match as well: data that would be editable as a project is refused when the
    // page shows a sales order.
    EXPECT_FALSE(canEditProject(BusinessDetailKind::salesOrder, salesDetail(R"({"id":1})")));
}

// The tab with the highest count opens first, and a fixed rank settles ties. With nothing to
// count, an order falls back to receivable and a project to acceptance.
TEST(BusinessDetailRulesTest, TabChoiceByCountsAndRanks)
{
    BusinessDetailData order;
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::salesOrder, order), "receivable");
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::project, order), "acceptance");
    // Receipts and invoices tie at 3 and receipts win; outbound then joins the tie at 3 and beats
    // both. Receivable takes over at 9.
    order.receiptTotal = 3;
    order.invoiceTotal = 3;
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::salesOrder, order), "receipt");
    order.outboundTotal = 3;
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::salesOrder, order), "outbound");
    order.receivableTotal = 9;
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::salesOrder, order), "receivable");

    BusinessDetailData project;
    // The acceptance count is the length of its record list, here 5. Approvals win with 7, and at
    // 5 against 5 acceptance ranks higher.
    for (int i = 0; i < 5; ++i)
        project.acceptanceRecords.append(Json::object());
    project.approvalTotal = 7;
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::project, project), "approval");
    project.approvalTotal = 5;
    EXPECT_EQ(chooseCollaborationTab(BusinessDetailKind::project, project), "acceptance");
}

// The stage is derived by precedence. A closed project comes first, then a milestone waiting for
// acceptance, and further down the progress status. Unlike the edit rules, the stage reads bare
// codes as well as codes inside an object.
TEST(BusinessDetailRulesTest, ProjectStageAndApprovalLabels)
{
    // A milestone at 100 percent that requires acceptance and has not received it, which is what
    // turns the stage into 待验收.
    const char *awaiting = R"({"acceptanceRequired":true,"accepted":false,"progressPercent":100})";
    struct Case
    {
        std::string detail;
        const char *approvals;
        const char *label;
    };
    // The first two rows share the waiting milestone, and project status 7 still overrides it. In
    // the last rows the text "null" counts as no status, and progress code 1, having no label
    // here, is shown as the number itself.
    const Case cases[] = {
        {std::string(R"({"projectStatus":7,"milestones":[)") + awaiting + "]}", "[]", "已关闭"},
        {std::string(R"({"approvalStatus":3,"milestones":[)") + awaiting + "]}", "[]", "待验收"},
        {R"({"approvalStatus":{"code":3}})", "[]", "执行中"},
        {R"({"approvalStatus":1,"projectStatus":1})", R"([{"approvalStatus":2}])", "立项中"},
        {R"({"progressStatus":{"code":5}})", "[]", "已完成"},
        {R"({"progressStatus":4})", "[]", "部分回款"},
        {R"({})", "[]", "待推进"},
        {R"({"progressStatus":"null"})", "[]", "待推进"},
        {R"({"progressStatus":1})", "[]", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(projectStageLabel(salesDetail(c.detail.c_str(), c.approvals)), QString::fromUtf8(c.label)) << c.detail;

    EXPECT_EQ(projectApprovalLabel(salesDetail(R"({"approvalStatus":{"code":3,"value":"已通过"}})", R"([{"approvalStatus":{"code":2,"value":"审批中"}}])")),
              "审批中");
    // A record whose status is null does not blank the label; the text falls back to the one in
    // the detail.
    EXPECT_EQ(projectApprovalLabel(salesDetail(R"({"approvalStatus":{"code":3,"value":"已通过"}})", R"([{"approvalStatus":null}])")), "已通过");
    EXPECT_EQ(salesOrderApprovalLabel(salesDetail("{}")), "-");

    // Each row gives the text, its stage colour and its approval colour. The two palettes differ:
    // 已取消 is red as a stage but grey as an approval, and 已驳回 is the reverse with blue for the
    // stage.
    const std::tuple<const char *, const char *, const char *> chips[] = {
        {"已完成", "#16834A", "#16834A"}, {"已取消", "#CF3E3E", "#64748B"}, {"执行中", "#3159B8", "#64748B"},
        {"已驳回", "#3159B8", "#CF3E3E"}, {"待提交", "#3159B8", "#D97706"}, {"草稿", "#3159B8", "#64748B"}};
    for (const auto &[text, stage, approval] : chips) {
        EXPECT_EQ(stageChipColour(QString::fromUtf8(text)), stage) << text;
        EXPECT_EQ(approvalChipColour(QString::fromUtf8(text)), approval) << text;
    }
}

TEST(BusinessDetailRulesTest, HeaderTextsAndMetrics)
{
    // A name of blanks counts as missing, so the title from the list is used; if that is empty
    // too, a fixed word for the kind stands in.
    EXPECT_EQ(detailTitle(BusinessDetailKind::project, json(R"({"projectName":" "})"), "列表标题"), "列表标题");
    EXPECT_EQ(detailTitle(BusinessDetailKind::project, json("{}"), ""), "项目详情");
    EXPECT_EQ(detailSubtitle(BusinessDetailKind::salesOrder, json(R"({"orderNo":"SO-1","partyName":"星河"})")), "订单编号：SO-1 · 客户：星河");
    // A part without a value is left out along with its separator, whereas the owner in the line
    // below keeps a placeholder text.
    EXPECT_EQ(detailSubtitle(BusinessDetailKind::project, json(R"({"partyName":"星河"})")), "客户：星河");
    EXPECT_EQ(detailAmountOwnerLine(BusinessDetailKind::salesOrder, json(R"({"totalAmount":1234.5})")),
              "订单金额 1,234.50 · 当前负责人 未设置负责人");

    // Four milestones, two of them finished: the first has its required acceptance, and the second
    // reached 100 percent without needing one. The entry at 40 and the empty one do not count,
    // which gives 2/4.
    const BusinessDetailData project = salesDetail(R"({"id":1,"totalAmount":1000,"milestones":[
        {"acceptanceRequired":true,"accepted":true},{"progressPercent":100},{"progressPercent":40},{}]})");
    const QList<DetailMetricValue> metrics = detailMetrics(BusinessDetailKind::project, project);
    ASSERT_EQ(metrics.size(), 4);
    EXPECT_EQ(metrics[0].value, "1,000");
    EXPECT_EQ(metrics[1].label, "里程碑进度");
    EXPECT_EQ(metrics[1].value, "2/4");
    EXPECT_EQ(metrics[3].label, "已开票");
    // Without a loaded detail there are no metrics at all, rather than four tiles of zeros.
    EXPECT_TRUE(detailMetrics(BusinessDetailKind::project, BusinessDetailData()).isEmpty());
}

TEST(BusinessDetailRulesTest, AcceptanceBodyIsTheWholeOrder)
{
    // Mixed input on purpose: numbers written as text, nulls, an unreadable amount, and fields
    // such as orderName and status that must not reach the body.
    const Json detail = json(R"({"orderName":"不发送","orderNo":"SO-9","partyId":"12","contractId":null,"ownerId":7,
        "totalAmount":"1000.50","deliveredAmount":300,"receivedAmount":"abc","status":{"code":4},"remark":null,
        "items":[{"id":"3","productId":5,"productName":"服务器","spec":"2U","quantity":"2","unitPrice":500.25,"amount":"1000.5","deliveryType":"物流"},
                 {"productName":null}]})");
    // Ids and amounts given as text turn into numbers, "12" into 12 and "1000.50" into 1000.5. The
    // unreadable "abc" and the absent invoiced amount become 0. An item with nothing but a null
    // name still gets its full set of fields.
    EXPECT_EQ(salesOrderAcceptanceBody(9, detail, true).dump(),
              R"({"id":9,"orderNo":"SO-9","partyId":12,"contractId":null,"ownerId":7,"totalAmount":1000.5,"deliveredAmount":300,)"
              R"("receivedAmount":0,"invoicedAmount":0,"accepted":true,"remark":"",)"
              R"("items":[{"id":3,"productId":5,"productName":"服务器","spec":"2U","quantity":2,"unitPrice":500.25,"amount":1000.5,"deliveryType":"物流"},)"
              R"({"id":null,"productId":null,"productName":"","spec":"","quantity":0,"unitPrice":0,"amount":0,"deliveryType":""}]})");
    // An empty detail gives an empty body instead of an order full of nulls and zeros, which would
    // overwrite the stored one if it were sent.
    EXPECT_TRUE(salesOrderAcceptanceBody(9, Json::object(), true).empty());
    // Numbers from text beyond the 64-bit range stay decimal numbers instead of turning into integers;
    // text beyond the decimal's range is no figure.
    const Json huge = salesOrderAcceptanceBody(9, json(R"({"totalAmount":"1e19","deliveredAmount":"-1e300","partyId":1e19})"), true);
    EXPECT_EQ(huge["totalAmount"], 1e19);
    EXPECT_EQ(huge["deliveredAmount"], 0);
    // An id outside the 64-bit range turns into null, not into a rounded number that could point
    // to another record. The same 1e19 is accepted as an amount above.
    EXPECT_TRUE(huge["partyId"].is_null());
}

TEST(MilestoneItemsTest, StatusLabelsAndColours)
{
    struct Case
    {
        const char *milestone;
        const char *label;
        const char *colour;
    };
    // Percent and flags may arrive as text: "150" counts as complete and "1" as acceptance
    // required, so that row waits for acceptance. An accepted milestone reads 已验收 if acceptance
    // was required and 已完成 if not. Status 6 marks 40 percent as overdue instead of running.
    const Case cases[] = {
        {R"({"accepted":true})", "已完成", "#2E7D32"},
        {R"({"progressPercent":"150","acceptanceRequired":"1"})", "待验收", "#1F4B8F"},
        {R"({"progressPercent":40,"status":6})", "已逾期", "#D06A6A"},
        {R"({"progressPercent":40,"status":{"code":2}})", "进行中 40%", "#1F4B8F"},
        {R"({"acceptanceRequired":true,"accepted":true})", "已验收", "#2E7D32"},
        {R"({})", "未开始", "#667085"},
    };
    for (const Case &c : cases) {
        const MilestoneItem item = milestoneItem(json(c.milestone));
        EXPECT_EQ(item.statusLabel, QString::fromUtf8(c.label)) << c.milestone;
        EXPECT_EQ(item.statusColour, c.colour) << c.milestone;
    }
    const MilestoneItem bare = milestoneItem(json("{}"));
    EXPECT_EQ(bare.name, "未命名里程碑");
    EXPECT_EQ(bare.metaLine, "责任人：- · 计划结束：-");
    EXPECT_EQ(bare.progressLine, "最新进度：暂无推进记录。");
}

TEST(MilestoneItemsTest, OrderAndSummaryCounts)
{
    // The list is shuffled so that input order cannot pass for sorting. Ids "10" and "9" share
    // date and percent, and 9 is expected first although it comes later here and would sort after
    // "10" as text.
    const QList<Json> milestones{
        json(R"({"id":"10","milestoneName":"晚","planEndDate":"2025-05-01","progressPercent":20})"),
        json(R"({"id":"9","milestoneName":"同日","planEndDate":"2025-05-01","progressPercent":20})"),
        json(R"({"id":1,"milestoneName":"未定日期","progressPercent":30})"),
        json(R"({"id":2,"milestoneName":"已完成","progressPercent":100})"),
        json(R"({"id":3,"milestoneName":"逾期零","progressPercent":0,"status":6})"),
        json(R"({"id":4,"milestoneName":"待验收","progressPercent":100,"acceptanceRequired":true})"),
        json(R"({"id":5,"milestoneName":"逾期中","progressPercent":40,"status":6,"planEndDate":"2025-06-01"})"),
    };
    QStringList names;
    const QList<MilestoneItem> items = buildMilestoneItems(milestones);
    for (const MilestoneItem &item : items)
        names << item.name;
    // Work waiting for acceptance leads, running milestones follow, the overdue one at 40 percent
    // stands before the one at 0, and finished work comes last.
    EXPECT_EQ(names, (QStringList{"待验收", "未定日期", "同日", "晚", "逾期中", "逾期零", "已完成"}));
    EXPECT_EQ(milestones.first().at("milestoneName"), "晚");  // the input stays as it was
    // The three groups add up to the total, 1 + 4 + 2 = 7. Waiting and overdue milestones have no
    // group of their own and are counted among running and not started.
    const MilestoneSummaryCounts counts = milestoneSummaryCounts(items);
    EXPECT_EQ(counts.total, 7);
    EXPECT_EQ(counts.done, 1);
    EXPECT_EQ(counts.running, 4);
    EXPECT_EQ(counts.notStarted, 2);
}

TEST(MilestoneProgressTest, InitialStatusAndReactions)
{
    // The stored status is 2, yet the draft opens with 3, since complete work that still needs
    // acceptance outranks the stored code. The status choice is locked in this state.
    MilestoneProgressDraft draft = startMilestoneProgress(json(R"({"acceptanceRequired":true,"progressPercent":100,"status":2})"));
    EXPECT_EQ(draft.status, 3);
    EXPECT_TRUE(milestoneStatusChoiceLocked(draft));
    milestoneAcceptanceSwitched(draft, true);
    EXPECT_EQ(draft.status, 4);
    // Going below 100 withdraws the acceptance, takes the status back to 2 and unlocks the choice.
    milestonePercentEdited(draft, "50");
    EXPECT_FALSE(draft.accepted);
    EXPECT_EQ(draft.status, 2);
    EXPECT_FALSE(milestoneStatusChoiceLocked(draft));
    milestonePercentEdited(draft, "abc");  // changes nothing but the text
    EXPECT_EQ(draft.status, 2);
    // Switching acceptance on replaces even the unreadable text "abc" with 100, because an
    // accepted milestone is complete.
    milestoneAcceptanceSwitched(draft, true);
    EXPECT_EQ(draft.percentText, "100");
    EXPECT_EQ(draft.status, 4);

    // Without required acceptance, 100 percent gives status 5 directly, 0 gives 1 and 30 gives 2.
    // A stored 6 is kept, also when its code is text, and an accepted flag alone gives 4.
    EXPECT_EQ(startMilestoneProgress(json(R"({"progressPercent":100})")).status, 5);
    EXPECT_EQ(startMilestoneProgress(json(R"({"progressPercent":0})")).status, 1);
    EXPECT_EQ(initialMilestoneStatus(json(R"({"status":{"code":"6"}})")), 6);
    EXPECT_EQ(initialMilestoneStatus(json(R"({"accepted":true})")), 4);
    EXPECT_EQ(initialMilestoneStatus(json(R"({"progressPercent":30})")), 2);
}

TEST(MilestoneProgressTest, SaveChecksAndBodies)
{
    MilestoneProgressDraft draft;
    // The report is filled in so that the percent is the only thing wrong in the loop below.
    draft.report = " 完成联调 ";
    // Empty text and the fraction 50.5 are refused as well; nothing is rounded or taken as 0.
    for (const char *bad : {"abc", "-1", "101", "", "50.5"}) {
        draft.percentText = bad;
        EXPECT_EQ(checkMilestoneProgress(draft).error, "完成进度必须是 0-100 的整数。") << bad;
    }
    draft.percentText = "100";
    EXPECT_TRUE(checkMilestoneProgress(draft).error.isEmpty());
    // A report of blanks counts as empty, so the valid percent of 100 is not enough to save.
    draft.report = "  ";
    EXPECT_EQ(checkMilestoneProgress(draft).error, "请填写本次推进记录。");

    struct Case
    {
        bool required;
        bool accepted;
        const char *percent;
        int chosen;
        const char *body;
    };
    // The percent corrects the chosen status: 40 with choice 3 is saved as 2, and 100 with choice
    // 2 as 5. An overdue choice of 6 stays at 40 and at 0. The accepted key is sent only where
    // acceptance is required, and " 70 " is trimmed to 70.
    const Case cases[] = {
        {false, false, "40", 3, R"({"progressPercent":40,"status":2,"progressRemark":"","logContent":"记录"})"},
        {false, false, "40", 6, R"({"progressPercent":40,"status":6,"progressRemark":"","logContent":"记录"})"},
        {false, false, "0", 6, R"({"progressPercent":0,"status":6,"progressRemark":"","logContent":"记录"})"},
        {false, false, "100", 2, R"({"progressPercent":100,"status":5,"progressRemark":"","logContent":"记录"})"},
        {true, true, "100", 3, R"({"progressPercent":100,"status":4,"progressRemark":"","logContent":"记录","accepted":true})"},
        {true, false, " 70 ", 1, R"({"progressPercent":70,"status":2,"progressRemark":"","logContent":"记录","accepted":false})"},
    };
    for (const Case &c : cases) {
        MilestoneProgressDraft d;
        d.acceptanceRequired = c.required;
        d.accepted = c.accepted;
        d.percentText = c.percent;
        d.status = c.chosen;
        d.report = "记录";
        EXPECT_EQ(checkMilestoneProgress(d).body.dump(), c.body) << c.percent << " " << c.chosen;
    }
}

TEST(MilestoneProgressTest, LogEntryTexts)
{
    // Acceptance outranks the stored percent, so 30 is shown as 100%. The status text comes from
    // the value beside the code, and the missing time, remark and content each get their own
    // placeholder.
    const MilestoneLogEntryText text = milestoneLogEntryText(json(R"({"progressPercent":30,"accepted":true,"status":{"code":4,"value":"已验收"}})"));
    EXPECT_EQ(text.percent, "100%");
    EXPECT_EQ(text.time, "-");
    EXPECT_EQ(text.statusLine, "状态：已验收 · 验收：已验收");
    EXPECT_EQ(text.remarkLine, "状态摘要：无");
    EXPECT_EQ(text.contentLine, "本次记录：无");
}
