// Payroll changes whose answer was lost are held as outcome unknown until a read shows what they
// did: a submission until the sheet is read again, a batch save until its stored rows are read and
// compared with what was sent. Nothing is sent twice meanwhile, and what was typed stays.
#include "payroll_state_support.h"

#include "app/backend/change_ledger.h"

#include <gtest/gtest.h>

namespace payroll_held_changes_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;
using Leave = ScriptedPayrollPrompts::Leave;

namespace payroll_held_changes_test {

class PayrollHeldChanges : public PayrollStateTest
{
protected:
    void dropAnswersTo(const char *path)
    {
        kestrin::fakes::FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        server.respond("POST", QStringLiteral("/financial/payroll") + QString::fromLatin1(path), dropped);
    }
    int requestCount(const QString &line) const { return int(payroll.log().count(line)); }
};

TEST_F(PayrollHeldChanges, ALostSubmissionIsHeldUntilTheSheetIsReadAgain)
{
    openManagement();
    dropAnswersTo("/sheet/2026-05/submit-approval");
    payroll.fail("GET /sheet", QStringLiteral("服务繁忙"));
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    ASSERT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), 1);
    EXPECT_EQ(state->submissionHeldText(), "结果未知，正在核对");

    // The sheet could not be read: a second press sends nothing and says how to go on.
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), 1);
    EXPECT_EQ(lastOf(messages->texts), "!提交审批结果未知，正在核对，请点击“刷新”核对审批状态后再操作");

    // 刷新 reads the sheet: still a draft, so it was not submitted and may go again.
    payroll.clearFailures();
    run(state->reloadPayrollSheet());
    settle();
    EXPECT_EQ(state->submissionHeldText(), "");
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), 2);
}

TEST_F(PayrollHeldChanges, ALostSheetSaveIsComparedWithTheStoredRowsAndTheTypedCellsStayWhenItWasNotWritten)
{
    openManagement();
    dropAnswersTo("/records/batch-save");
    state->editSheetCell("1:remark", "改过的备注");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "!保存工资表未收到答复，已核对：工资表未保存。填写的内容已保留，请重新保存");
    EXPECT_EQ(cell("1:remark"), "改过的备注");
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_TRUE(state->inputs().repository->changes()->isEmpty());

    // Stored as sent, though its answer was lost: the save counts as done.
    const Json sent = payroll.requestsTo("/records/batch-save").last().json()["rows"][0];
    for (auto it = sent.begin(); it != sent.end(); ++it)
        payroll.data().records["2026-05"][0][it.key()] = it.value();
    EXPECT_TRUE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "工资表已保存");
    EXPECT_FALSE(state->sheetDirty());
    EXPECT_EQ(requestCount("POST /records/batch-save"), 2);
}

TEST_F(PayrollHeldChanges, ALostTaxSaveIsComparedWithTheStoredAdjustmentsBeforeTheSheetGoes)
{
    openManagement();
    dropAnswersTo("/tax-adjustments/batch-save");
    state->editTaxCell(1, "other", "10");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "!保存个税数据未收到答复，已核对：个税数据未保存。填写的内容已保留，请重新保存");
    EXPECT_EQ(taxCell("1:tax:other"), "10");
    EXPECT_TRUE(state->taxDirty());
    EXPECT_EQ(requestCount("POST /records/batch-save"), 0);

    // Stored as sent, though its answer was lost: the sheet that carries its tax follows.
    const Json sent = payroll.requestsTo("/tax-adjustments/batch-save").last().json()["rows"][0];
    for (auto it = sent.begin(); it != sent.end(); ++it)
        payroll.data().adjustments["2026-05"][0][it.key()] = it.value();
    EXPECT_TRUE(run(state->savePayrollChanges()));
    EXPECT_EQ(requestCount("POST /records/batch-save"), 1);
    EXPECT_EQ(lastOf(messages->texts), "工资表及个税数据已保存");
}

// The save's answer and the check's read both fail, as in an outage: the typed figures stay, and
// once the server answers again the leave question's 保存并继续 checks first and then saves, so
// 放弃修改 is never the only way on.
TEST_F(PayrollHeldChanges, ALostSaveWhoseCheckFailedIsCheckedAgainBeforeTheMoveSavesTheTypedFigures)
{
    struct Case
    {
        const char *name;
        const char *path;
        const char *failingRead;
        bool tax;
        bool moveMonth;  // a month move, else 刷新
    };
    const Case cases[] = {
        {"sheet, then 刷新", "/records/batch-save", "GET /sheet", false, false},
        {"tax, then the next month", "/tax-adjustments/batch-save", "GET /tax-adjustments/batch", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        payroll.clearFailures();
        payroll.keepSaves = true;
        openManagement();
        payroll.dropAnswers(QStringLiteral("POST ") + QString::fromLatin1(c.path));
        payroll.fail(QString::fromLatin1(c.failingRead), QStringLiteral("服务繁忙"));
        if (c.tax)
            state->editTaxCell(1, "other", "10");
        else
            state->editSheetCell("1:remark", "改过的备注");
        EXPECT_FALSE(run(state->savePayrollChanges()));
        const QString told = lastOf(messages->texts);
        EXPECT_TRUE(told.contains("重新核对")) << told.toStdString();
        EXPECT_FALSE(told.contains("刷新") || told.contains("重新读取个税数据")) << told.toStdString();
        EXPECT_EQ(state->uncheckedSaveMonth(), "2026-05");

        // The server answers again; the move asks, and 保存并继续 checks, then saves.
        payroll.clearFailures();
        prompts->leaveAnswers.enqueue(Leave::save);
        run(c.moveMonth ? state->shiftPayrollMonth(1) : state->reloadPayrollSheet());
        settle();
        EXPECT_TRUE(state->inputs().repository->changes()->isEmpty());
        EXPECT_EQ(state->uncheckedSaveMonth(), "");
        EXPECT_EQ(state->selectedMonth(), c.moveMonth ? "2026-06" : "2026-05");
        EXPECT_EQ(payroll.requestsTo(QString::fromLatin1(c.path)).size(), 2);
        if (c.tax)
            EXPECT_TRUE(kestrin::backend::recordShows(Json{{"otherDeduction", 10}}, payroll.data().adjustments["2026-05"][0]));
        else
            EXPECT_EQ(payroll.data().records["2026-05"][0]["remark"], "改过的备注");
    }
}

// 重新核对 reads the stored figures again and keeps every typed cell, whatever it finds.
TEST_F(PayrollHeldChanges, RecheckingALostSaveKeepsTheTypedCellsAndSaysWhatItFound)
{
    openManagement();
    dropAnswersTo("/records/batch-save");
    payroll.fail("GET /sheet", QStringLiteral("服务繁忙"));
    state->editSheetCell("1:remark", "改过的备注");
    EXPECT_FALSE(run(state->savePayrollChanges()));

    // Still unreadable: said so, nothing lost, still held.
    run(state->recheckLostSave());
    EXPECT_TRUE(lastOf(messages->texts).contains("核对失败")) << lastOf(messages->texts).toStdString();
    EXPECT_EQ(state->uncheckedSaveMonth(), "2026-05");
    EXPECT_EQ(cell("1:remark"), "改过的备注");

    // Readable and not written: settled, the cells stay for 保存.
    payroll.clearFailures();
    run(state->recheckLostSave());
    EXPECT_EQ(lastOf(messages->texts), "!保存工资表未收到答复，已核对：工资表未保存。填写的内容已保留，请重新保存");
    EXPECT_EQ(state->uncheckedSaveMonth(), "");
    EXPECT_TRUE(state->inputs().repository->changes()->isEmpty());
    EXPECT_EQ(cell("1:remark"), "改过的备注");
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_EQ(payroll.requestsTo("/records/batch-save").size(), 1);
}

}  // namespace payroll_held_changes_test

}  // namespace payroll_held_changes_test_scope
