// Saving the payroll sheet and its tax data, and the submission: which requests go, what they
// carry, and the flags and messages on every path.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

namespace payroll_sheet_saving_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_sheet_saving_test {

// May 2026 with one salary and one deduction item (no personal tax), so amounts stay as typed.
class PayrollSaving : public PayrollStateTest
{
protected:
    // The data must be in place before the state opens, since opening loads the sheet from it. The
    // requests of that load are then cleared, so each test sees only its own.
    void SetUp() override
    {
        payroll.data().items = payrollJson(R"([{"id":1,"itemKey":"basic-salary","name":"基础工资","itemType":1,"sortOrder":1},
            {"id":2,"itemKey":"basic-pension","name":"养老","itemType":2,"sortOrder":2,"specialDeduction":true}])");
        payroll.data().records["2026-05"] = payrollJson(R"([{"id":1,"employeeId":1,"employeeName":"陈晓","deptName":"销售部",
            "payrollMonth":"2026-05","grossValues":{"basic-salary":10000},"deductionValues":{"basic-pension":499.5},
            "remark":"五月"}])");
        openManagement();
        server.clearRequests();
    }

    // Gives the rows of the latest request to the path, or a null value when none was sent.
    Json sentRows(const char *path) const
    {
        const QList<FakeRequest> sent = payroll.requestsTo(QString::fromUtf8(path));
        return sent.isEmpty() ? Json() : sent.last().json()["rows"];
    }
};

TEST_F(PayrollSaving, SaveSendsWhatIsDirtyAndNothingWhenClean)
{
    // A save with nothing to do counts as a success, and the log stays empty: not even a read is
    // sent.
    EXPECT_TRUE(run(state->savePayrollChanges()));
    EXPECT_TRUE(payroll.log().isEmpty());

    // The stored remark is replaced by blanks, which makes the sheet dirty and is sent as an empty
    // text. The whole row goes out, not just the edited cell, but no tax request, since the tax
    // data is clean.
    state->editSheetCell("1:remark", "  ");
    EXPECT_TRUE(run(state->savePayrollChanges()));
    EXPECT_EQ(writes(), QStringList{"POST /records/batch-save"});
    EXPECT_EQ(payroll.requestsTo("/records/batch-save").last().body,
              R"({"payrollMonth":"2026-05","rows":[{"employeeId":1,"cashPayment":0.0,"remark":"",)"
              R"("grossValues":{"basic-salary":10000.0},"deductionValues":{"basic-pension":499.5}}]})");
    EXPECT_EQ(lastOf(messages->texts), "工资表已保存");
    EXPECT_FALSE(state->sheetDirty());

    server.clearRequests();
    state->editTaxCell(1, "other", "200");
    EXPECT_TRUE(run(state->savePayrollChanges()));
    // A tax edit alone sends both requests, tax data first and then the records, although no sheet
    // cell was touched.
    EXPECT_EQ(writes(), (QStringList{"POST /tax-adjustments/batch-save", "POST /records/batch-save"}));
    EXPECT_EQ(sentRows("/tax-adjustments/batch-save")[0]["otherDeduction"], 200.0);
    EXPECT_EQ(lastOf(messages->texts), "工资表及个税数据已保存");
    EXPECT_FALSE(state->taxDirty());
    EXPECT_FALSE(state->savingTax());
    EXPECT_FALSE(state->saving());
}

TEST_F(PayrollSaving, CashIsCappedAtTheNetPay)
{
    struct Case
    {
        const char *cash;
        const char *pension;
        double sentCash;
    };
    // The net pay is the salary of 10000 less the pension: 10000 - 499.5 = 9500.5 caps the first
    // case, and 10000 - 20000 is negative, so the second sends 0. The third is below the cap and
    // goes out as typed.
    const Case cases[] = {
        {"12,000", "499.5", 9500.5},  // more than the net pay of 9,500.50
        {"12,000", "20000", 0.0},     // the net pay below 0 counts as 0
        {" 1,234.56 ", "499.5", 1234.56},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cash);
        // Both cells are set in every round, so no case depends on what the one before left
        // behind.
        state->editSheetCell("1:cash", QString::fromUtf8(c.cash));
        state->editSheetCell("1:deduction:basic-pension", QString::fromUtf8(c.pension));
        const auto input = state->buildRecordInput(state->records()[0]);
        ASSERT_TRUE(input);
        EXPECT_EQ(input->cashPayment.toJson(), Json(c.sentCash));
    }
}

// The figure shown is the figure saved: a part of a cent is refused with the amounts' message,
// naming the cell.
TEST_F(PayrollSaving, APartOfACentIsRefusedNotRoundedAway)
{
    QStringList refused;
    QObject::connect(state.get(), &PayrollPageState::cellRefused, state.get(),
                     [&refused](const QString &key) { refused.append(key); });
    struct Case
    {
        const char *cell;
        const char *message;
    };
    for (const Case &c : {Case{"1:cash", "!陈晓 现金发放：金额最多保留两位小数"},
                          Case{"1:deduction:basic-pension", "!陈晓 养老：金额最多保留两位小数"}}) {
        SCOPED_TRACE(c.cell);
        state->editSheetCell(c.cell, "8000.005");
        // Building the input already refuses the cell, before the save is tried.
        EXPECT_FALSE(state->buildRecordInput(state->records()[0]));
        EXPECT_FALSE(run(state->savePayrollChanges()));
        EXPECT_EQ(lastOf(messages->texts), c.message);
        EXPECT_EQ(lastOf(refused), c.cell);
        // The cell is made readable again, so its old fault cannot be the one reported in the next
        // round.
        state->editSheetCell(c.cell, "0");
    }
    state->editTaxCell(1, "other", "0.005");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "!陈晓 其他扣除：金额最多保留两位小数");
    // The refused key carries a "tax" part that editTaxCell does not take, which tells tax cells
    // from sheet cells.
    EXPECT_EQ(lastOf(refused), "1:tax:other");
    EXPECT_TRUE(writes().isEmpty());
}

// The cell is named with the rule's own message: a parse fault is never told as a negative.
TEST_F(PayrollSaving, UnreadableCellsStopTheSaveBeforeAnyRequest)
{
    struct Case
    {
        const char *cell;
        const char *text;
        const char *message;
    };
    // "1,5" gets the hint about the decimal point because its comma does not group thousands,
    // whereas "abc" and "1e3" get the general message.
    const Case sheet[] = {
        {"1:cash", "-1", "!陈晓 现金发放：金额不能小于 0"},
        {"1:gross:basic-salary", "1,5", "!陈晓 基础工资：金额请用“.”表示小数"},
        {"1:deduction:basic-pension", "abc", "!陈晓 养老：请输入有效金额"},
        {"1:cash", "1e3", "!陈晓 现金发放：请输入有效金额"},
    };
    for (const Case &c : sheet) {
        SCOPED_TRACE(c.text);
        state->editSheetCell(c.cell, c.text);
        EXPECT_FALSE(run(state->savePayrollChanges()));
        EXPECT_EQ(lastOf(messages->texts), c.message);
        state->editSheetCell(c.cell, "0");
    }
    // "0,500" is refused as well, even though three digits follow the comma.
    for (const Case &c : {Case{"additional", "-5", "!陈晓 专项附加扣除：金额不能小于 0"},
                          Case{"other", "0,500", "!陈晓 其他扣除：金额请用“.”表示小数"}}) {
        SCOPED_TRACE(c.text);
        state->editTaxCell(1, c.cell, c.text);
        EXPECT_FALSE(run(state->savePayrollChanges()));
        EXPECT_EQ(lastOf(messages->texts), c.message);
        state->editTaxCell(1, c.cell, "0");
    }
    // This covers every attempt above. Both parts stay dirty because the edits were never saved.
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_TRUE(state->taxDirty());
}

TEST_F(PayrollSaving, TaxSavedButSheetFailingKeepsTaxDirtyAndClearsTheBusyFlags)
{
    // Only the second of the two requests fails, so the tax data has already reached the backend
    // by then.
    payroll.fail("POST /records/batch-save", "保存失败");
    state->editTaxCell(1, "additional", "800");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_EQ(writes(), (QStringList{"POST /tax-adjustments/batch-save", "POST /records/batch-save"}));
    EXPECT_EQ(lastOf(messages->texts), "!保存失败");
    // The tax data counts as saved only once the records are through too, so a retry sends both
    // again.
    EXPECT_TRUE(state->taxDirty());
    EXPECT_FALSE(state->savingTax());
    EXPECT_FALSE(state->saving());
}

TEST_F(PayrollSaving, SubmissionSavesFirstAndStopsWhenTheSaveFails)
{
    // Declined: nothing at all.
    prompts->confirmations.enqueue(false);
    run(state->submitPayrollSheet());
    EXPECT_TRUE(payroll.log().isEmpty());
    EXPECT_EQ(lastOf(prompts->asked),
              (PayrollConfirmation{"提交工资审批", "将先保存 2026-05 工资表，再提交审批。提交后将不能继续编辑。", "确认提交", false}));

    // Dirty and the save fails: no submission.
    payroll.fail("POST /records/batch-save", "保存失败");
    // The edit makes the sheet dirty, so the submission has to save first. The failed save is the
    // only write, which shows that the submit request was held back.
    state->editSheetCell("1:remark", "改");
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(writes(), QStringList{"POST /records/batch-save"});
    EXPECT_FALSE(state->submitting());

    // Clean: submitted alone, and the sheet is read-only afterwards.
    payroll.clearFailures();
    // Reloading drops the unsaved remark, so the sheet is clean again; otherwise the submission
    // would save first and a second write would appear.
    run(state->loadPayrollSheet());
    server.clearRequests();
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(writes(), QStringList{"POST /sheet/2026-05/submit-approval"});
    EXPECT_EQ(lastOf(messages->texts), "工资表已提交审批");
    EXPECT_FALSE(state->sheetSummary()->canEdit);
    EXPECT_EQ(state->sheetSummary()->approvalStatusLabel, "审批中");
    EXPECT_FALSE(state->submitting());
    // The sheet can no longer be edited, so this change and both kinds of save are turned away.
    // The one write counted below is still the submission.
    state->editSheetCell("1:remark", "再改");
    EXPECT_FALSE(run(state->savePayrollSheet()));
    EXPECT_FALSE(run(state->savePayrollSheetAndTax()));
    EXPECT_EQ(writes().size(), 1);
}

TEST_F(PayrollSaving, AnAddedEmployeesTypedDeductionsAreSaved)
{
    // The sheet starts with employee 1 only; this queued choice is what the dialog answers when
    // employees are added.
    prompts->employeeChoices.enqueue({PayrollEmployee{2, "林雨", 21, "财务部", true}});
    run(state->addPayrollEmployees());
    state->editTaxCell(2, "additional", "800");
    EXPECT_TRUE(run(state->savePayrollChanges()));
    const Json rows = sentRows("/tax-adjustments/batch-save");
    // Both employees are sent although only the added one was edited, and the added one comes
    // last. Stopping on a wrong size keeps the lines below from reading a row that is not there.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]["employeeId"], 2);
    EXPECT_EQ(rows[1]["additionalDeduction"], 800.0);
}

}  // namespace payroll_sheet_saving_test

}  // namespace payroll_sheet_saving_test_scope
