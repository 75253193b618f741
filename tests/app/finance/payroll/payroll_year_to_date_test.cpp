// The personal tax of a month follows the stored figures of the months before it: a save of an
// earlier month on the same page makes the later month's year to date stale, and what is shown,
// saved and submitted is computed from a read made after that save.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace payroll_year_to_date_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_year_to_date_test {

using Leave = ScriptedPayrollPrompts::Leave;

// May and June 2026 of the demonstration data (June a copy of May), the fake keeping what is saved.
class PayrollYearToDate : public PayrollStateTest
{
protected:
    void SetUp() override
    {
        payroll.keepSaves = true;
        Json june = payroll.data().records["2026-05"];
        june[0]["id"] = 3;
        june[0]["payrollMonth"] = "2026-06";
        payroll.data().records["2026-06"] = june;
        Json juneAdjustments = payroll.data().adjustments["2026-05"];
        juneAdjustments[0]["payrollMonth"] = "2026-06";
        payroll.data().adjustments["2026-06"] = juneAdjustments;
    }

    // Opens May, moves to June and stores June's tax as computed there, so June opens unchanged.
    void openOnJuneWithItsTaxStored()
    {
        openManagement();
        run(state->shiftPayrollMonth(1));
        settle();
        ASSERT_EQ(state->selectedMonth(), "2026-06");
        payroll.data().records["2026-06"][0]["deductionValues"]["personal-tax"] =
            Json(cell("1:deduction:personal-tax").toDouble());
        prompts->leaveAnswers.enqueue(Leave::discard);
        run(state->reloadPayrollSheet());
        settle();
        ASSERT_FALSE(state->sheetDirty());
    }

    // June's tax as a page opened afresh computes it from what is stored now.
    QString juneTaxOfAFreshPage()
    {
        state.reset();
        openManagement();
        run(state->shiftPayrollMonth(1));
        settle();
        return cell("1:deduction:personal-tax");
    }

    QList<Json> savedRowsOf(const char *month) const
    {
        QList<Json> rows;
        for (const FakeRequest &request : payroll.requestsTo("/records/batch-save"))
            if (request.json()["payrollMonth"] == month)
                rows.append(request.json()["rows"][0]);
        return rows;
    }
};

TEST_F(PayrollYearToDate, AMonthSavedBeforeALaterOneIsSubmittedGivesTheLaterOneTheTaxOfTheNewFigure)
{
    openOnJuneWithItsTaxStored();
    const QString staleJuneTax = cell("1:deduction:personal-tax");

    run(state->shiftPayrollMonth(-1));
    settle();
    ASSERT_EQ(state->selectedMonth(), "2026-05");
    // Into the 20 % bracket by June.
    state->editSheetCell("1:gross:basic-salary", "100000");
    ASSERT_TRUE(run(state->savePayrollChanges()));
    run(state->shiftPayrollMonth(1));
    settle();
    ASSERT_EQ(state->selectedMonth(), "2026-06");
    const QString shownJuneTax = cell("1:deduction:personal-tax");

    server.clearRequests();
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    settle();
    const QStringList sent = writes();
    const QList<Json> juneRows = savedRowsOf("2026-06");

    const QString rightJuneTax = juneTaxOfAFreshPage();
    ASSERT_NE(rightJuneTax, staleJuneTax) << "the change must cross a bracket to show the fault";
    EXPECT_EQ(shownJuneTax, rightJuneTax);
    EXPECT_EQ(lastOf(sent), "POST /sheet/2026-06/submit-approval");
    ASSERT_EQ(juneRows.size(), 1) << sent.join(", ").toStdString();
    EXPECT_EQ(juneRows[0]["deductionValues"]["personal-tax"], Json(rightJuneTax.toDouble()));
}


// The June tax the state computes now for employee 1.
static QString computedTaxOfEmployee1(const PayrollPageState &state)
{
    for (const MonthlyTaxLine &line : state.computeTaxLinesForMonth())
        if (line.employeeId == 1)
            return formatCellAmount(line.monthTax);
    return QStringLiteral("none");
}

// The export writes the tax a save would send: after a read that failed it refuses with a word and
// writes nothing; once the year to date reads, the file carries the computed tax.
TEST_F(PayrollYearToDate, TheExportWritesNoTaxFromAnUnreadYearToDate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.csv");
    prompts->savePath = path;
    payroll.data().records["2026-05"][0]["deductionValues"]["personal-tax"] = 4321;
    payroll.fail("GET /tax-adjustments/batch", QStringLiteral("服务繁忙"));
    openManagement();
    ASSERT_TRUE(state->yearToDateError().has_value());
    ASSERT_TRUE(cell("1:deduction:personal-tax").startsWith("4321"));
    run(state->exportPayrollCsv());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(lastOf(messages->texts).startsWith("!")) << lastOf(messages->texts).toStdString();
    EXPECT_TRUE(lastOf(messages->texts).contains("未导出")) << lastOf(messages->texts).toStdString();

    payroll.clearFailures();
    run(state->exportPayrollCsv());
    settle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(written.contains("4321")) << written.toStdString();
    EXPECT_EQ(cell("1:deduction:personal-tax"), computedTaxOfEmployee1(*state));
}

// Another client saves May with a new figure while June is open here, cached and unchanged: June's
// 保存 sends the tax of the figure stored now, as a page opened afresh computes it.
TEST_F(PayrollYearToDate, ASaveOfAnEarlierMonthByAnotherClientGivesTheTaxOfAPlainSave)
{
    openOnJuneWithItsTaxStored();
    const QString staleJuneTax = cell("1:deduction:personal-tax");

    const std::shared_ptr<HttpPayrollRepository> otherClient = livePayrollRepository(server);
    const PayrollSheet may = waitForTask(otherClient->fetchSheet(QStringLiteral("2026-05")));
    ASSERT_FALSE(may.records.isEmpty());
    PayrollRecordInput raised;
    raised.employeeId = may.records[0].employeeId;
    raised.cashPayment = may.records[0].cashPayment;
    raised.remark = may.records[0].remark.value_or(QString());
    raised.grossValues = may.records[0].grossValues;
    raised.deductionValues = may.records[0].deductionValues;
    // Into the 20 % bracket by June.
    raised.grossValues.set(QStringLiteral("basic-salary"), Money::fromYuan(100000));
    waitForTask(otherClient->saveRecords(QStringLiteral("2026-05"), {raised}));

    state->editSheetCell("1:remark", "六月备注");
    server.clearRequests();
    ASSERT_TRUE(run(state->savePayrollChanges()));
    const QList<Json> juneRows = savedRowsOf("2026-06");

    const QString rightJuneTax = juneTaxOfAFreshPage();
    ASSERT_NE(rightJuneTax, staleJuneTax) << "the change must cross a bracket to show the fault";
    ASSERT_EQ(juneRows.size(), 1);
    EXPECT_EQ(juneRows[0]["deductionValues"]["personal-tax"], Json(rightJuneTax.toDouble()));
}

// A save or export made while the year to date cannot be read again is refused with the reason and
// the retry, and the typed cells stay.
TEST_F(PayrollYearToDate, ASaveOrExportWhoseYearToDateReadFailsIsRefusedAndKeepsTheTypedCells)
{
    QTemporaryDir dir;
    prompts->savePath = dir.filePath("sheet.csv");
    openManagement();
    state->editSheetCell("1:remark", "五月备注");
    payroll.fail("GET /records/batch", QStringLiteral("服务繁忙"));
    server.clearRequests();

    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
    const QString saveRefusal = lastOf(messages->texts);
    EXPECT_TRUE(saveRefusal.startsWith("!")) << saveRefusal.toStdString();
    EXPECT_TRUE(saveRefusal.contains("服务繁忙")) << saveRefusal.toStdString();
    EXPECT_TRUE(saveRefusal.contains("重新读取个税数据")) << saveRefusal.toStdString();

    run(state->exportPayrollCsv());
    EXPECT_FALSE(QFile::exists(dir.filePath("sheet.csv")));
    EXPECT_TRUE(lastOf(messages->texts).contains("未导出")) << lastOf(messages->texts).toStdString();
    EXPECT_EQ(cell("1:remark"), "五月备注");
    EXPECT_TRUE(state->sheetDirty());
}

// A month submitted or approved shows and exports the tax and net pay stored with it, never a
// figure computed again from the year to date.
TEST_F(PayrollYearToDate, AMonthThatCanNoLongerBeEditedShowsAndExportsItsStoredTax)
{
    for (const char *status : {"APPROVING", "APPROVED"}) {
        SCOPED_TRACE(status);
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.csv");
        prompts->savePath = path;
        payroll.data().records["2026-05"][0]["deductionValues"]["personal-tax"] = 4321;
        payroll.data().summaries["2026-05"] =
            Json{{"id", 100}, {"payrollMonth", "2026-05"}, {"approvalStatus", status}, {"canEdit", false}};
        openManagement();
        ASSERT_EQ(state->selectedMonth(), "2026-05");
        EXPECT_EQ(cell("1:deduction:personal-tax"), "4321");
        EXPECT_FALSE(state->sheetDirty());

        // The 个税计算器 tab reads the year to date and says the same as the sheet.
        state->switchManagementTab(DesktopPayrollManagementTab::tax);
        settle();
        ASSERT_TRUE(state->taxDataReady());
        const QList<MonthlyTaxLine> lines = state->computeTaxLinesForMonth();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].monthTax, Money::fromYuan(4321));
        EXPECT_EQ(cell("1:deduction:personal-tax"), "4321");
        EXPECT_FALSE(state->sheetDirty());

        run(state->exportPayrollCsv());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(written.contains("\"4,321.00\"")) << written.toStdString();
        EXPECT_FALSE(written.contains("\"111.90\"")) << written.toStdString();
        EXPECT_EQ(cell("1:deduction:personal-tax"), "4321");
        state.reset();
    }
}

}  // namespace payroll_year_to_date_test

}  // namespace payroll_year_to_date_test_scope
