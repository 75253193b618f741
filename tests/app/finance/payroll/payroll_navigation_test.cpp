// The unsaved-change guard of the payroll page and the moves it guards.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

namespace payroll_navigation_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_navigation_test {

using Leave = ScriptedPayrollPrompts::Leave;
using PayrollGuard = PayrollStateTest;

// Each case makes the edits its flags name, answers the prompt with cancel and compares the text
// shown. Cancelling must make confirmLeave return false and leave the edits in place, so the page
// is still dirty afterwards.
TEST_F(PayrollGuard, PromptTextFollowsTheDirtyFlags)
{
    openManagement();
    struct Case
    {
        bool sheet, tax;
        QString text;
    };
    const Case cases[] = {
        {true, false, "工资表尚未保存，是否先保存再继续？"},
        {false, true, "个税数据尚未保存，是否先保存再继续？"},
        {true, true, "工资表和个税数据都有未保存修改，是否先保存再继续？"},
    };
    for (const Case &c : cases) {
        // The cancelled prompt of the previous case leaves its edits behind. Loading again drops
        // them without asking, so each case begins with both flags clear.
        run(state->loadPayrollSheet());
        settle();
        if (c.sheet)
            state->editSheetCell("1:remark", "x");
        // The field loads as 0, so this edit changes no value and still marks the tax data dirty:
        // the flag follows the act of editing, not a difference.
        if (c.tax)
            state->editTaxCell(1, "other", "0");  // the computed tax stays as it is
        EXPECT_EQ(state->sheetDirty(), c.sheet);
        // An answer has to be queued before the call that shows the prompt.
        prompts->leaveAnswers.enqueue(Leave::cancel);
        EXPECT_FALSE(run(state->confirmLeave()));
        EXPECT_EQ(lastOf(prompts->leaveTexts), c.text);
        EXPECT_TRUE(lastOf(prompts->leaveSaveEnabled));
        EXPECT_FALSE(state->leavePromptOpen());
        EXPECT_TRUE(state->sheetDirty() || state->taxDirty());
    }
}

// Runs every move twice on a page opened for it: once dirty with a cancelled prompt, once clean.
// The first pass must ask once and change nothing, the second must not ask and must move.
TEST_F(PayrollGuard, EveryGuardedMoveGoesOnWhenCleanAndStaysWhenCancelled)
{
    int closed = 0;
    int approvals = 0;
    struct Move
    {
        // The state is passed in at call time because the table is built once, while open() runs
        // again in each turn of the loop.
        std::function<QCoro::Task<>(PayrollPageState &)> run;
        std::function<bool()> happened;
    };
    // Each probe has to be false before its move and true after it. The page starts on 2026-05, so
    // a step of 1 shows as 2026-06; reloading changes no visible value and is recognised by its
    // request instead.
    const Move moves[] = {
        {[](PayrollPageState &s) { return s.shiftPayrollMonth(1); }, [this] { return state->selectedMonth() == "2026-06"; }},
        {[](PayrollPageState &s) { return s.reloadPayrollSheet(); },
         [this] { return payroll.log().contains("GET /sheet?month=2026-05"); }},
        {[](PayrollPageState &s) { return s.switchPayrollView(PayrollViewTab::self); },
         [this] { return state->viewTab() == PayrollViewTab::self; }},
        {[](PayrollPageState &s) { return s.closePayrollPage(); }, [&closed] { return closed == 1; }},
        {[](PayrollPageState &s) { return s.openPayrollApprovals(); }, [&approvals] { return approvals == 1; }},
    };
    // The bound is the length of moves, written by hand. A new entry in the table is run only if
    // this number is raised too.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        closed = 0;
        approvals = 0;
        PayrollPageInputs given = inputs();
        given.onClose = [&closed] { ++closed; };
        given.onOpenApprovals = [&approvals] { ++approvals; };
        open(std::move(given));
        // Dirty and cancelled: nothing moves.
        state->editSheetCell("1:remark", "x");
        // Empties the log after the page has loaded, so that an empty log further down proves the
        // cancelled move sent neither a save nor a load.
        server.clearRequests();
        prompts->leaveAnswers.enqueue(Leave::cancel);
        // The list of texts keeps growing over the turns, so both passes compare with the count
        // taken here.
        const qsizetype asked = prompts->leaveTexts.size();
        run(moves[i].run(*state));
        EXPECT_EQ(prompts->leaveTexts.size(), asked + 1);
        EXPECT_FALSE(moves[i].happened());
        EXPECT_TRUE(payroll.log().isEmpty());
        // Clean: no prompt, the move happens.
        run(state->loadPayrollSheet());
        settle();
        // Requests of the load just above must not count, since the reload probe looks for a sheet
        // request in this log.
        server.clearRequests();
        run(moves[i].run(*state));
        settle();
        EXPECT_EQ(prompts->leaveTexts.size(), asked + 1);
        EXPECT_TRUE(moves[i].happened());
    }
}

// The prompt stays up for 300 ms while a second step is tried. Only one answer is queued and only
// one prompt may appear; if both steps went through, the month would end at 2026-07 instead of
// 2026-06.
TEST_F(PayrollGuard, ASecondMoveIsRefusedWhileThePromptShows)
{
    openManagement();
    state->editSheetCell("1:remark", "x");
    prompts->leaveDelayMs = 300;
    prompts->leaveAnswers.enqueue(Leave::discard);
    // A QCoro task starts running when it is called, so the prompt is already open on the next
    // line. The task is kept to be awaited after the second one.
    auto first = state->shiftPayrollMonth(1);
    EXPECT_TRUE(state->leavePromptOpen());
    // This call has to finish by itself while the first is still waiting for its answer, so it
    // must be run before the first task is.
    run(state->shiftPayrollMonth(1));
    run(std::move(first));
    settle();
    EXPECT_EQ(prompts->leaveTexts.size(), 1);
    EXPECT_EQ(state->selectedMonth(), "2026-06");
    EXPECT_FALSE(state->leavePromptOpen());
}

TEST_F(PayrollGuard, SaveAndContinueIsOfferedOnlyOnAnEditableSheetWithRows)
{
    // A sheet under approval with canEdit false can still take an edit in a cell, which makes the
    // page dirty but leaves nothing that may be saved.
    payroll.data().summaries["2026-05"] = payrollJson(R"({"id":100,"approvalStatus":"APPROVING","canEdit":false})");
    openManagement();
    state->editSheetCell("1:remark", "x");
    prompts->leaveAnswers.enqueue(Leave::save);
    server.clearRequests();
    // Even if the prompt answers save, a sheet that can't be edited must refuse the move and send
    // no request.
    EXPECT_FALSE(run(state->confirmLeave()));
    EXPECT_FALSE(lastOf(prompts->leaveSaveEnabled));
    EXPECT_TRUE(payroll.log().isEmpty());
    // Discarding lets the move go on: the flags clear and the cells show the stored values again.
    prompts->leaveAnswers.enqueue(Leave::discard);
    EXPECT_TRUE(run(state->confirmLeave()));
    EXPECT_FALSE(state->sheetDirty());
    EXPECT_EQ(cell("1:remark"), "5月绩效已计入奖金");

    // Takes the locked summary away and gives June an empty record list, so the lack of rows is
    // what disables saving here.
    payroll.data().summaries.clear();
    payroll.data().records["2026-06"] = Json::array();
    // No answer is queued for this step, because the discard above left the page clean.
    run(state->shiftPayrollMonth(1));
    settle();
    state->editTaxCell(1, "other", "1");
    prompts->leaveAnswers.enqueue(Leave::cancel);
    EXPECT_FALSE(run(state->confirmLeave()));
    EXPECT_FALSE(lastOf(prompts->leaveSaveEnabled)) << "no rows to save";
}

// A failed save keeps both the month and the edit. The page is therefore still dirty at the second
// step, which asks again, saves and moves on; that makes two batch-save requests, one for each
// try.
TEST_F(PayrollGuard, SaveAnswerMovesOnlyAfterASuccessfulSave)
{
    openManagement();
    state->editSheetCell("1:remark", "x");
    payroll.fail("POST /records/batch-save", "保存失败");
    prompts->leaveAnswers.enqueue(Leave::save);
    run(state->shiftPayrollMonth(1));
    EXPECT_EQ(state->selectedMonth(), "2026-05");
    // The scripted failure lasts until it is cleared, so this has to come before the second try.
    payroll.clearFailures();
    prompts->leaveAnswers.enqueue(Leave::save);
    run(state->shiftPayrollMonth(1));
    settle();
    EXPECT_EQ(state->selectedMonth(), "2026-06");
    EXPECT_EQ(payroll.requestsTo("/records/batch-save").size(), 2);
}

// Opened with the personal permission alone, the page shows the self view. Nothing is edited in
// this test, so neither the picker nor the steps may ask. The steps go from 2025-12 to 2026-01 and
// back.
TEST_F(PayrollGuard, MonthStepsCrossYearsAndThePickerMovesWithoutAsking)
{
    open(inputs({"financial:payroll:mine"}));
    prompts->pickedMonth = "2025-12";
    run(state->pickPayrollMonth());
    settle();
    EXPECT_EQ(state->selectedMonth(), "2025-12");
    run(state->shiftPayrollMonth(1));
    EXPECT_EQ(state->selectedMonth(), "2026-01");
    run(state->shiftPayrollMonth(-1));
    EXPECT_EQ(state->selectedMonth(), "2025-12");
    EXPECT_TRUE(prompts->leaveTexts.isEmpty());
    // Without the permission the management view is not shown.
    run(state->switchPayrollView(PayrollViewTab::management));
    EXPECT_EQ(state->viewTab(), PayrollViewTab::self);
}

// Changing the tab inside the management view is not a guarded move: the edit and the dirty flag
// survive it, and the tax is computed from the edited bonus rather than the stored one.
TEST_F(PayrollGuard, SwitchingToTheTaxTabKeepsEditsAndComputes)
{
    openManagement();
    state->editSheetCell("1:gross:bonus", "2800");
    server.clearRequests();
    state->switchManagementTab(DesktopPayrollManagementTab::tax);
    settle();
    EXPECT_EQ(cell("1:gross:bonus"), "2800");
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_EQ(state->managementTab(), DesktopPayrollManagementTab::tax);
    // The tax after a plain load is 111.90; 3% of the extra 1000 is 30.00, which gives 141.90.
    EXPECT_EQ(cell("1:deduction:personal-tax"), "141.90");  // 1000 more income: 30 more tax
}

}  // namespace payroll_navigation_test

}  // namespace payroll_navigation_test_scope
