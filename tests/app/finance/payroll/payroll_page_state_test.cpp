// The payroll page state: the view chosen at start, both tabs' loads, the cells, failures and the
// rule that only the latest load writes.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

namespace payroll_page_state_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_page_state_test {

// The code is compared as it stands: a different case or a trailing space does not match, and an
// empty list grants nothing. The star stands in for any code.
TEST(PayrollPermission, StarOrExactCodeOnly)
{
    const std::pair<QStringList, bool> cases[] = {
        {{"*"}, true},
        {{"financial:payroll:manage"}, true},
        {{"financial:payroll:mine"}, false},
        {{"FINANCIAL:PAYROLL:MANAGE"}, false},
        {{"financial:payroll:manage "}, false},
        {{}, false},
    };
    for (const auto &[codes, expected] : cases)
        EXPECT_EQ(kestrin::backend::hasPermission(payrollUser(codes), "financial:payroll:manage"), expected) << codes.join(',').toStdString();
}

// Keys from the different builders share one rule: the employee id comes first, followed by a
// colon. That lets an edited cell be traced to its row whatever kind of cell it is.
TEST(PayrollCellKeys, EveryKeyNamesItsEmployee)
{
    EXPECT_EQ(employeeOfCellKey(payrollAmountCellKey(7, PayrollItemType::gross, QStringLiteral("basic-salary"))), 7);
    EXPECT_EQ(employeeOfCellKey(cashCellKey(12)), 12);
    EXPECT_EQ(employeeOfCellKey(remarkCellKey(3)), 3);
    EXPECT_EQ(employeeOfCellKey(taxCellKey(40, QStringLiteral("additional"))), 40);
    // A number alone is not a key, as the colon is required too; an empty or non-numeric id also
    // gives nullopt rather than 0.
    for (const char *bad : {"", "7", "x:cash", ":cash"})
        EXPECT_EQ(employeeOfCellKey(QString::fromLatin1(bad)), std::nullopt) << bad;
}

using PayrollPageStart = PayrollStateTest;

// Without a requested view the permission decides. A requested management view is granted only
// with the permission, and personalOnly overrides both, even for the star.
TEST_F(PayrollPageStart, ViewChoiceFallsBackToSelfWithoutPermission)
{
    struct Case
    {
        QStringList permissions;
        std::optional<PayrollViewTab> initial;
        bool personalOnly;
        PayrollViewTab expected;
    };
    const Case cases[] = {
        {{"financial:payroll:manage"}, std::nullopt, false, PayrollViewTab::management},
        {{"financial:payroll:manage"}, PayrollViewTab::self, false, PayrollViewTab::self},
        {{"financial:payroll:mine"}, PayrollViewTab::management, false, PayrollViewTab::self},
        {{"*"}, PayrollViewTab::management, true, PayrollViewTab::self},
    };
    for (const Case &c : cases) {
        PayrollPageInputs given = inputs(c.permissions);
        given.initialView = c.initial;
        given.personalOnly = c.personalOnly;
        // Uses a state of its own in each turn, since the view is chosen once from the inputs when
        // the page starts.
        PayrollPageState made(std::move(given));
        made.start();
        EXPECT_EQ(made.viewTab(), c.expected);
        EXPECT_EQ(made.selectedMonth(), "2026-05");
        // Waits for the loads to end before the local state is destroyed at the end of the turn.
        EVENTUALLY_TRUE(!made.loading(), 5000);
    }
}

// Follows one management load from start to the filled cells. An item the record has no entry for
// shows 0 rather than an empty cell.
TEST_F(PayrollPageStart, ManagementLoadFillsCellsAndComputesTheTax)
{
    // Built by hand instead of through openManagement, so that the loading flag can be seen right
    // after start.
    state = std::make_unique<PayrollPageState>(inputs());
    state->start();
    EXPECT_TRUE(state->loading());
    EVENTUALLY_TRUE(!state->loading(), 5000);
    // The computed tax is read below as well, so the test lets remaining work finish after the
    // loading flag drops.
    settle();
    ASSERT_EQ(state->records().size(), 1);
    EXPECT_EQ(state->items().size(), 8);
    EXPECT_EQ(cell("1:gross:basic-salary"), "9000");
    EXPECT_EQ(cell("1:gross:seniority-salary"), "0");  // no entry in the record
    EXPECT_EQ(cell("1:cash"), "0");
    EXPECT_EQ(cell("1:remark"), "5月绩效已计入奖金");
    EXPECT_EQ(taxCell("1:tax:additional"), "1000");
    EXPECT_EQ(taxCell("1:tax:other"), "0");
    EXPECT_EQ(cell("1:deduction:personal-tax"), "111.90");
    // Filling the cells and computing the tax must not count as edits, or a freshly opened page
    // would ask before its first move.
    EXPECT_FALSE(state->sheetDirty());
    EXPECT_EQ(state->sheetSummary()->approvalStatusLabel, "草稿");
}

// The self view fills the history and leaves the management data empty. The exact request list
// also proves that no sheet or record request is sent for a user without the permission.
TEST_F(PayrollPageStart, SelfViewLoadsItemsAndHistory)
{
    open(inputs({"financial:payroll:mine"}));
    EXPECT_EQ(state->viewTab(), PayrollViewTab::self);
    ASSERT_EQ(state->myHistory().size(), 2);
    EXPECT_EQ(state->myHistory()[0].payrollMonth, "2026-05");
    EXPECT_TRUE(state->records().isEmpty());
    EXPECT_FALSE(state->sheetSummary());
    QStringList log = payroll.log();
    // Sorted so that the comparison does not depend on which of the two requests goes out first.
    log.sort();
    EXPECT_EQ(log, (QStringList{"GET /items", "GET /my/records/history?limit=24"}));
}

// Only the records request fails. The page shows the server's message, keeps the rows and cells of
// the last good load, and clears the error with the next load that succeeds.
TEST_F(PayrollPageStart, FailedReloadKeepsTheDataAndSetsTheError)
{
    openManagement();
    payroll.fail("GET /records", "账期已关闭");
    run(state->loadPayrollSheet());
    EXPECT_EQ(state->loadError(), QString("账期已关闭"));
    EXPECT_FALSE(state->loading());
    EXPECT_EQ(state->records().size(), 1);
    EXPECT_EQ(cell("1:gross:basic-salary"), "9000");
    payroll.clearFailures();
    run(state->loadPayrollSheet());
    EXPECT_EQ(state->loadError(), std::nullopt);
}

// June's load is held back while the page moves on to July, so the older answer arrives last. June
// and July hold different employees, which lets the cells tell whose answer was written.
TEST_F(PayrollPageStart, OnlyTheLatestLoadWritesWhenAnEarlierOneAnswersLast)
{
    openManagement();
    payroll.data().records["2026-07"] = payrollJson(R"([{"employeeId":2,"employeeName":"林雨","deptName":"财务部",
        "payrollMonth":"2026-07","grossValues":{"basic-salary":7000}}])");
    payroll.data().records["2026-06"] = payrollJson(R"([{"employeeId":1,"employeeName":"陈晓","payrollMonth":"2026-06"}])");
    payroll.delayMonth("2026-06", 600);
    // The returned task is not awaited, because it would finish only after June's slow load. The
    // month changes before the answer comes, and that is what the next line waits for.
    state->shiftPayrollMonth(1);
    EVENTUALLY_EQ(state->selectedMonth(), QString("2026-06"), 2000);
    state->shiftPayrollMonth(1);
    EVENTUALLY_EQ(state->selectedMonth(), QString("2026-07"), 2000);
    kestrin::testing::waitToRuleOut(900);  // June's slower answer (600 ms) has come and is dropped
    settle();
    ASSERT_EQ(state->records().size(), 1);
    EXPECT_EQ(state->records()[0].employeeId, 2);
    EXPECT_EQ(cell("2:gross:basic-salary"), "7000");
    // Employee 1 is in the May and June rows but not in July's. An empty cell therefore shows that
    // the old cells were removed and that June's late answer did not bring them back.
    EXPECT_EQ(cell("1:gross:basic-salary"), "");
    EXPECT_FALSE(state->loading());
}

// One unreadable cell makes the whole set of that type come back empty, so a save can't go out
// with some amounts missing. Spaces around the number and thousands commas are accepted.
TEST_F(PayrollPageStart, ReadEditedAmountsRefusesPartsOfACentAndNegativeDeductions)
{
    openManagement();
    // The record is a copy taken before the edits. The edited values live in the cells, and the
    // row tells which cells to read.
    const PayrollRecord row = state->records()[0];
    state->editSheetCell("1:gross:basic-salary", " 1,000.005 ");
    // 1,000.005 is half a cent too fine and is refused rather than rounded, while 1,000.01 below
    // reads as 100001 cents.
    EXPECT_FALSE(state->readEditedAmounts(row, PayrollItemType::gross));
    state->editSheetCell("1:gross:basic-salary", " 1,000.01 ");
    state->editSheetCell("1:gross:bonus", "-1");
    state->editSheetCell("1:deduction:basic-pension", "-1");
    // The bad deduction is already in its cell here, yet the gross amounts still read: each type
    // is checked alone. A gross amount may be negative, so -1 becomes -100 cents.
    const auto gross = state->readEditedAmounts(row, PayrollItemType::gross);
    ASSERT_TRUE(gross);
    EXPECT_EQ(gross->valueOr0("basic-salary"), Money::fromCents(100001));
    EXPECT_EQ(gross->valueOr0("bonus"), Money::fromCents(-100));
    EXPECT_EQ(gross->entries().size(), 3);
    EXPECT_FALSE(state->readEditedAmounts(row, PayrollItemType::deduction));
    // Trailing text is refused too; the leading 12 is not taken as the amount.
    state->editSheetCell("1:deduction:basic-pension", "12a");
    EXPECT_FALSE(state->readEditedAmounts(row, PayrollItemType::deduction));
    EXPECT_TRUE(state->sheetDirty());
}

// Destroys the page twice with work under way: first during its opening load, then during a save
// and a recompute. A coroutine that resumes after its state is gone must end without using it.
TEST_F(PayrollPageStart, ClosingThePageWhileRequestsRunTouchesNothing)
{
    payroll.delay("GET /sheet", 300);
    payroll.delay("POST /records/batch-save", 300);
    state = std::make_unique<PayrollPageState>(inputs());
    state->start();
    state.reset();
    openManagement();
    state->editSheetCell("1:remark", "x");
    auto saving = state->savePayrollChanges();
    auto recomputing = state->runPayrollRecomputeOnce(false, true);
    state.reset();
    // The save still has to finish for whoever awaits it, and it reports false because the page
    // closed before the answer.
    EXPECT_FALSE(run(std::move(saving)));
    run(std::move(recomputing));
    // Longer than the 300 ms delays, so late answers arrive while the test is still running and a
    // use of the destroyed state would show here.
    kestrin::testing::waitToRuleOut(400);  // late answers of the closed state's requests land on nothing
}

}  // namespace payroll_page_state_test

}  // namespace payroll_page_state_test_scope
