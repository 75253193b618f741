// Cumulative income tax withholding on the payroll page state: the demonstration months, the
// rules of each sum, the cells it reads and writes, and the single-flight fetch of the year.
#include "payroll_state_support.h"

#include <gtest/gtest.h>

namespace payroll_tax_withholding_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_tax_withholding_test {

using PayrollTax = PayrollStateTest;

// April's taxable income is 10200 − 5000 − 1070 − 1000 = 3130, taxed at 3 % to 93.90. May works on
// running sums: 6860 × 3 % = 205.80, less the 93.90 of April, leaves 111.90. The legal deduction
// of 10000 is 5000 for each of the two months that have a line, so January to March add nothing to
// it.
TEST_F(PayrollTax, DemonstrationMayCountsAprilAndSkipsEarlierMonths)
{
    openManagement();
    const QList<MonthlyTaxLine> lines = state->computeEmployeeTaxLines(1);
    // The lines run from the oldest month to the selected one. A wrong size ends the test here,
    // before lines[0] and lines[1] are indexed.
    ASSERT_EQ(lines.size(), 2);
    const MonthlyTaxLine &april = lines[0];
    EXPECT_EQ(april.payrollMonth, "2026-04");
    EXPECT_EQ(april.monthIncome, Money::fromYuan(10200));
    EXPECT_EQ(april.monthSpecialDeduction, Money::fromYuan(1070));
    EXPECT_EQ(april.cumulativeAdditionalDeduction, Money::fromYuan(1000));
    EXPECT_EQ(april.taxableIncome, Money::fromYuan(3130));
    EXPECT_EQ(april.cumulativeTaxPayable, Money::fromCents(9390));
    EXPECT_EQ(april.monthTax, Money::fromCents(9390));
    const MonthlyTaxLine &may = lines[1];
    EXPECT_EQ(may.cumulativeIncome, Money::fromYuan(21000));
    EXPECT_EQ(may.cumulativeLegalDeduction, Money::fromYuan(10000));
    EXPECT_EQ(may.taxableIncome, Money::fromYuan(6860));
    EXPECT_EQ(may.cumulativeTaxPayable, Money::fromCents(20580));
    EXPECT_EQ(may.cumulativeTaxPaid, Money::fromCents(9390));
    EXPECT_EQ(may.monthTax, Money::fromCents(11190));
    // The computed tax also reaches the sheet's deduction cell, without the test applying it.
    EXPECT_EQ(cell("1:deduction:personal-tax"), "111.90");
    // One line per employee of the selected month: April's line is left out here, though May's
    // sums include it.
    EXPECT_EQ(state->computeTaxLinesForMonth().size(), 1);
}

// January 2026 alone: one employee, items and amounts as each case sets them.
class PayrollTaxJanuary : public PayrollStateTest
{
protected:
    // Set before a case opens the page, so that the selected month is January and no earlier month
    // of the year can add to the sums.
    kestrin::ui::ClockOverride january{QDateTime(QDate(2026, 1, 15), QTime(9, 0))};

    // Replaces the demonstration data and then opens the page; the order matters, as the page
    // reads the backend on opening. Without an adjustment the month has no entry at all, which the
    // sums treat as no additional deduction and no tax paid before.
    void openJanuary(const char *items, const char *record, const char *adjustment = nullptr)
    {
        payroll.data().items = payrollJson(items);
        payroll.data().records.clear();
        payroll.data().adjustments.clear();
        payroll.data().records["2026-01"] = Json::array({payrollJson(record)});
        if (adjustment)
            payroll.data().adjustments["2026-01"] = Json::array({payrollJson(adjustment)});
        openManagement();
    }

    // Computes the line again on each call, so a case can call it after an edit to see the new
    // figures. The size is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value; value(0) then gives a default line for an empty list instead of an invalid
    // access.
    MonthlyTaxLine january1() const
    {
        const QList<MonthlyTaxLine> lines = state->computeTaxLinesForMonth();
        EXPECT_EQ(lines.size(), 1);
        return lines.value(0);
    }
};

// Item type 1 is read from grossValues and type 2 from deductionValues. Three items are there to
// be left out of the sums: a disabled gross item, a deduction that is not special, and the tax
// itself, which carries the special flag but must not reduce its own base.
const char *const kJanuaryItems = R"([
    {"id":1,"itemKey":"basic-salary","itemType":1,"sortOrder":1},
    {"id":2,"itemKey":"old-bonus","itemType":1,"sortOrder":2,"enabled":false},
    {"id":3,"itemKey":"basic-pension","itemType":2,"sortOrder":3,"specialDeduction":true},
    {"id":4,"itemKey":"union-fee","itemType":2,"sortOrder":4,"specialDeduction":false},
    {"id":5,"itemKey":"personal-tax","itemType":2,"sortOrder":5,"specialDeduction":true}])";

// 20000 − 5000 − 1000 = 14000, × 3 % = 420. Counting the disabled 50000, the union fee of 300 or
// the stored tax of 999 would change the taxable amount. The cell shows the computed 420 in place
// of the stored 999.
TEST_F(PayrollTaxJanuary, OnlyEnabledGrossAndSpecialDeductionsOtherThanTheTaxCount)
{
    openJanuary(kJanuaryItems, R"({"employeeId":1,"employeeName":"甲","payrollMonth":"2026-01",
        "grossValues":{"basic-salary":20000,"old-bonus":50000},
        "deductionValues":{"basic-pension":1000,"union-fee":300,"personal-tax":999}})");
    const MonthlyTaxLine line = january1();
    EXPECT_EQ(line.monthIncome, Money::fromYuan(20000));
    EXPECT_EQ(line.monthSpecialDeduction, Money::fromYuan(1000));
    EXPECT_EQ(line.taxableIncome, Money::fromYuan(14000));
    EXPECT_EQ(line.monthTax, Money::fromYuan(420));
    EXPECT_EQ(cell("1:deduction:personal-tax"), "420");
}

// 4000 − 5000 would be −1000, and the taxable amount stops at zero.
TEST_F(PayrollTaxJanuary, NothingNegativeWhenDeductionsOrPaidTaxExceed)
{
    openJanuary(kJanuaryItems,
                R"({"employeeId":1,"payrollMonth":"2026-01","grossValues":{"basic-salary":4000}})",
                R"({"employeeId":1,"additionalDeduction":0})");
    EXPECT_EQ(january1().taxableIncome, Money());
    EXPECT_EQ(january1().monthTax, Money());
    // The typed gross replaces the stored one in the computation without a save. 50000 − 5000 =
    // 45000 crosses into the 10 % bracket: 36000 × 3 % + 9000 × 10 % = 1080 + 900 = 1980.
    state->editSheetCell("1:gross:basic-salary", "50000");
    EXPECT_EQ(january1().taxableIncome, Money::fromYuan(45000));
    EXPECT_EQ(january1().monthTax, Money::fromYuan(1980));
}

// The payable is (20000 − 5000) × 3 % = 450, far below the 5000 already paid. The month's tax
// becomes zero, not a refund of −4550, and the cell says "0" rather than staying empty.
TEST_F(PayrollTaxJanuary, PaidTaxAboveThePayableGivesNoTax)
{
    openJanuary(kJanuaryItems, R"({"employeeId":1,"payrollMonth":"2026-01","grossValues":{"basic-salary":20000}})",
                R"({"employeeId":1,"initialCumulativeTaxPaid":5000})");
    EXPECT_EQ(january1().cumulativeTaxPaid, Money::fromYuan(5000));
    EXPECT_EQ(january1().monthTax, Money());
    EXPECT_EQ(cell("1:deduction:personal-tax"), "0");
}

TEST_F(PayrollTaxJanuary, TaxCellsReadTypedTextsOrFallBackToTheStoredAmounts)
{
    openJanuary(kJanuaryItems, R"({"employeeId":1,"payrollMonth":"2026-01","grossValues":{"basic-salary":20000}})",
                R"({"employeeId":1,"additionalDeduction":1500,"otherDeduction":0})");
    struct Case
    {
        const char *additional;
        qint64 expectedYuan;
    };
    // A thousands separator is accepted and an empty text means zero. Letters, an exponent and a
    // third decimal are rejected, and the amount falls back to the stored 1500. "abc" follows
    // "2,000" on purpose: the fallback is the stored amount, not the last valid text.
    for (const Case &c : {Case{"2,000", 2000}, Case{"abc", 1500}, Case{"", 0}, Case{"1e3", 1500},
                          Case{"1000.005", 1500}}) {
        state->editTaxCell(1, "additional", QString::fromUtf8(c.additional));
        EXPECT_EQ(january1().cumulativeAdditionalDeduction, Money::fromYuan(c.expectedYuan)) << c.additional;
    }
    state->editTaxCell(1, "additional", "2,000");
    EXPECT_EQ(cell("1:deduction:personal-tax"), "390");  // (20000 - 5000 - 2000) × 3 %
    // One edit of a tax cell makes both parts unsaved: the adjustment itself and the sheet, whose
    // personal tax cell was recomputed from it.
    EXPECT_TRUE(state->taxDirty());
    EXPECT_TRUE(state->sheetDirty());
}

// With the personal tax item disabled there is no cell to write to, so applying reports no change
// and the stored 7 is not shown. The tax line is still computed: (20000 − 5000) × 3 % = 450.
TEST_F(PayrollTaxJanuary, WithoutAPersonalTaxItemNothingIsWritten)
{
    openJanuary(R"([{"id":1,"itemKey":"basic-salary","itemType":1},
                    {"id":5,"itemKey":"personal-tax","itemType":2,"enabled":false}])",
                R"({"employeeId":1,"payrollMonth":"2026-01","grossValues":{"basic-salary":20000},
                    "deductionValues":{"personal-tax":7}})");
    EXPECT_FALSE(state->applyComputedPersonalTax());
    EXPECT_EQ(cell("1:deduction:personal-tax"), "");
    EXPECT_EQ(january1().monthTax, Money::fromYuan(450));
}

// Figures with parts of a cent: the running sums stay exact, each month's tax is rounded once, half
// away from zero, and the next month counts that rounded tax as paid.
class PayrollTaxFebruary : public PayrollStateTest
{
protected:
    // Places the page in February, so that the year to date covers exactly the two months that
    // linesFor stores.
    kestrin::ui::ClockOverride february{QDateTime(QDate(2026, 2, 15), QTime(9, 0))};

    // Stores both months, opens the page and returns January's line followed by February's. The
    // adjustment belongs to January alone, so tax paid before reaches February through the running
    // sums. Data of the previous case is cleared first, as one test calls this several times.
    QList<MonthlyTaxLine> linesFor(const char *januaryGross, const char *februaryGross, const char *adjustment)
    {
        payroll.data().items = payrollJson(kJanuaryItems);
        payroll.data().records.clear();
        payroll.data().adjustments.clear();
        // The gross is pasted into the JSON as a bare number, so it must be a valid JSON number.
        // The joined string is a temporary that lives until the end of the statement, long enough
        // for the parse.
        const auto record = [](const char *month, const char *gross) {
            return Json::array({payrollJson((std::string(R"({"employeeId":1,"payrollMonth":")") + month +
                                             R"(","grossValues":{"basic-salary":)" + gross + "}}")
                                                .c_str())});
        };
        payroll.data().records["2026-01"] = record("2026-01", januaryGross);
        payroll.data().records["2026-02"] = record("2026-02", februaryGross);
        if (adjustment)
            payroll.data().adjustments["2026-01"] = Json::array({payrollJson(adjustment)});
        openManagement();
        return state->computeEmployeeTaxLines(1);
    }
};

TEST_F(PayrollTaxFebruary, FractionalCentsRoundOncePerMonth)
{
    struct Case
    {
        const char *name;
        const char *januaryGross, *februaryGross, *adjustment;
        qint64 januaryTaxable, januaryTax, februaryPayable, februaryPaid, februaryTax;  // cents
    };
    // February of the sub-cent income row: 2 × 5000.335 = 10000.67, × 3 % = 300.0201 → 300.02,
    // less 150.01 → 150.01.
    const Case cases[] = {
        // 16.5 × 3 % = 0.495 → 0.50; February's payable 0.99 less the 0.50 paid → 0.49 (not 0.495 → 0.50).
        {"a half cent each month", "5016.5", "5016.5", nullptr, 1650, 50, 99, 50, 49},
        // 5000.335 × 3 % = 150.01005 → 150.01; the taxable amount shows 5000.34, the tax is not taken from it.
        {"sub-cent income", "10000.335", "10000.335", nullptr, 500034, 15001, 30002, 15001, 15001},
        // 0.333 paid before: the rounded payable 0.50 − 0.333 = 0.167 → 0.17; February: 0.99 − (0.333 + 0.17)
        // = 0.487 → 0.49, the paid sum shown 0.50.
        {"sub-cent paid tax", "5016.5", "5016.5", R"({"employeeId":1,"initialCumulativeTaxPaid":0.333})", 1650, 17, 99,
         50, 49},
        // 5016.67 × 2 months: 16.67 × 3 % = 0.5001 → 0.50; 33.34 × 3 % = 1.0002 → 1.00, less 0.50 → 0.50.
        {"cents that add up", "5016.67", "5016.67", nullptr, 1667, 50, 100, 50, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MonthlyTaxLine> lines = linesFor(c.januaryGross, c.februaryGross, c.adjustment);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].taxableIncome, Money::fromCents(c.januaryTaxable));
        EXPECT_EQ(lines[0].monthTax, Money::fromCents(c.januaryTax));
        EXPECT_EQ(lines[1].cumulativeTaxPayable, Money::fromCents(c.februaryPayable));
        EXPECT_EQ(lines[1].cumulativeTaxPaid, Money::fromCents(c.februaryPaid));
        EXPECT_EQ(lines[1].monthTax, Money::fromCents(c.februaryTax));
    }
}

// A plain recompute joins a fetch already in flight, while a forced one waits for it and then
// reads again.
TEST_F(PayrollTax, TwoRecomputesShareOneFetchAndAForcedOneFetchesAgainAfterIt)
{
    openManagement();
    // One fetch of the year makes two batch reads, the records and the tax adjustments, so the
    // expected counts are multiples of two. The question mark keeps saves to batch-save out of the
    // count.
    const auto batchReads = [this] {
        int count = 0;
        for (const QString &line : payroll.log())
            count += line.contains("/batch?") ? 1 : 0;
        return count;
    };
    server.clearRequests();
    // The delay keeps the first fetch in flight while the second recompute starts. A QCoro task
    // starts running when it is called, not when it is awaited.
    payroll.delay("GET /records/batch", 300);
    auto first = state->runPayrollRecomputeOnce(false, true);
    auto second = state->runPayrollRecomputeOnce();
    run(std::move(second));
    run(std::move(first));
    EXPECT_EQ(batchReads(), 2);

    server.clearRequests();
    // The run in flight stays out, its record read held, until the check below is done.
    payroll.delay("GET /records/batch", 0);
    payroll.hold("GET /records/batch");
    auto third = state->runPayrollRecomputeOnce(false, true);
    auto forced = state->runPayrollRecomputeOnce(false, true);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return batchReads() >= 2 && payroll.heldArrived(); }));  // the first run's reads are out
    // Something that must not happen cannot be waited for, so the test allows a forced run that
    // failed to wait some time to send its reads.
    kestrin::testing::waitToRuleOut(150);
    EXPECT_EQ(batchReads(), 2) << "the forced run waits for the one in flight";
    // The release must come before the runs are awaited, as both depend on the held answer.
    payroll.releaseHeld();
    run(std::move(forced));
    run(std::move(third));
    EXPECT_EQ(batchReads(), 4);
}

// April was read together with May as part of the year to date, so moving there needs no new read.
TEST_F(PayrollTax, MovingToACachedMonthRefillsItsTaxCellsWithoutARequest)
{
    openManagement();
    state->editTaxCell(1, "additional", "3000");
    // The typed 3000 leaves unsaved tax data, so leaving May asks a question; the answer is queued
    // before the move.
    prompts->leaveAnswers.enqueue(ScriptedPayrollPrompts::Leave::discard);
    server.clearRequests();
    run(state->shiftPayrollMonth(-1));
    settle();
    EXPECT_EQ(state->selectedMonth(), "2026-04");
    // This pattern has no question mark and so also matches batch-save: the discarded edit must
    // not be saved either.
    for (const QString &line : payroll.log())
        EXPECT_FALSE(line.contains("/batch")) << line.toStdString();
    // April shows its own 1000, not the 3000 typed in May, and the tax that follows from it.
    EXPECT_EQ(taxCell("1:tax:additional"), "1000");
    EXPECT_EQ(cell("1:deduction:personal-tax"), "93.90");
}

}  // namespace payroll_tax_withholding_test

}  // namespace payroll_tax_withholding_test_scope
