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

}  // namespace payroll_year_to_date_test

}  // namespace payroll_year_to_date_test_scope
