// The rules of the project and sales-order forms: amounts, edit modes, the linked-contract check,
// milestone and line reading and writing, the checks and both save bodies.
#include "app/business/sales/forms/linked_contract.h"
#include "app/business/sales/forms/project_form_values.h"
#include "app/business/sales/forms/sales_order_values.h"

#include <gtest/gtest.h>

using namespace kestrin::business;

namespace {

// Json::parse throws on malformed text, so a typing slip in one of the raw literals below ends the
// test with an error and cannot pass as an empty record.
Json salesFormJson(const char *text)
{
    return Json::parse(text);
}

}  // namespace

TEST(ProjectFormRules, AmountTextAndEditModes)
{
    // A server's number read exactly and rounded half away from zero once; any size.
    struct AmountCase { const char *json; const char *text; };
    // The expected text drops the decimals of a whole result and otherwise shows two: 0.999 rounds
    // to 1.00 and reads "1", while 1200.5 reads "1200.50". 1.005 must become 1.01 although the
    // nearest double lies just under it, and 1e19 is beyond a signed 64-bit integer. A JSON string
    // that is no number counts as 0.
    const AmountCase amounts[] = {{"1200", "1200"},   {"0", "0"},       {"1200.5", "1200.50"}, {"1234.567", "1234.57"},
                                  {"0.999", "1"},     {"1.005", "1.01"}, {"2.675", "2.68"},    {"-3.1", "-3.10"},
                                  {"1e19", "10000000000000000000"},     {"\"x\"", "0"}};
    for (const AmountCase &c : amounts)
        EXPECT_EQ(projectAmountText(readFormAmount(Json::parse(c.json))), c.text) << c.json;

    // Statuses as {code, value} maps and as plain numbers read alike; absent ones default to 1, 1, 0.
    struct ModeCase { const char *record; ProjectEditMode mode; int approval; };
    // An approval status of 2 locks a project even in status 1, and approval 3 moves status 1 on
    // to execution. Project status 3 means execution with no approval given. Statuses 6 and 7
    // lock, and the code "6" written as text is read like a number.
    const ModeCase modes[] = {
        {R"({})", ProjectEditMode::full, 0},
        {R"({"projectStatus":{"code":1,"value":"草稿"},"approvalStatus":{"code":1}})", ProjectEditMode::full, 1},
        {R"({"projectStatus":1,"approvalStatus":3})", ProjectEditMode::execution, 3},
        {R"({"projectStatus":{"code":3},"approvalStatus":{"code":3}})", ProjectEditMode::execution, 3},
        {R"({"projectStatus":3})", ProjectEditMode::execution, 0},
        {R"({"projectStatus":1,"approvalStatus":2})", ProjectEditMode::locked, 2},
        {R"({"projectStatus":{"code":"6"}})", ProjectEditMode::locked, 0},
        {R"({"projectStatus":7,"approvalStatus":{"code":4}})", ProjectEditMode::locked, 4},
    };
    for (const ModeCase &c : modes) {
        ProjectFormValues values;
        // The id makes this a stored project. Without one, mode() answers full whatever the
        // statuses are, and the execution and locked rows would fail.
        values.projectId = 9;
        MilestoneDrafts milestones;
        // The record goes through the same reader as a real load, so the expected modes cover the
        // reading of the statuses together with the rule built on them.
        applyProjectRecord(salesFormJson(c.record), values, milestones);
        EXPECT_EQ(values.mode(), c.mode) << c.record;
        EXPECT_EQ(values.statuses.approvalStatus, c.approval) << c.record;
    }
    // A project without an id has not been stored yet, so even approval status 2 leaves it fully
    // editable.
    ProjectFormValues fresh;
    fresh.statuses.approvalStatus = 2;
    EXPECT_EQ(fresh.mode(), ProjectEditMode::full);

    // The second value is the project status and the third the approval status. With {1, 1, 2} the
    // approval locks the form and with {1, 6, 0} the project status does, so one locked mode has
    // two texts.
    ProjectStatuses approving{1, 1, 2};
    EXPECT_EQ(editRuleBanner(ProjectEditMode::locked, approving, true).text, "审批中，暂不可编辑。");
    EXPECT_EQ(editRuleBanner(ProjectEditMode::locked, {1, 6, 0}, true).text, "项目已完成或已关闭，不可编辑。");
    EXPECT_EQ(editRuleBanner(ProjectEditMode::locked, {}, true).background, QColor(0xFFF7ED));
    EXPECT_EQ(editRuleBanner(ProjectEditMode::full, {}, false).foreground, QColor(0x027A48));
    // The last argument says whether the milestones are still untouched. It adds the clause about
    // adjusting the milestone plan, so the banner offers that just while canEditMilestones below
    // allows it.
    EXPECT_EQ(editRuleBanner(ProjectEditMode::execution, {}, true).text,
              "执行阶段仅可改项目经理、结束日期、项目内容；里程碑未开始时可继续调整里程碑计划。");
    EXPECT_EQ(editRuleBanner(ProjectEditMode::execution, {}, false).text, "执行阶段仅可改项目经理、结束日期、项目内容。");
    EXPECT_EQ(editRuleBanner(ProjectEditMode::execution, {}, false).border, QColor(0xBFDBFE));
    // In execution the untouched flag decides. In locked mode it makes no difference, so untouched
    // milestones stay closed there too.
    EXPECT_TRUE(canEditMilestones(ProjectEditMode::execution, true));
    EXPECT_FALSE(canEditMilestones(ProjectEditMode::execution, false));
    EXPECT_FALSE(canEditMilestones(ProjectEditMode::locked, true));
}

TEST(ProjectFormRules, LinkedContractLabelsAndCheck)
{
    // The name wins over the code. A name of blanks counts as missing, so the second record falls
    // back to its code, which it carries under the shorter key "code".
    EXPECT_EQ(partyOptionLabel(salesFormJson(R"({"partyName":"N","partyCode":"C"})")), "N");
    EXPECT_EQ(partyOptionLabel(salesFormJson(R"({"partyName":" ","code":"C"})")), "C");
    // Name and number are joined with full-width brackets. With one of them missing the other
    // stands alone, without empty brackets, and the short keys "name" and "code" are accepted as
    // well.
    EXPECT_EQ(contractOptionLabel(salesFormJson(R"({"contractName":"N","contractNo":"C"})")), "N（C）");
    EXPECT_EQ(contractOptionLabel(salesFormJson(R"({"name":"N"})")), "N");
    EXPECT_EQ(contractOptionLabel(salesFormJson(R"({"code":"C"})")), "C");

    struct ApprovalCase { const char *record; const char *text; };
    // A missing status and code 1 both read as not reviewed. Code 5 has no fixed wording in this
    // table, so the server's own value is shown for it.
    const ApprovalCase approvals[] = {{R"({})", "未审核"}, {R"({"approvalStatus":{"code":2}})", "审核中"},
                                      {R"({"approvalStatus":{"code":"3"}})", "已审核通过"},
                                      {R"({"approvalStatus":{"code":4}})", "审核未通过"},
                                      {R"({"approvalStatus":{"code":5,"value":"已撤回"}})", "已撤回"},
                                      {R"({"approvalStatus":{"code":1}})", "未审核"}};
    for (const ApprovalCase &c : approvals)
        EXPECT_EQ(contractApprovalText(salesFormJson(c.record)), c.text) << c.record;

    // A fixed day keeps the expiry checks independent of the date on which the tests run.
    const QDate today(2026, 12, 16);
    // The expiry day itself still counts as valid, and a time after the date is ignored. Expiry
    // starts the day after: 2026-12-15 is expired on the 16th. Empty or unreadable text never
    // expires a contract.
    EXPECT_FALSE(isContractExpired("2026-12-16", today));
    EXPECT_FALSE(isContractExpired("2026-12-16T00:00:00", today));
    EXPECT_TRUE(isContractExpired("2026-12-15", today));
    EXPECT_FALSE(isContractExpired("", today));
    EXPECT_FALSE(isContractExpired("soon", today));

    // Status 3 expiring today is usable; expired yesterday it is blocked and named by its text.
    LinkedContractChoice choice;
    choice.contractId = 5;
    choice.today = today;
    // The blanks around the date are trimmed before it is read. The second record may be an empty
    // object, in which case the facts come from the first one alone.
    choice.facts = LinkedContractFacts::fromRecords(
        salesFormJson(R"({"status":{"code":3,"value":"执行中"},"expireDate":" 2026-12-16 "})"), Json::object());
    EXPECT_FALSE(choice.blocked());
    // Changing today is enough to flip the answer, because blocked() compares the dates when it is
    // called and the facts need not be built again.
    choice.today = today.addDays(1);
    EXPECT_TRUE(choice.blocked());
    // The wide form puts reason, contract status and approval into one sentence. The status still
    // reads 执行中, since that is the record's own text, and the approval missing from the record
    // reads 未审核.
    EXPECT_EQ(wideContractWarning(choice), "关联合同已过有效期（截至：2026-12-16）；当前合同状态：执行中；审批状态：未审核");
    // The compact form gets a pair: the first part is the advice, worded for the kind of document,
    // and the second is the status line.
    EXPECT_EQ(compactContractWarning(choice, LinkedDocument::salesOrder).first,
              "关联合同已过有效期（截至：2026-12-16），可先保存订单草稿，但继续推进前需先处理合同续签、结项或关闭。");

    // A plain-number status gives no code: blocked, "未生效" while not expired.
    choice.today = today;
    // The two records complete each other: the status comes from the first and the approval from
    // the second, and both show up in the warning.
    choice.facts = LinkedContractFacts::fromRecords(salesFormJson(R"({"status":3})"),
                                                    salesFormJson(R"({"approvalStatus":{"code":2}})"));
    EXPECT_TRUE(choice.blocked());
    EXPECT_EQ(wideContractWarning(choice), "关联合同尚未进入可执行状态；当前合同状态：未生效；审批状态：审核中");
    const auto compact = compactContractWarning(choice, LinkedDocument::project);
    EXPECT_EQ(compact.first, "挂合同的项目必须先等合同审批通过并进入执行中，才能继续推进项目。");
    EXPECT_EQ(compact.second, "当前合同状态：未生效；审批状态：审核中");
    // With neither a code nor a text for the status, the word follows the expiry date: 未生效 before
    // it has passed, 执行中 afterwards.
    choice.facts.expireDate = "2020-01-01";
    EXPECT_EQ(choice.statusWord(), "执行中");
    // Turning the contract switch off lifts the block although the expired facts are still held in
    // the choice.
    choice.hasContract = false;
    EXPECT_FALSE(choice.blocked());
}

TEST(ProjectFormRules, MilestonesReadWriteAndEmployees)
{
    MilestoneDrafts milestones;
    // The first entry mixes the forms a server may send: numbers as text, blanks around words and
    // a time behind a date. The second is no object at all and still has to give a row, so that
    // rows and entries stay aligned.
    milestones.takeRecordMilestones(salesFormJson(R"([
        {"id":"4","milestoneName":" 设计 ","responsibleEmployeeId":7,"responsibleEmployeeName":"A","planStartDate":"2026-01-02",
         "planEndDate":"2026-02-03T08:00:00","planAmount":1234.567,"actualAmount":"0","progressPercent":"40",
         "progressRemark":" r ","status":{"code":2},"acceptanceRequired":"true","accepted":true},
        "not a map"])"));
    ASSERT_EQ(milestones.rows().size(), 2);
    // Row keys start at 0 and follow the order of the entries. A row read without a status gets 0,
    // unlike a newly added row, which starts in status 1.
    EXPECT_EQ(milestones.rows()[1].rowKey, 1);
    EXPECT_EQ(milestones.rows()[1].status, 0);
    // The first row is already in status 2, and one started milestone is enough to make the answer
    // false.
    EXPECT_FALSE(milestones.allMilestonesUntouched());
    // The dump is compared as text, so the order of the keys counts too. The amount 1234.567 is
    // sent as 1234.57, the time is cut from the end date, and the text "true" is not taken as a
    // boolean, so acceptanceRequired becomes false. The row key is not sent.
    EXPECT_EQ(milestones.toJson()[0].dump(),
              R"({"id":4,"milestoneName":"设计","responsibleEmployeeId":7,"responsibleEmployeeName":"A","planStartDate":"2026-01-02","planEndDate":"2026-02-03","planAmount":1234.57,"actualAmount":0.0,"progressPercent":40,"progressRemark":"r","status":2,"acceptanceRequired":false,"accepted":true})");
    EXPECT_EQ(milestones.toJson()[1].dump(),
              R"({"milestoneName":"","responsibleEmployeeId":null,"responsibleEmployeeName":"","planStartDate":null,"planEndDate":null,"planAmount":0.0,"actualAmount":0.0,"progressPercent":0,"progressRemark":"","status":0,"acceptanceRequired":false,"accepted":false})");

    // Row keys only grow; the last row removed leaves a new one.
    milestones.removeMilestone(0);
    // The argument is a row key, not a position: after the first removal the remaining row stands
    // at position 0 but still has key 1. The replacement row gets key 2, so a key held by the
    // screen never points to another row.
    milestones.removeMilestone(1);
    ASSERT_EQ(milestones.rows().size(), 1);
    EXPECT_EQ(milestones.rows()[0].rowKey, 2);
    EXPECT_TRUE(milestones.allMilestonesUntouched());
    // Messages count positions from 1, not keys, so the row with key 2 is called the first
    // milestone.
    EXPECT_EQ(milestones.checkMessage(), "请完善第 1 个里程碑名称");
    milestones.updateMilestone(2, [](MilestoneDraft row) { row.milestoneName = "M"; return row; });
    EXPECT_EQ(milestones.checkMessage(), "请选择第 1 个里程碑责任人");
    milestones.updateMilestone(2, [](MilestoneDraft row) { row.responsibleEmployeeId = 3; return row; });
    // The first row is complete by now, so the check moves on to the new one. The check stops at
    // the first row with something missing.
    milestones.addMilestone();
    EXPECT_EQ(milestones.checkMessage(), "请完善第 2 个里程碑名称");

    // Five entries give three options: the one with id 0 and the one without any name are dropped.
    // The name may come from displayName, legalName or name.
    const QList<SelectOption> options = employeeOptionsOf(salesFormJson(R"({"data":{"records":[
        {"employeeId":1,"displayName":"A","deptName":"B","positionName":"C"},
        {"employeeId":2,"legalName":" L ","positionName":"P"},
        {"employeeId":3,"name":"N","deptName":" "},
        {"employeeId":0,"name":"zero"},{"employeeId":4}]}})"));
    ASSERT_EQ(options.size(), 3);
    // Department and position are joined by a slash and set off from the name by a dot. A blank
    // part takes its separator with it, so employee 3 shows the bare name.
    EXPECT_EQ(options[0].label, "A · B / C");
    EXPECT_EQ(options[1].label, "L · P");
    EXPECT_EQ(options[2].label, "N");
    // This undoes the label: the part before the dot is taken and trimmed. A label without the dot
    // is returned whole.
    EXPECT_EQ(personNameOfLabel(" A · B / C "), "A");
    EXPECT_EQ(personNameOfLabel("Solo"), "Solo");
}

TEST(ProjectFormRules, ChecksInOrder)
{
    ProjectFormValues values;
    MilestoneDrafts milestones;
    milestones.ensureOneRow();
    ReceivablePlanDrafts plans;
    plans.resetFirstReceivablePlans();
    // The lambda captures by reference, so each call judges the current state of all three
    // objects. Each correction below uncovers the next message, which pins the order of the
    // checks.
    const auto check = [&] { return validateProjectForm(values, milestones, plans).value_or("none"); };

    EXPECT_EQ(check(), "请输入项目名称");
    values.name = " P ";
    EXPECT_EQ(check(), "请选择客户");
    values.customerId = 2;
    // The contract switch is on by default, so a new form without a contract id stops here until
    // one is chosen or the switch is turned off.
    EXPECT_EQ(check(), "已选择“有合同”时，必须挂接对应合同");
    values.hasContract = false;
    values.amountText = "abc";
    EXPECT_EQ(check(), "项目金额格式不正确");
    values.amountText = "0";
    EXPECT_EQ(check(), "项目金额必须大于 0");
    values.amountText = "1000";
    EXPECT_EQ(check(), "请完善第 1 个里程碑名称");
    milestones.updateMilestone(0, [](MilestoneDraft row) { row.milestoneName = "M"; row.responsibleEmployeeId = 1; return row; });
    EXPECT_EQ(check(), "第 1 条回款计划金额必须大于 0");
    // copyPlanDraft returns the row with the given amount and date replaced. An omitted date keeps
    // the old one, and std::nullopt for the amount keeps the amount.
    plans.updatePlanRow(0, [](ReceivablePlanDraft row) { return copyPlanDraft(row, *Quantity::parse("600"), QDate(2027, 1, 1)); });
    plans.addPlanRow();
    plans.updatePlanRow(1, [](ReceivablePlanDraft row) { return copyPlanDraft(row, *Quantity::parse("500")); });
    // The plans already add up to 1100 against 1000 here, but the missing date is reported first:
    // the total is checked after the single rows.
    EXPECT_EQ(check(), "请选择第 2 条回款计划日期");
    plans.updatePlanRow(1, [](ReceivablePlanDraft row) { return copyPlanDraft(row, std::nullopt, QDate(2027, 2, 1)); });
    EXPECT_EQ(check(), "项目回款计划总金额不能大于项目金额");
    // 1000 - (600 + 500) = -100, and the minus is kept so that the form can show by how much the
    // plans go over.
    EXPECT_EQ(formatTwoDecimals(plans.signedUnplannedAmount(values.amount())), "-100.00");
    plans.updatePlanRow(1, [](ReceivablePlanDraft row) { return copyPlanDraft(row, *Quantity::parse("400.01")); });
    EXPECT_EQ(check(), "项目回款计划总金额不能大于项目金额");  // a cent over the amount is over it
    // 600 + 400 equals the project amount exactly, and that is allowed.
    plans.updatePlanRow(1, [](ReceivablePlanDraft row) { return copyPlanDraft(row, *Quantity::parse("400")); });
    EXPECT_EQ(check(), "none");
    plans.setPlansEnabled(false);
    // An amount of zero would fail the check for the second plan, but with the plans switched off
    // their rows are not looked at.
    plans.updatePlanRow(1, [](ReceivablePlanDraft row) { return copyPlanDraft(row, Quantity{}); });
    EXPECT_EQ(check(), "none");

    // In execution the locked fields and plans never block; editable milestones still do.
    ProjectFormValues running;
    running.projectId = 8;
    // Project status 3 together with the id puts the form in execution. Name, customer and amount
    // are left empty on purpose: the user cannot edit them in this mode, so they must not hold up
    // a save.
    running.statuses = {2, 3, 3};
    ReceivablePlanDrafts lockedPlans;
    lockedPlans.resetFirstReceivablePlans();
    MilestoneDrafts fresh;
    fresh.ensureOneRow();
    EXPECT_EQ(validateProjectForm(running, fresh, lockedPlans), "请完善第 1 个里程碑名称");
    // Status 2 means the milestones are no longer untouched, which closes them for editing. The
    // name is still empty, but it no longer blocks.
    fresh.updateMilestone(0, [](MilestoneDraft row) { row.status = 2; return row; });
    EXPECT_EQ(validateProjectForm(running, fresh, lockedPlans), std::nullopt);
    // The plans are still switched on, yet the mode keeps them from being written.
    EXPECT_FALSE(projectPlansWritable(running, lockedPlans));
}

TEST(ProjectFormRules, SaveBodiesOnCreateAndEdit)
{
    ProjectFormValues values;
    MilestoneDrafts milestones;
    milestones.ensureOneRow();
    // Just the fields that matter are set. Status 1 and acceptanceRequired true in the expected
    // body are the defaults of a new row.
    milestones.updateMilestone(0, [](MilestoneDraft row) {
        row.milestoneName = " 验收 ";
        row.responsibleEmployeeId = 5;
        row.responsibleEmployeeName = "A";
        row.planEndDate = QDate(2027, 3, 1);
        return row;
    });
    values.name = " 智慧园区 ";
    values.customerId = 2;
    values.contractId = 11;
    values.managerId = std::nullopt;
    // Blanks and the thousands comma are accepted as typed, and the body carries the plain number
    // 1000.01.
    values.amountText = " 1,000.01 ";
    values.startDate = QDate(2027, 1, 1);
    values.content = " 内容 ";
    // A new project sends neither an id nor a project number, and its milestone has no id either.
    // Unset dates and the missing manager go out as null instead of being left out.
    EXPECT_EQ(projectSaveBody(values, milestones).dump(),
              R"({"projectName":"智慧园区","partyId":2,"contractId":11,"managerId":null,"totalAmount":1000.01,"progressStatus":1,"projectStatus":1,"startDate":"2027-01-01","endDate":null,"remark":"内容","milestones":[{"milestoneName":"验收","responsibleEmployeeId":5,"responsibleEmployeeName":"A","planStartDate":null,"planEndDate":"2027-03-01","planAmount":0.0,"actualAmount":0.0,"progressPercent":0,"progressRemark":"","status":1,"acceptanceRequired":true,"accepted":false}]})");

    // An edited project in execution whose status came as a plain 3 is written back as read.
    ProjectFormValues edited;
    edited.projectId = 8;
    MilestoneDrafts none;
    // The milestones arrive as an object, not a list, and give no rows at all. The null contract
    // id turns the contract switch off, and the party id "2" is read from text.
    applyProjectRecord(salesFormJson(R"({"projectNo":" P-1 ","projectName":"X","partyId":"2","contractId":null,"managerId":4,
        "totalAmount":"1200","progressStatus":{"code":2},"projectStatus":3,"approvalStatus":{"code":3},"milestones":{}})"),
                       edited, none);
    EXPECT_EQ(edited.amountText, "1200");
    EXPECT_FALSE(edited.hasContract);
    EXPECT_TRUE(none.rows().isEmpty());
    edited.contractId = 99;  // the switch is off: never sent
    EXPECT_EQ(projectSaveBody(edited, none).dump(),
              R"({"id":8,"projectNo":"P-1","projectName":"X","partyId":2,"contractId":null,"managerId":4,"totalAmount":1200.0,"progressStatus":2,"projectStatus":3,"startDate":null,"endDate":null,"remark":"","milestones":[]})");
}

TEST(SalesOrderFormRules, LinesMathsAndChecks)
{
    SalesOrderLines lines;
    lines.resetToOneLine();
    // A new line starts with quantity 1 and price 0. The price text shows a whole number without
    // decimals, while the total is shown with two.
    EXPECT_EQ(lines.lines()[0].quantity.shortestText(), "1");
    EXPECT_EQ(planAmountText(lines.lines()[0].unitPrice), "0");
    EXPECT_EQ(planFigureText(lines.salesOrderTotal()), "0.00");

    // The exact product rounded half away from zero once: doubles gave 3.01 and 8.02 here.
    struct AmountCase { const char *quantity; const char *price; const char *amount; };
    // Worked products: 1.5 × 2.01 = 3.015 gives 3.02, 3 × 2.675 = 8.025 gives 8.03, and 0.333 × 3
    // = 0.999 gives 1.
    const AmountCase amounts[] = {{"2", "12.5", "25"},     {"3", "0.5", "1.5"},   {"0.333", "3", "1"}, {"1", "0.005", "0.01"},
                                  {"0", "9", "0"},         {"1.5", "2.01", "3.02"}, {"3", "2.675", "8.03"}, {"2.125", "10", "21.25"}};
    // An amount that cannot be computed is replaced by 9, which no row expects, so it shows up as
    // a failure.
    for (const AmountCase &c : amounts)
        EXPECT_EQ(lineAmount({0, {}, {}, {}, *Quantity::parse(c.quantity), *Quantity::parse(c.price), {}}).value_or(Quantity{9, 0}).shortestText(), c.amount)
            << c.quantity << " × " << c.price;
    // The quantity sent is the one the amount was computed from.
    const Json sent = salesOrderLineToJson({0, {}, {}, {}, *Quantity::parse("2.125"), *Quantity::parse("10"), {}});
    EXPECT_EQ(sent["quantity"].dump(), "2.125");
    EXPECT_EQ(sent["amount"].dump(), "21.25");

    struct CheckCase { const char *name; const char *quantity; const char *price; const char *message; };
    // The limit applies to the product: 10000000 × 1000000 = 10^13 is refused, while 1000000 ×
    // 9999999, just below it, passes. A price of 0 is allowed, a quantity of 0 is not.
    const CheckCase checks[] = {{"  ", "1", "0", "请完善第 1 条明细的商品名称"},
                                {"A", "0", "1", "第 1 条明细的数量必须大于 0"},
                                {"A", "1", "-0.01", "第 1 条明细的单价不能小于 0"},
                                // Each figure reads, but their product is no amount: it is never sent.
                                {"A", "9999999999999", "9999999999999", "第 1 条明细：金额超出范围"},
                                {"A", "10000000", "1000000", "第 1 条明细：金额超出范围"},
                                {"A", "1000000", "9999999", "none"},
                                {"A", "1", "0", "none"}};
    for (const CheckCase &c : checks) {
        // The same line is overwritten in each round. The last case leaves it valid, which the
        // check after the loop needs in order to reach the second line.
        lines.updateOrderLine(lines.lines()[0].rowKey, [&](SalesOrderLine line) {
            line.productName = c.name;
            line.quantity = *Quantity::parse(c.quantity);
            line.unitPrice = *Quantity::parse(c.price);
            return line;
        });
        EXPECT_EQ(lines.checkMessage().value_or("none"), c.message) << c.name << c.quantity << c.price;
    }
    lines.addOrderLine();
    EXPECT_EQ(lines.checkMessage(), "请完善第 2 条明细的商品名称");

    SalesOrderValues values;
    ReceivablePlanDrafts plans;
    plans.resetFirstReceivablePlans();
    // The order of the checks is customer, contract, lines, plans. The second line added above is
    // still unnamed, so it is reported once the first two are settled.
    const auto check = [&] { return validateSalesOrder(values, lines, plans).value_or("none"); };
    EXPECT_EQ(check(), "请选择客户");
    values.partyId = 1;
    EXPECT_EQ(check(), "已选择“有合同”时，必须挂接对应合同");
    values.hasContract = false;
    EXPECT_EQ(check(), "请完善第 2 条明细的商品名称");
    lines.removeOrderLine(lines.lines()[1].rowKey);
    // 2 × 50 makes an order total of 100, against which the plan amounts of 100 and 100.01 are
    // then measured.
    lines.updateOrderLine(lines.lines()[0].rowKey, [](SalesOrderLine line) { line.quantity = Quantity{2, 0}; line.unitPrice = Quantity{50, 0}; return line; });
    EXPECT_EQ(check(), "第 1 条回款计划金额必须大于 0");
    plans.updatePlanRow(plans.rows()[0].rowKey, [](ReceivablePlanDraft row) { return copyPlanDraft(row, *Quantity::parse("100"), QDate(2027, 1, 1)); });
    EXPECT_EQ(check(), "none");
    plans.updatePlanRow(plans.rows()[0].rowKey, [](ReceivablePlanDraft row) { return copyPlanDraft(row, *Quantity::parse("100.01")); });
    EXPECT_EQ(check(), "订单回款计划总金额不能大于订单总金额");
    plans.setPlansEnabled(false);
    EXPECT_EQ(check(), "none");
}

TEST(SalesOrderFormRules, RecordAndSaveBodies)
{
    SalesOrderValues values;
    SalesOrderLines lines;
    // The stored line amount 999 is there to be ignored: the body computes 2 × 12.5 = 25 anew. The
    // second line gives 0.335, rounded to 0.34, so the total is 25.34.
    applySalesOrderRecord(salesFormJson(R"({"orderNo":" SO-1 ","partyId":"3","contractId":12,"ownerId":null,
        "deliveredAmount":"10.006","receivedAmount":2,"invoicedAmount":null,"accepted":"true","remark":" r ",
        "items":[{"id":5,"productName":" 服务器 ","spec":"X1","quantity":"2","unitPrice":12.5,"amount":999,"deliveryType":" 上门 "},
                 {"productName":"安装","quantity":1,"unitPrice":0.335}]})"),
                          values, lines);
    values.orderId = 7;
    // The contract id in the record turns the switch on. The text "true" is not a boolean, so
    // accepted stays false.
    EXPECT_TRUE(values.hasContract);
    EXPECT_FALSE(values.accepted);
    ASSERT_EQ(lines.lines().size(), 2);
    EXPECT_EQ(lines.lines()[1].rowKey, 1);
    // Totals and amounts are rounded to two decimals, so 10.006 becomes 10.01, but the unit price
    // goes out as read, 0.335. The missing delivered type and spec become empty texts, and the
    // line without an id is sent without one.
    EXPECT_EQ(salesOrderSaveBody(values, lines).dump(),
              R"({"id":7,"orderNo":"SO-1","partyId":3,"contractId":12,"ownerId":null,"totalAmount":25.34,"deliveredAmount":10.01,"receivedAmount":2.0,"invoicedAmount":0.0,"accepted":false,"remark":"r","items":[{"id":5,"productName":"服务器","spec":"X1","quantity":2.0,"unitPrice":12.5,"amount":25.0,"deliveryType":"上门"},{"productName":"安装","spec":"","quantity":1.0,"unitPrice":0.335,"amount":0.34,"deliveryType":""}]})");

    // A new order: no id, empty number, null contract while the switch is off.
    SalesOrderValues created;
    created.partyId = 3;
    created.hasContract = false;
    created.contractId = 12;
    SalesOrderLines one;
    // Anything but a list still leaves one default line, so the form has a card to fill in.
    one.takeRecordItems(Json("not a list"));
    ASSERT_EQ(one.lines().size(), 1);
    EXPECT_EQ(salesOrderSaveBody(created, one).dump(),
              R"({"orderNo":"","partyId":3,"contractId":null,"ownerId":null,"totalAmount":0.0,"deliveredAmount":0.0,"receivedAmount":0.0,"invoicedAmount":0.0,"accepted":false,"remark":"","items":[{"productName":"","spec":"","quantity":1.0,"unitPrice":0.0,"amount":0.0,"deliveryType":""}]})");
}
