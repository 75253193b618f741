// The payroll page while its loads and saves are still running or have failed: nothing is written
// that was not read, a save or submission keeps the month it started on, discarded edits stay
// discarded, and a second press starts no second flow.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

namespace payroll_in_flight_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_in_flight_test {

using Leave = ScriptedPayrollPrompts::Leave;

// May 2026 of the demonstration data; 陈晓's stored May adjustment also holds initial cumulative values.
class PayrollInFlight : public PayrollStateTest
{
protected:
    void SetUp() override
    {
        Json &may = payroll.data().adjustments["2026-05"][0];
        may["initialCumulativeIncome"] = 50000;
        may["initialCumulativeTaxPaid"] = 300;
        // The stored tax is the one computed with these values, so the sheet opens unchanged.
        payroll.data().records["2026-05"][0]["deductionValues"]["personal-tax"] = 2772.1;
    }

    int requestCount(const QString &line) const { return int(payroll.log().count(line)); }
};

TEST_F(PayrollInFlight, ATaxSaveWithoutTheMonthsStoredTaxDataSendsNothingAndKeepsTheTypedCells)
{
    payroll.fail("GET /tax-adjustments/batch", "服务繁忙");
    openManagement();
    EXPECT_TRUE(messages->texts.contains("!服务繁忙"));
    server.clearRequests();

    state->editTaxCell(1, "additional", "2000");
    state->editSheetCell("1:remark", "改");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
    EXPECT_EQ(lastOf(messages->texts), "!个税数据未加载，无法保存（个税数据读取失败：服务繁忙）。"
                                       "请点击“重新读取个税数据”，已填写的内容会保留");
    EXPECT_EQ(taxCell("1:tax:additional"), "2000");
    EXPECT_TRUE(state->taxDirty());
    EXPECT_TRUE(state->sheetDirty());

    // 初始化累计数 offers nothing it would have to make up.
    prompts->cumulativeAnswer.reset();
    run(state->writeInitialCumulativeValues());
    EXPECT_TRUE(prompts->cumulativeOffered.isEmpty());
    EXPECT_EQ(lastOf(messages->texts), "!个税数据未加载，请点击“重新读取个税数据”后再试");
    // Nor does copying last month's deductions make the unknown month look read.
    prompts->confirmations.enqueue(true);
    run(state->copyPreviousMonthDeductions());
    EXPECT_FALSE(state->taxDataReady());
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_TRUE(writes().isEmpty());

    // Once the data reads, the typed text is kept and the save sends it beside the stored values.
    payroll.clearFailures();
    run(state->runPayrollRecomputeOnce(false, true));
    settle();
    state->editTaxCell(1, "additional", "2000");
    prompts->cumulativeAnswer.reset();
    run(state->writeInitialCumulativeValues());
    ASSERT_EQ(prompts->cumulativeOffered.size(), 1);
    ASSERT_EQ(prompts->cumulativeOffered[0].size(), 1);
    EXPECT_EQ(prompts->cumulativeOffered[0][0].initialCumulativeIncome, Money::fromYuan(50000));
    EXPECT_EQ(prompts->cumulativeOffered[0][0].initialCumulativeTaxPaid, Money::fromYuan(300));
    EXPECT_TRUE(run(state->savePayrollChanges()));
    const Json row = payroll.requestsTo("/tax-adjustments/batch-save").last().json()["rows"][0];
    EXPECT_EQ(row["additionalDeduction"], 2000.0);
    EXPECT_EQ(row["initialCumulativeIncome"], 50000.0);
    EXPECT_EQ(row["initialCumulativeTaxPaid"], 300.0);
}

TEST_F(PayrollInFlight, ATaxSaveWhileTheMonthsTaxDataStillLoadsWaitsForItAndKeepsTheTypedCell)
{
    Json june = payroll.data().records["2026-05"];
    june[0]["payrollMonth"] = "2026-06";
    payroll.data().records["2026-06"] = june;
    openManagement();
    payroll.delay("GET /tax-adjustments/batch", 400);
    state->shiftPayrollMonth(1);
    EVENTUALLY_TRUE(state->selectedMonth() == "2026-06" && !state->loading() && state->loadingTaxData(), 5000);
    // June is not cached: its tax cells are not May's.
    EXPECT_FALSE(state->taxDataReady());
    EXPECT_EQ(taxCell("1:tax:additional"), "");
    server.clearRequests();
    state->editTaxCell(1, "additional", "2000");
    EXPECT_TRUE(run(state->savePayrollSheetAndTax()));
    EXPECT_EQ(writes(), (QStringList{"POST /tax-adjustments/batch-save", "POST /records/batch-save"}));
    EXPECT_EQ(payroll.requestsTo("/tax-adjustments/batch-save").last().json()["rows"][0]["additionalDeduction"], 2000.0);
    settle();
    EXPECT_TRUE(state->taxDataReady());
}

TEST_F(PayrollInFlight, ASaveOrSubmissionKeepsItsMonthAndTheMonthCannotMoveWhileItRuns)
{
    openManagement();
    server.clearRequests();
    payroll.delay("POST /tax-adjustments/batch-save", 300);
    state->editTaxCell(1, "other", "10");
    state->editSheetCell("1:remark", "五月改");
    auto saving = state->savePayrollChanges();
    EXPECT_TRUE(state->monthLocked());
    prompts->leaveAnswers.enqueue(Leave::discard);
    prompts->pickedMonth = "2026-07";
    run(state->shiftPayrollMonth(1));
    run(state->pickPayrollMonth());
    EXPECT_EQ(state->selectedMonth(), "2026-05");
    EXPECT_TRUE(run(std::move(saving)));
    EXPECT_FALSE(state->monthLocked());
    EXPECT_EQ(writes(), (QStringList{"POST /tax-adjustments/batch-save", "POST /records/batch-save"}));
    EXPECT_EQ(payroll.requestsTo("/records/batch-save").last().json()["payrollMonth"], "2026-05");
    EXPECT_EQ(payroll.requestsTo("/tax-adjustments/batch-save").last().json()["payrollMonth"], "2026-05");

    server.clearRequests();
    payroll.delay("POST /records/batch-save", 300);
    state->editSheetCell("1:remark", "再改");
    prompts->confirmations.enqueue(true);
    auto submitting = state->submitPayrollSheet();
    EXPECT_TRUE(state->monthLocked());
    run(state->shiftPayrollMonth(1));
    run(std::move(submitting));
    EXPECT_EQ(writes(), (QStringList{"POST /records/batch-save", "POST /sheet/2026-05/submit-approval"}));
}

TEST_F(PayrollInFlight, DiscardedTaxTextsAreGoneAndNeverDriveTheTaxOrASave)
{
    openManagement();
    const QString storedTax = cell("1:deduction:personal-tax");
    ASSERT_EQ(taxCell("1:tax:additional"), "1000");
    state->editTaxCell(1, "additional", "50000");
    ASSERT_EQ(cell("1:deduction:personal-tax"), "0");

    prompts->leaveAnswers.enqueue(Leave::discard);
    run(state->switchPayrollView(PayrollViewTab::self));
    run(state->switchPayrollView(PayrollViewTab::management));
    settle();
    EXPECT_EQ(taxCell("1:tax:additional"), "1000");
    EXPECT_EQ(cell("1:deduction:personal-tax"), storedTax);
    EXPECT_FALSE(state->sheetDirty());
    EXPECT_FALSE(state->taxDirty());

    // Discarding before the item configuration, then cancelling it, leaves the stored figures too.
    state->editTaxCell(1, "additional", "50000");
    state->editSheetCell("1:gross:bonus", "99999");
    prompts->leaveAnswers.enqueue(Leave::discard);
    prompts->itemAnswer.reset();
    run(state->configurePayrollItems());
    EXPECT_EQ(cell("1:gross:bonus"), "1800");
    // The sheet and its year are read again behind the cancelled dialog.
    EVENTUALLY_EQ(taxCell("1:tax:additional"), "1000", 5000);
    settle();
    EXPECT_EQ(cell("1:deduction:personal-tax"), storedTax);

    server.clearRequests();
    state->editSheetCell("1:remark", "备注");
    EXPECT_TRUE(run(state->savePayrollChanges()));
    const Json row = payroll.requestsTo("/records/batch-save").last().json()["rows"][0];
    EXPECT_EQ(row["deductionValues"]["personal-tax"], Json(storedTax.toDouble()));
    EXPECT_EQ(row["grossValues"]["bonus"], 1800.0);
}

TEST_F(PayrollInFlight, ACopyOfThePreviousMonthLandsOnlyOnTheMonthItWasAskedFor)
{
    payroll.data().records.remove("2026-05");
    openManagement();
    ASSERT_TRUE(state->records().isEmpty());
    payroll.delayMonth("2026-04", 300);
    auto copying = state->copyPreviousMonthPayroll();
    run(state->shiftPayrollMonth(1));
    run(std::move(copying));
    settle();
    EXPECT_EQ(state->selectedMonth(), "2026-06");
    EXPECT_TRUE(state->records().isEmpty());
    EXPECT_FALSE(state->sheetDirty());
    EXPECT_FALSE(state->copyingPreviousMonth());
}

TEST_F(PayrollInFlight, ASecondPressOfAddOrConfigureStartsNoSecondFlow)
{
    openManagement();
    server.clearRequests();
    payroll.delay("GET /employees", 200);
    prompts->employeeChoices.enqueue({PayrollEmployee{2, "林雨", 21, "财务部", true}});
    prompts->employeeChoices.enqueue({PayrollEmployee{2, "林雨", 21, "财务部", true}});
    auto first = state->addPayrollEmployees();
    run(state->addPayrollEmployees());
    run(std::move(first));
    EXPECT_EQ(requestCount("GET /employees"), 1);
    EXPECT_EQ(prompts->employeeChoicesAsked, 1);
    EXPECT_EQ(state->records().size(), 2);

    payroll.delay("GET /items", 200);
    prompts->leaveAnswers.enqueue(Leave::discard);
    prompts->itemAnswer.reset();
    auto configuring = state->configurePayrollItems();
    run(state->configurePayrollItems());
    run(std::move(configuring));
    EXPECT_EQ(prompts->itemConfigsAsked, 1);
}

TEST_F(PayrollInFlight, ASheetSaveSendsTheTaxComputedFromTheCellsItSendsOrRefuses)
{
    payroll.fail("GET /tax-adjustments/batch", "服务繁忙");
    openManagement();
    const QString storedTax = cell("1:deduction:personal-tax");
    server.clearRequests();

    // Without the year to date the tax of the new gross cannot be known: nothing goes out.
    state->editSheetCell("1:gross:basic-salary", "20000");
    EXPECT_EQ(cell("1:deduction:personal-tax"), storedTax);
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
    EXPECT_TRUE(lastOf(messages->texts).startsWith("!个税数据未加载，无法保存")) << lastOf(messages->texts).toStdString();
    EXPECT_TRUE(state->sheetDirty());

    // Once it reads, the tax shown is the one sent.
    payroll.clearFailures();
    run(state->runPayrollRecomputeOnce(false, true));
    settle();
    const QString computed = cell("1:deduction:personal-tax");
    EXPECT_NE(computed, storedTax);
    EXPECT_TRUE(run(state->savePayrollChanges()));
    const Json row = payroll.requestsTo("/records/batch-save").last().json()["rows"][0];
    EXPECT_EQ(row["grossValues"]["basic-salary"], 20000.0);
    EXPECT_EQ(row["deductionValues"]["personal-tax"], Json(computed.toDouble()));
}

TEST_F(PayrollInFlight, ACopiedMonthIsSavedWithItsOwnTaxNotTheSourceMonths)
{
    payroll.data().records["2026-04"][0]["deductionValues"]["personal-tax"] = 120;
    openManagement();
    prompts->confirmations.enqueue(true);
    run(state->copyPreviousMonthPayroll());
    settle();
    ASSERT_EQ(cell("1:remark"), "复制自 2026-04");
    // April's stored 120 is not May's tax: the copied rows show May's, computed over January to May, at once.
    std::optional<Money> mayTax;
    for (const MonthlyTaxLine &line : state->computeTaxLinesForMonth())
        if (line.employeeId == 1)
            mayTax = line.monthTax;
    ASSERT_TRUE(mayTax.has_value());
    ASSERT_NE(*mayTax, Money::fromYuan(120));
    EXPECT_EQ(cell("1:deduction:personal-tax"), formatCellAmount(*mayTax));
    server.clearRequests();
    EXPECT_TRUE(run(state->savePayrollChanges()));
    const Json row = payroll.requestsTo("/records/batch-save").last().json()["rows"][0];
    EXPECT_EQ(row["deductionValues"]["personal-tax"], Json(mayTax->toDouble()));
}

TEST_F(PayrollInFlight, AStoredTaxThatDiffersFromTheComputedOneIsUnsavedAndSavedBeforeTheSubmission)
{
    payroll.data().records["2026-05"][0]["deductionValues"]["personal-tax"] = 999;
    openManagement();
    EXPECT_NE(cell("1:deduction:personal-tax"), "999");
    EXPECT_TRUE(state->sheetDirty());
    server.clearRequests();
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(writes(), (QStringList{"POST /records/batch-save", "POST /sheet/2026-05/submit-approval"}));
    EXPECT_NE(payroll.requestsTo("/records/batch-save").last().json()["rows"][0]["deductionValues"]["personal-tax"],
              Json(999.0));

    // Without the year to date nothing is submitted at all.
    payroll.fail("GET /tax-adjustments/batch", "服务繁忙");
    openManagement();
    server.clearRequests();
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
    EXPECT_TRUE(lastOf(messages->texts).startsWith("!个税数据未加载，未提交审批（个税数据读取失败：服务繁忙）"))
        << lastOf(messages->texts).toStdString();
}

TEST_F(PayrollInFlight, RowAndTaxActionsDuringASaveChangeNothingTheSaveWouldOverwrite)
{
    openManagement();
    payroll.delay("POST /records/batch-save", 300);
    state->editSheetCell("1:remark", "改");
    server.clearRequests();
    auto saving = state->savePayrollChanges();
    prompts->employeeChoices.enqueue({PayrollEmployee{2, "林雨", 21, "财务部", true}});
    prompts->confirmations.enqueue(true);
    run(state->addPayrollEmployees());
    run(state->copyPreviousMonthPayroll());
    EXPECT_TRUE(run(std::move(saving)));
    settle();
    EXPECT_EQ(prompts->employeeChoicesAsked, 0);
    EXPECT_TRUE(prompts->asked.isEmpty());
    EXPECT_FALSE(payroll.log().contains("GET /employees"));

    // On the tax tab: copying last month's deductions and the initial values wait for the save too.
    payroll.delay("POST /records/batch-save", 500);
    state->editTaxCell(1, "other", "10");
    auto savingTax = state->savePayrollChanges();
    prompts->confirmations.enqueue(true);
    prompts->cumulativeAnswer = state->taxAdjustmentFor(1, "2026-05");
    run(state->copyPreviousMonthDeductions());
    run(state->writeInitialCumulativeValues());
    EXPECT_TRUE(run(std::move(savingTax)));
    settle();
    EXPECT_TRUE(prompts->asked.isEmpty());
    EXPECT_TRUE(prompts->cumulativeOffered.isEmpty());
    EXPECT_FALSE(state->taxDirty());
}

// A submission whose answer was lost may have gone through: the sheet reloads to show its state,
// the message says the outcome is unknown, and nothing is sent twice.
TEST_F(PayrollInFlight, ASubmissionWhoseAnswerWasLostReloadsTheSheetAndSaysItMayHaveGone)
{
    openManagement();
    kestrin::fakes::FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    server.respond("POST", QStringLiteral("/financial/payroll/sheet/2026-05/submit-approval"), dropped);
    // The server took it before the connection went.
    payroll.data().summaries["2026-05"] = payrollJson(R"({"id":100,"approvalStatus":"APPROVING","canEdit":false})");
    server.clearRequests();
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(lastOf(messages->texts),
              "!提交审批未收到答复，工资表可能已经提交。已重新加载工资表，请核对审批状态后再操作，避免重复提交");
    EXPECT_TRUE(payroll.log().contains("GET /sheet?month=2026-05"));
    ASSERT_TRUE(state->sheetSummary());
    EXPECT_FALSE(state->sheetSummary()->canEdit);
    EXPECT_FALSE(state->submitting());
    // The reloaded sheet is under approval: a second press submits nothing.
    const int sent = requestCount("POST /sheet/2026-05/submit-approval");
    EXPECT_GE(sent, 1);
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), sent);
}

// When the reload after a lost submission fails too, the message does not claim the sheet was reloaded.
TEST_F(PayrollInFlight, ALostSubmissionWhoseReloadFailsSaysTheSheetWasNotReloaded)
{
    openManagement();
    kestrin::fakes::FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    server.respond("POST", QStringLiteral("/financial/payroll/sheet/2026-05/submit-approval"), dropped);
    payroll.fail("GET /sheet", QStringLiteral("服务繁忙"));
    server.clearRequests();
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_TRUE(payroll.log().contains("GET /sheet?month=2026-05"));
    EXPECT_EQ(lastOf(messages->texts), "!提交审批未收到答复，工资表可能已经提交。重新加载工资表失败，"
                                       "请稍后刷新核对审批状态后再操作，避免重复提交");
    EXPECT_FALSE(state->submitting());
}

// A save started while the removal question was open reloads the sheet when it ends: the removal
// confirmed meanwhile is refused instead of being overwritten without a word.
TEST_F(PayrollInFlight, ARowRemovalConfirmedWhileASaveRunsIsRefused)
{
    openManagement();
    const kestrin::finance::PayrollRecord row = state->records().first();
    const int rows = int(state->records().size());
    kestrin::fakes::FakeResponse held;
    held.held = std::make_shared<kestrin::fakes::HeldResponse>();
    server.respond("POST", QStringLiteral("/financial/payroll/records/batch-save"), held);
    state->editSheetCell("1:remark", "改");
    prompts->confirmDelayMs = 50;
    prompts->confirmations.enqueue(true);
    auto removing = state->removePayrollEmployee(row);
    auto saving = state->savePayrollChanges();
    EXPECT_TRUE(state->saving());
    run(std::move(removing));
    EXPECT_EQ(lastOf(messages->texts), "!工资表正在保存，未移除“陈晓”，请在保存完成后重新操作");
    EXPECT_EQ(state->records().size(), rows);
    held.held->writeWhole(200, R"({"code":0,"msg":"ok","data":null})", "application/json");
    EXPECT_TRUE(run(std::move(saving)));
}

TEST_F(PayrollInFlight, LeavingDuringASaveAsksNothingAndAStartedTaxSaveSendsBothParts)
{
    int closed = 0;
    PayrollPageInputs given = inputs();
    given.onClose = [&closed] { ++closed; };
    open(std::move(given));
    payroll.delay("POST /tax-adjustments/batch-save", 300);
    state->editTaxCell(1, "additional", "1500");
    server.clearRequests();
    auto saving = state->savePayrollChanges();
    prompts->leaveAnswers.enqueue(Leave::discard);
    run(state->closePayrollPage());
    run(state->reloadPayrollSheet());
    EXPECT_TRUE(prompts->leaveTexts.isEmpty());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(run(std::move(saving)));
    EXPECT_EQ(writes(), (QStringList{"POST /tax-adjustments/batch-save", "POST /records/batch-save"}));

    // A page that goes while the tax part is on its way still sends the sheet that matches it.
    state->editTaxCell(1, "additional", "1600");
    server.clearRequests();
    auto orphaned = state->savePayrollChanges();
    EVENTUALLY_EQ(payroll.requestsTo("/tax-adjustments/batch-save").size(), 1, 5000);
    state.reset();
    EXPECT_FALSE(run(std::move(orphaned)));
    EVENTUALLY_EQ(writes(), (QStringList{"POST /tax-adjustments/batch-save", "POST /records/batch-save"}), 5000);
}

TEST_F(PayrollInFlight, DiscardingPutsTheLoadedRowsBackEvenWhenNothingReloads)
{
    openManagement();
    prompts->confirmations.enqueue(true);
    run(state->copyPreviousMonthPayroll());
    settle();
    ASSERT_EQ(cell("1:remark"), "复制自 2026-04");
    payroll.fail("GET /items", "服务繁忙");
    prompts->leaveAnswers.enqueue(Leave::discard);
    run(state->configurePayrollItems());
    EXPECT_EQ(lastOf(messages->texts), "!服务繁忙");
    ASSERT_EQ(state->records().size(), 1);
    EXPECT_EQ(state->records()[0].id, 1);
    EXPECT_EQ(cell("1:remark"), "5月绩效已计入奖金");
    EXPECT_FALSE(state->sheetDirty());
}

}  // namespace payroll_in_flight_test

}  // namespace payroll_in_flight_test_scope
