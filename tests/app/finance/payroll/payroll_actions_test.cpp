// The payroll page's row actions, CSV export, tax-data actions and item configuration.
#include "payroll_state_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace payroll_actions_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_actions_test {

using PayrollRows = PayrollStateTest;

TEST_F(PayrollRows, AddedEmployeesComeLastWithZeroCellsAndOtherRowsKeepTheirEdits)
{
    openManagement();
    // An unsaved edit on the row already there, to show that adding rows does not rebuild the
    // sheet's texts from the records.
    state->editSheetCell("1:gross:bonus", "2500");
    // The scripted prompts answer from queues, so the choice has to be queued before the action
    // runs.
    prompts->employeeChoices.enqueue({PayrollEmployee{2, "林雨", 21, "财务部", true},
                                      PayrollEmployee{5, "王五", 21, "财务部", true}});
    run(state->addPayrollEmployees());
    // The dialog is told who is already on the sheet, here only employee 1.
    EXPECT_EQ(prompts->lastOnSheet, QSet<qint64>{1});
    ASSERT_EQ(state->records().size(), 3);
    EXPECT_EQ(state->records()[1].employeeId, 2);
    EXPECT_EQ(state->records()[2].employeeId, 5);
    EXPECT_EQ(state->records()[2].payrollMonth, "2026-05");
    // Amount cells of a new row start as the text "0", while the remark starts empty.
    EXPECT_EQ(cell("5:gross:basic-salary"), "0");
    EXPECT_EQ(cell("5:deduction:housing-fund"), "0");
    EXPECT_EQ(cell("5:remark"), "");
    EXPECT_EQ(cell("1:gross:bonus"), "2500");
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_EQ(lastOf(messages->texts), "已添加 2 名员工，请填写工资后保存");
}

TEST_F(PayrollRows, RemovingAsksAndTakesEveryRowOfTheEmployee)
{
    // Employee 3 appears twice, with employee 1 in between, so a removal that goes by row position
    // or stops at the first match would leave one behind.
    payroll.data().records["2026-05"] = payrollJson(R"([{"employeeId":3,"employeeName":"赵六"},{"employeeId":1,"employeeName":"陈晓"},
        {"employeeId":3,"employeeName":"赵六"}])");
    openManagement();
    state->editSheetCell("1:remark", "留下");
    // First the refusal: all three rows must still be there after it.
    prompts->confirmations.enqueue(false);
    run(state->removePayrollEmployee(state->records()[0]));
    EXPECT_EQ(state->records().size(), 3);
    EXPECT_EQ(lastOf(prompts->asked),
              (PayrollConfirmation{"移除工资记录", "确认从 2026-05 工资表中移除“赵六”吗？保存后生效。", "移除", true}));
    prompts->confirmations.enqueue(true);
    // Only the first row is passed in, yet both rows of employee 3 go, because the match is by
    // employee.
    run(state->removePayrollEmployee(state->records()[0]));
    ASSERT_EQ(state->records().size(), 1);
    EXPECT_EQ(state->records()[0].employeeId, 1);
    EXPECT_EQ(cell("1:remark"), "留下");
    // The cell of a removed employee reads as empty text, so no typed value stays behind under its
    // key.
    EXPECT_EQ(cell("3:remark"), "");
    EXPECT_TRUE(state->sheetDirty());
}

// The clock is a member, so it is already set when SetUp() and the test body run. In January the
// month before lies in another year: 2026-01 has to lead to 2025-12.
class PayrollRowsJanuary : public PayrollStateTest
{
protected:
    kestrin::ui::ClockOverride january{QDateTime(QDate(2026, 1, 10), QTime(9, 0))};
};

TEST_F(PayrollRowsJanuary, CopyReadsDecemberOfTheYearBeforeAndAsksOnlyOverRows)
{
    // The source row has an id, a remark and no bonus, one for each thing the copy has to change
    // or fill in.
    payroll.data().records["2025-12"] = payrollJson(R"([{"id":40,"employeeId":2,"employeeName":"林雨","deptName":"财务部",
        "grossValues":{"basic-salary":8000},"cashPayment":300,"remark":"旧"}])");
    openManagement();
    run(state->copyPreviousMonthPayroll());
    EXPECT_TRUE(prompts->asked.isEmpty()) << "an empty month is filled without asking";
    ASSERT_EQ(state->records().size(), 1);
    // The id 40 belongs to the December record. The copy gets 0, so it does not pass for that
    // record when it is saved.
    EXPECT_EQ(state->records()[0].id, 0);
    EXPECT_EQ(state->records()[0].payrollMonth, "2026-01");
    EXPECT_EQ(cell("2:remark"), "复制自 2025-12");
    EXPECT_EQ(cell("2:cash"), "300");
    EXPECT_EQ(cell("2:gross:basic-salary"), "8000");
    // An item the source month has no value for becomes "0", not an empty cell.
    EXPECT_EQ(cell("2:gross:bonus"), "0");
    EXPECT_EQ(lastOf(messages->texts), "已复制 2025-12 数据，请确认后保存");
    EXPECT_FALSE(state->copyingPreviousMonth());

    // The changed remark makes a difference visible: had the refused copy gone ahead, the cell
    // would read "复制自 2025-12" again.
    state->editSheetCell("2:remark", "改过");
    prompts->confirmations.enqueue(false);
    run(state->copyPreviousMonthPayroll());
    EXPECT_EQ(lastOf(prompts->asked).text,
              "当前月份已有工资记录。继续后将使用 2025-12 的数据替换当前列表，保存前仍可取消。");
    EXPECT_EQ(cell("2:remark"), "改过");

    // With the source month gone, even a confirmed copy must leave the current list alone and only
    // report that there is nothing to copy.
    payroll.data().records.remove("2025-12");
    prompts->confirmations.enqueue(true);
    run(state->copyPreviousMonthPayroll());
    EXPECT_EQ(lastOf(messages->texts), "2025-12 没有可复制的工资记录");
    EXPECT_EQ(state->records().size(), 1);
}

// A May sheet of two rows whose texts need care in a spreadsheet.
class PayrollCsv : public PayrollStateTest
{
protected:
    // openManagement() comes last because it loads the sheet from the data set up here.
    void SetUp() override
    {
        // The second item's name starts with "=", which a spreadsheet would take for a formula.
        // The name "-林雨" and the department "@财务" below do the same for the data cells.
        payroll.data().items = payrollJson(R"([{"id":1,"itemKey":"basic-salary","name":"基础工资","itemType":1,"sortOrder":1},
            {"id":2,"itemKey":"bonus","name":"=奖金","itemType":1,"sortOrder":2},
            {"id":3,"itemKey":"basic-pension","name":"养老","itemType":2,"sortOrder":3}])");
        // The first remark has quotes, a comma and outer spaces, for the quoting and trimming. The
        // second row leaves out bonus, deductions and remark, which must come out as 0.00 and
        // empty text.
        payroll.data().records["2026-05"] = payrollJson(R"([
            {"employeeId":1,"employeeName":"陈晓","deptName":"销售部","grossValues":{"basic-salary":9000,"bonus":1000},
             "deductionValues":{"basic-pension":500},"remark":" 他说\"好\",行 "},
            {"employeeId":2,"employeeName":"-林雨","deptName":"@财务","grossValues":{"basic-salary":100},"cashPayment":300}])");
        openManagement();
    }
};

TEST_F(PayrollCsv, FileBytesMatchTheFixture)
{
    state->editSheetCell("1:gross:basic-salary", "9,000.5");
    // The keyword matches only the first employee, yet the expected file has both rows: the export
    // ignores the filter.
    state->setKeyword("陈");
    // Row 1: 9,000.50 + 1,000 = 10,000.50, less 500 gives 9,500.50, all by bank. Row 2: 100 in
    // total with 300 in cash leaves -200 for the bank. Texts that start like a formula get an
    // apostrophe, but the amount -200.00 does not. Inner quotes are doubled, the file starts with
    // a UTF-8 byte order mark, and the last row has no line end.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "\"姓名\",\"部门\",\"发放月份\",\"基础工资\",\"'=奖金\",\"应付工资合计\",\"养老\",\"扣除合计\",\"现金发放\",\"银行发放\",\"实发工资合计\",\"备注\"\r\n"
        "\"陈晓\",\"销售部\",\"2026-05\",\"9,000.50\",\"1,000.00\",\"10,000.50\",\"500.00\",\"500.00\",\"0.00\",\"9,500.50\",\"9,500.50\",\"他说\"\"好\"\",行\"\r\n"
        "\"'-林雨\",\"'@财务\",\"2026-05\",\"100.00\",\"0.00\",\"100.00\",\"0.00\",\"0.00\",\"300.00\",\"-200.00\",\"100.00\",\"\"";
    // Comparing optionals lets a refused export fail the check, where unwrapping an empty one
    // would throw.
    EXPECT_EQ(state->payrollCsvBytes(), std::optional<QByteArray>(expected));

    QTemporaryDir dir;
    const QString path = dir.filePath("工资表-2026-05.csv");
    prompts->savePath = path;
    run(state->exportPayrollCsv());
    EXPECT_EQ(prompts->savePrompt, (QStringList{"导出工资表", "工资表-2026-05.csv", "csv"}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is read back as raw bytes, so a changed line end or a lost byte order mark would
    // show.
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_EQ(lastOf(messages->texts), "工资表已导出");
    EXPECT_FALSE(state->exporting());
}

TEST_F(PayrollCsv, BadCellCancelAndFailedWrite)
{
    const qsizetype shown = messages->texts.size();
    // No path stands for a cancelled dialog. The three recorded prompt texts show that the dialog
    // did open.
    prompts->savePath = std::nullopt;
    run(state->exportPayrollCsv());
    EXPECT_EQ(prompts->savePrompt.size(), 3);
    EXPECT_EQ(messages->texts.size(), shown) << "a cancelled dialog shows nothing";
    EXPECT_FALSE(state->exporting());

    // Emptied so that the check below tells whether this second export opened a dialog.
    prompts->savePrompt.clear();
    // "12a" is not an amount. The cells are checked before the dialog, so the user is not asked
    // for a file name that cannot be used.
    state->editSheetCell("2:cash", "12a");
    run(state->exportPayrollCsv());
    // Failures are recorded with a leading "!", which the success texts in these tests do not
    // have.
    EXPECT_EQ(lastOf(messages->texts), "!请先修正工资表中的金额格式");
    EXPECT_TRUE(prompts->savePrompt.isEmpty()) << "no dialog opens";
    EXPECT_FALSE(state->exporting());

    // The cell has to be valid again, or the export would stop at the amount check and never reach
    // the write.
    state->editSheetCell("2:cash", "0");
    QTemporaryDir dir;
    // The folder "missing" is never created, so the file cannot be opened. The message names only
    // the file, not its path.
    prompts->savePath = dir.filePath("missing/工资表.csv");
    run(state->exportPayrollCsv());
    EXPECT_EQ(lastOf(messages->texts), "!无法写入文件：工资表.csv");
    EXPECT_FALSE(state->exporting());
}

TEST_F(PayrollStateTest, CsvOfASheetWithoutItems)
{
    // Without items the columns for single items disappear, but the five total columns stay, each
    // 0.00 in the row.
    payroll.data().items = Json::array();
    openManagement();
    const QByteArray bytes = state->payrollCsvBytes().value();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"姓名\",\"部门\",\"发放月份\",\"应付工资合计\",\"扣除合计\",\"现金发放\",\"银行发放\",\"实发工资合计\",\"备注\"\r\n"));
    EXPECT_TRUE(bytes.endsWith("\"2026-05\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"5月绩效已计入奖金\""));
}

using PayrollTaxData = PayrollStateTest;

TEST_F(PayrollTaxData, CopyingDeductionsTakesLastMonthsAndSkippedRowsKeepTheirTexts)
{
    // April has values for employee 1 only. Employee 3, added to May on the next line, therefore
    // has nothing to copy and is skipped.
    payroll.data().adjustments["2026-04"] = payrollJson(R"([{"employeeId":1,"additionalDeduction":1500,"otherDeduction":20}])");
    payroll.data().records["2026-05"].push_back(payrollJson(R"({"employeeId":3,"employeeName":"赵六","deptName":"销售部"})"));
    openManagement();
    // This unsaved text must survive the copy: a skipped row is neither cleared nor reset.
    state->editTaxCell(3, "additional", "700");
    prompts->confirmations.enqueue(true);
    run(state->copyPreviousMonthDeductions());
    // If the question was not asked, the messages shown so far are printed, since they are likely
    // to tell why the action stopped early.
    ASSERT_EQ(prompts->asked.size(), 1) << messages->texts.join('|').toStdString();
    EXPECT_EQ(lastOf(prompts->asked).text, "将 2026-04 的专项附加扣除和其他扣除复制到 2026-05，是否继续？");
    EXPECT_EQ(taxCell("1:tax:additional"), "1500");
    EXPECT_EQ(taxCell("1:tax:other"), "20");
    EXPECT_EQ(taxCell("3:tax:additional"), "700");
    // The copy reaches the stored adjustment as well as the cell text, but it still counts as
    // unsaved.
    EXPECT_EQ(state->taxAdjustmentsByMonth()["2026-05"][0].additionalDeduction, Money::fromYuan(1500));
    EXPECT_TRUE(state->taxDirty());
    EXPECT_EQ(lastOf(messages->texts), "已复制上月扣除数据，请确认后保存");
}

TEST_F(PayrollTaxData, InitialCumulativeValuesReplaceOnlyTheAnsweredEmployee)
{
    openManagement();
    // The answer below carries the same 30, so the typed value is still there after the employee's
    // adjustment has been replaced by the answer.
    state->editTaxCell(1, "other", "30");
    TaxAdjustment answer;
    answer.employeeId = 1;
    answer.payrollMonth = "2026-05";
    answer.additionalDeduction = Money::fromYuan(1000);
    answer.otherDeduction = Money::fromYuan(30);
    answer.initialCumulativeIncome = Money::fromYuan(50000);
    prompts->cumulativeAnswer = answer;
    run(state->writeInitialCumulativeValues());
    // The income comes only from the answer, so finding it here shows that the adjustment was
    // written. The message reminds the user that saving is a separate step.
    EXPECT_EQ(state->taxAdjustmentsByMonth()["2026-05"][0].initialCumulativeIncome, Money::fromYuan(50000));
    EXPECT_EQ(taxCell("1:tax:other"), "30");
    EXPECT_EQ(lastOf(messages->texts), "初始化累计数已写入，请点击保存生效");
}

using PayrollItemConfig = PayrollStateTest;

TEST_F(PayrollItemConfig, WritesInAnswerOrderThenDeletesOfferedItemsMissingFromTheAnswer)
{
    // Three extra items: 9 is kept in the answer, 10 is disabled, and 11 is offered but left out
    // of the answer.
    payroll.data().items.push_back(payrollJson(R"({"id":9,"itemKey":"union-fee","name":"工会会费","itemType":2,"sortOrder":9})"));
    payroll.data().items.push_back(payrollJson(R"({"id":10,"itemKey":"old","itemType":1,"sortOrder":10,"enabled":false})"));
    payroll.data().items.push_back(payrollJson(R"({"id":11,"itemKey":"meal","itemType":1,"sortOrder":11})"));
    openManagement();
    const QList<PayrollItem> all = kestrin::backend::readJsonMapList(payroll.data().items, parsePayrollItem);
    PayrollItem added;
    added.itemKey = "custom-deduction-1";
    added.name = "补充保险";
    added.itemType = PayrollItemType::deduction;
    prompts->itemAnswer = QList<PayrollItem>{all[2], all[3], all[4], all[5], all[10], added};
    // Drops the requests of the page load, so that the log holds only what the configuration
    // sends.
    server.clearRequests();
    run(state->configurePayrollItems());
    // The disabled item 10 is not offered. That matters for the deletes: only an offered item that
    // is missing from the answer counts as removed, so 10 must not be deleted.
    EXPECT_EQ(prompts->offeredItems.size(), 10) << "enabled items without the roots";
    QStringList writes;
    for (const QString &line : payroll.log())
        if (!line.startsWith("GET"))
            writes.append(line);
    // Deletes come after all writes, and the writes follow the order of the answer, not that of
    // the ids.
    EXPECT_EQ(writes, (QStringList{"PUT /items/1", "PUT /items/2", "PUT /items/3", "PUT /items/9", "POST /items",
                                   "DELETE /items/11"}));
    QList<int> orders;
    for (const FakeRequest &request : server.requests())
        if (request.method == "PUT" || request.method == "POST")
            orders.append(request.json()["sortOrder"].get<int>());
    // The sort order is the place in the answer. The fourth item, all[5], gets no request but
    // keeps its place, so item 9 is sent with 5 and the new one with 6.
    EXPECT_EQ(orders, (QList<int>{1, 2, 3, 5, 6}));
    // The added item names no parent itself; as a deduction it has to be sent under 1002.
    for (const FakeRequest &request : server.requests())
        if (request.method == "POST")
            EXPECT_EQ(request.json()["parentId"], 1002);
    EXPECT_TRUE(payroll.log().contains("GET /sheet?month=2026-05")) << "the sheet is reloaded";
    EXPECT_EQ(lastOf(messages->texts), "工资项配置已更新");
    EXPECT_FALSE(state->applyingItemConfig());
}

TEST_F(PayrollItemConfig, AConfigurationBeingWrittenIsWrittenWholeWhenThePageGoes)
{
    payroll.data().items.push_back(payrollJson(R"({"id":11,"itemKey":"meal","itemType":1,"sortOrder":11})"));
    openManagement();
    const QList<PayrollItem> all = kestrin::backend::readJsonMapList(payroll.data().items, parsePayrollItem);
    prompts->itemAnswer = QList<PayrollItem>{all[2], all[3]};
    // The delay holds the first write open, so the state can be dropped while the rest is still to
    // come.
    payroll.delay("PUT /items/1", 300);
    server.clearRequests();
    auto configuring = state->configurePayrollItems();
    // Waits until the writing has begun, because dropping the state before that would test
    // something else.
    EVENTUALLY_TRUE(state->applyingItemConfig(), 3000);
    // Gives up the test's hold on the state in the middle of the writes. The task is kept
    // separately and awaited on the next line.
    state.reset();
    run(std::move(configuring));
    // The whole list must arrive, deletes included, so that a closed page does not leave half a
    // configuration on the server.
    EVENTUALLY_EQ(writes(), (QStringList{"PUT /items/1", "PUT /items/2", "DELETE /items/3", "DELETE /items/11"}), 5000);
}

TEST_F(PayrollItemConfig, AFailureStopsWithoutReloadAndACancelWritesNothing)
{
    openManagement();
    prompts->itemAnswer = std::nullopt;
    // The unsaved edit makes the action ask about leaving first, and the queued answer discards
    // it.
    state->editSheetCell("1:remark", "x");
    prompts->leaveAnswers.enqueue(ScriptedPayrollPrompts::Leave::discard);
    server.clearRequests();
    run(state->configurePayrollItems());
    // The edits given up for the dialog do not come back with its cancel: the sheet is read again.
    EXPECT_EQ(cell("1:remark"), "5月绩效已计入奖金");
    EXPECT_FALSE(state->sheetDirty());
    // The tax data loads after the sheet. Waiting for it keeps late requests out of the exact log
    // compared further down.
    EVENTUALLY_TRUE(state->taxDataReady(), 5000);
    EXPECT_TRUE(payroll.log().contains("GET /sheet?month=2026-05"));
    // The items are read again before the dialog opens, so the user edits the current list.
    EXPECT_EQ(payroll.log().first(), "GET /items");
    for (const QString &line : payroll.log())
        EXPECT_TRUE(line.startsWith("GET ")) << line.toStdString();

    const QList<PayrollItem> all = kestrin::backend::readJsonMapList(payroll.data().items, parsePayrollItem);
    // Skips the two roots at the front, which are not offered for editing.
    prompts->itemAnswer = all.mid(2);
    payroll.fail("PUT /items/2", "名称重复");
    server.clearRequests();
    run(state->configurePayrollItems());
    // The second write fails and everything after it is dropped: no more writes, no deletes and no
    // reload of the sheet. The first write is not taken back.
    EXPECT_EQ(payroll.log(), (QStringList{"GET /items", "PUT /items/1", "PUT /items/2"}));
    EXPECT_EQ(lastOf(messages->texts), "!名称重复");
    // The flag must be cleared after a failure too, or the page would go on showing a
    // configuration in progress.
    EXPECT_FALSE(state->applyingItemConfig());
}

}  // namespace payroll_actions_test

}  // namespace payroll_actions_test_scope
