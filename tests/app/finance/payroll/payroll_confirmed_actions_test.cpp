// Every action the user confirms on the payroll page ends with its outcome or a word, whatever is
// running when it comes: a save, a copy of the previous month, a read of the year to date.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace payroll_confirmed_actions_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_confirmed_actions_test {

// May 2026 of the demonstration data with a second employee, 林雨, on the sheet and in the tax data.
class PayrollConfirmedActions : public PayrollStateTest
{
protected:
    // The second employee is cloned from the first May row and adjustment, so both carry the same
    // figures and differ only in identity and remain valid for the tax computation. All edits go
    // into the fake server's data before a page is opened, so each later openManagement() can read
    // two employees.
    void SetUp() override
    {
        Json second = payroll.data().records["2026-05"][0];
        second["id"] = 9;
        second["employeeId"] = 2;
        second["employeeName"] = "林雨";
        second["deptName"] = "财务部";
        payroll.data().records["2026-05"].push_back(second);
        Json adjustment = payroll.data().adjustments["2026-05"][0];
        adjustment["employeeId"] = 2;
        adjustment["employeeName"] = "林雨";
        adjustment["deptName"] = "财务部";
        payroll.data().adjustments["2026-05"].push_back(adjustment);
        // Last month's deductions differ from this month's, so copying them changes the tax.
        payroll.data().adjustments["2026-04"][0]["additionalDeduction"] = 3000;
    }

    // Searches the lines the state computes for its selected month, so the result is May's only
    // while 2026-05 is selected. An employee without a line gives nullopt, which is why the
    // callers assert has_value() before they dereference.
    std::optional<Money> computedMayTax(qint64 employeeId) const
    {
        for (const MonthlyTaxLine &line : state->computeTaxLinesForMonth())
            if (line.employeeId == employeeId)
                return line.monthTax;
        return std::nullopt;
    }
    bool submitted() const { return payroll.log().contains("POST /sheet/2026-05/submit-approval"); }
};

struct ConfirmedActionRow
{
    const char *name;
    std::function<void()> run;
    // Runs before the page opens, so a failure set here already hits the opening reads. The no-op
    // default lets a row leave it out: calling an empty std::function would throw.
    std::function<void()> beforeOpening = [] {};
};

TEST_F(PayrollConfirmedActions, EachEndsWithItsOutcomeOrAWordWhateverRuns)
{
    const ConfirmedActionRow rows[] = {
        {"提交审批 confirmed while a sheet save runs is refused with a word",
         [this] {
             // The answer is held back for 300 ms so that the save is still running when the
             // submission is confirmed.
             payroll.delay("POST /records/batch-save", 300);
             state->editSheetCell("1:remark", "改");
             // The task is started but not waited for; it is kept and run to its end below, after
             // the refusal has been checked.
             auto saving = state->savePayrollChanges();
             prompts->confirmations.enqueue(true);
             run(state->submitPayrollSheet());
             EXPECT_EQ(lastOf(messages->texts), "!工资表正在保存，未提交审批，请在保存完成后再提交");
             EXPECT_TRUE(run(std::move(saving)));
             // Checked after the save has ended, so a submission that was merely postponed until
             // then would be caught too.
             EXPECT_FALSE(submitted());
         }},
        {"保存 while 复制上月 fetches is refused with a word and the copy lands",
         [this] {
             payroll.delayMonth("2026-04", 300);
             prompts->confirmations.enqueue(true);
             auto copying = state->copyPreviousMonthPayroll();
             // The save must come while April is being fetched, so the row waits for the copy to
             // report itself as running before it goes on.
             EVENTUALLY_TRUE(state->copyingPreviousMonth(), 5000);
             // Gives the refused save something to write. The copy then replaces this remark, so
             // the cell ends with the copied text and not with 改.
             state->editSheetCell("1:remark", "改");
             EXPECT_FALSE(run(state->savePayrollChanges()));
             EXPECT_EQ(lastOf(messages->texts), "!正在复制上月工资，请在复制完成后再保存");
             run(std::move(copying));
             EXPECT_EQ(cell("1:remark"), "复制自 2026-04");
             // Neither side may write: the save was refused, and the copy changes only the sheet
             // on the page.
             EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
         }},
        {"复制上月 overtaken by a month switch says it copied nothing",
         [this] {
             payroll.delayMonth("2026-04", 300);
             prompts->confirmations.enqueue(true);
             auto copying = state->copyPreviousMonthPayroll();
             EVENTUALLY_TRUE(state->copyingPreviousMonth(), 5000);
             // The month moves while April's answer is still held back, so the copy comes back to
             // a sheet that is no longer the one it was asked for.
             run(state->shiftPayrollMonth(1));
             run(std::move(copying));
             EXPECT_TRUE(messages->texts.contains("!工资表已重新加载，未复制上月数据，请重新复制"))
                 << messages->texts.join(" | ").toStdString();
         }},
        {"保存 after a failed read of the year to date reads it and saves",
         [this] {
             // The opening read has already failed by now. Clearing the failure here lets the
             // save's own read of the year to date succeed.
             payroll.clearFailures();
             state->editSheetCell("1:gross:basic-salary", "20000");
             EXPECT_TRUE(run(state->savePayrollChanges()));
             ASSERT_FALSE(payroll.requestsTo("/records/batch-save").isEmpty());
             const Json row = payroll.requestsTo("/records/batch-save").last().json()["rows"][0];
             EXPECT_EQ(row["grossValues"]["basic-salary"], 20000.0);
             // The same figure typed again over the reloaded sheet shows the tax it gives.
             state->editSheetCell("1:gross:basic-salary", "20000");
             EXPECT_NE(cell("1:deduction:personal-tax"), "111.90");
             // The sent tax is compared with the one the page computes for the same gross of
             // 20000, so the two figures in the saved row have to belong together.
             EXPECT_EQ(row["deductionValues"]["personal-tax"], Json(cell("1:deduction:personal-tax").toDouble()));
         },
         [this] { payroll.fail("GET /tax-adjustments/batch", "服务繁忙"); }},
        {"保存 while the year to date still fails says what failed and how to go on",
         [this] {
             state->editSheetCell("1:gross:basic-salary", "20000");
             EXPECT_FALSE(run(state->savePayrollChanges()));
             EXPECT_TRUE(lastOf(messages->texts).contains("服务繁忙")) << lastOf(messages->texts).toStdString();
             EXPECT_TRUE(lastOf(messages->texts).contains("重新读取个税数据")) << lastOf(messages->texts).toStdString();
             EXPECT_EQ(cell("1:gross:basic-salary"), "20000");
             EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
         },
         [this] { payroll.fail("GET /tax-adjustments/batch", "服务繁忙"); }},
        {"复制上月 on the tax tab shows the new tax on the sheet at once",
         [this] {
             // SetUp gave April an additional deduction of 3000, and that is the figure expected
             // in the May tax cell after the copy.
             prompts->confirmations.enqueue(true);
             run(state->copyPreviousMonthDeductions());
             EXPECT_EQ(taxCell("1:tax:additional"), "3000");
             ASSERT_TRUE(computedMayTax(1).has_value());
             // There is no settle() after the action, so the sheet cell must already hold the
             // newly computed tax when the copy returns.
             EXPECT_EQ(cell("1:deduction:personal-tax"), formatCellAmount(*computedMayTax(1)));
             EXPECT_TRUE(state->sheetDirty());
         }},
        {"初始化累计数 shows the new tax at once and keeps every typed deduction",
         [this] {
             // Two unsaved texts that the write must not touch: one on the other employee, and one
             // on the same employee that is not even a number.
             state->editTaxCell(2, "additional", "2500");
             state->editTaxCell(1, "other", "abc");
             // The answer starts from the current adjustment and changes only the initial income,
             // so the other fields go back as they were.
             TaxAdjustment answer = state->taxAdjustmentFor(1, "2026-05");
             answer.initialCumulativeIncome = Money::fromYuan(100000);
             prompts->cumulativeAnswer = answer;
             run(state->writeInitialCumulativeValues());
             EXPECT_EQ(taxCell("2:tax:additional"), "2500");
             EXPECT_EQ(taxCell("1:tax:other"), "abc");
             EXPECT_EQ(state->taxAdjustmentFor(1, "2026-05").initialCumulativeIncome, Money::fromYuan(100000));
             ASSERT_TRUE(computedMayTax(1).has_value());
             EXPECT_EQ(cell("1:deduction:personal-tax"), formatCellAmount(*computedMayTax(1)));
             EXPECT_EQ(lastOf(messages->texts), "初始化累计数已写入，请点击保存生效");
         }},
    };
    // The rows share one fixture, so delays, failures and queued answers left by one row are reset
    // before the next. The request log and the messages are cleared only after the page has
    // opened, so that a row sees just what its own action caused.
    for (const ConfirmedActionRow &row : rows) {
        SCOPED_TRACE(row.name);
        payroll.clearFailures();
        payroll.delay("POST /records/batch-save", 0);
        payroll.delayMonth("2026-04", 0);
        prompts->confirmations.clear();
        prompts->cumulativeAnswer.reset();
        row.beforeOpening();
        openManagement();
        server.clearRequests();
        messages->texts.clear();
        // A failed ASSERT inside a row returns from that row's lambda only; the loop still settles
        // and goes on with the next row.
        row.run();
        settle();
    }
}


// An action confirmed while its question was open, when the month moved or a save began meanwhile:
// it is not carried out, and the word names what stopped it.
TEST_F(PayrollConfirmedActions, AnActionStoppedWhileItsQuestionWasOpenNamesWhatStoppedIt)
{
    struct Row
    {
        const char *name;
        std::function<QCoro::Task<>()> action;
        bool saveMeanwhile;  // else the month moves
        const char *said;
    };
    // The actions are lambdas so that records().at(1) is read when the row runs, after the page
    // has opened. Index 1 is 林雨, the row SetUp appended, hence the check for two records before
    // the action starts.
    const Row rows[] = {
        {"移除, the month moved", [this] { return state->removePayrollEmployee(state->records().at(1)); }, false,
         "!月份已切换到 2026-06，未移除“林雨”，请重新操作"},
        {"复制上月 (sheet), a save began", [this] { return state->copyPreviousMonthPayroll(); }, true,
         "!工资表正在保存，未复制上月数据，请在保存完成后重新操作"},
        {"复制上月个税扣除, a save began", [this] { return state->copyPreviousMonthDeductions(); }, true,
         "!工资表正在保存，未复制上月扣除数据，请在保存完成后重新操作"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        payroll.clearFailures();
        payroll.delay("POST /records/batch-save", 0);
        openManagement();
        ASSERT_EQ(state->records().size(), 2);
        // The question stays open for 200 ms, which leaves time to move the month or start a save
        // before the confirmation arrives.
        prompts->confirmDelayMs = 200;
        prompts->confirmations.enqueue(true);
        // Started before the month moves or the save begins, so nothing stands in the action's way
        // when it asks its question.
        auto asking = row.action();
        std::optional<QCoro::Task<bool>> saving;
        if (row.saveMeanwhile) {
            // At 600 ms the save outlasts the 200 ms question: the confirmation arrives with about
            // 400 ms of the save left, so the action meets a running save and its refusal is the
            // last message when it is checked.
            payroll.delay("POST /records/batch-save", 600);
            state->editSheetCell("1:remark", "改");
            saving.emplace(state->savePayrollChanges());
        } else {
            run(state->shiftPayrollMonth(1));
        }
        run(std::move(asking));
        EXPECT_EQ(lastOf(messages->texts), row.said);
        // The refusal must not disturb the save that caused it, which still has to succeed.
        if (saving)
            EXPECT_TRUE(run(std::move(*saving)));
        settle();
        if (!row.saveMeanwhile)
            EXPECT_EQ(state->selectedMonth(), "2026-06");
        else
            EXPECT_EQ(state->records().size(), 2);
        prompts->confirmDelayMs = 0;
    }
}

}  // namespace payroll_confirmed_actions_test

}  // namespace payroll_confirmed_actions_test_scope
