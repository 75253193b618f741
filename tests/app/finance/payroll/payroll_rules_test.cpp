// The pure payroll rules: amount texts of the cells, months, and the withholding rate table.
#include "app/finance/payroll/payroll_amounts.h"
#include "app/finance/payroll/payroll_months.h"
#include "app/finance/payroll/payroll_tax_rates.h"
#include "app/ui/format/clock.h"

#include <gtest/gtest.h>

namespace payroll_rules_test_scope {
using namespace kestrin::finance;
using kestrin::ui::ClockOverride;

namespace payroll_rules_test {

// The day and time differ from the first of the month at midnight, so a parsed month cannot be
// mistaken for a fallback to the current moment.
const QDateTime kMay2026Noon(QDate(2026, 5, 17), QTime(12, 30));

TEST(PayrollAmountText, ReadsExactDecimalsOrNothing)
{
    struct Case
    {
        const char *text;
        // An empty optional means the text must be refused.
        std::optional<QString> exact;  // Quantity::toString of the value
    };
    // Blank cells read as 0 and are not refused. Grouping commas and full-width digits are
    // accepted, while exponents are refused even when the value would be a plain number, as with
    // 1e3.
    const Case cases[] = {
        {" 1,234.50 ", "1234.5"}, {"", "0"}, {"   ", "0"}, {"1e3", std::nullopt}, {"-50", "-50"},
        {"1.005", std::nullopt}, {"8000.005", std::nullopt},  // a part of a cent is refused, never rounded away
        {"+7", "7"}, {"12a", std::nullopt}, {"abc", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-Infinity", std::nullopt}, {"1e400", std::nullopt},
        {"1..2", std::nullopt}, {"-", std::nullopt}, {"１，０００", "1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = parseAmountText(QString::fromUtf8(c.text));
        // A mismatch ends the test here, so below this line the expected text is present whenever
        // a value was read and can be dereferenced.
        ASSERT_EQ(read.has_value(), c.exact.has_value());
        if (read)
            EXPECT_EQ(read->toString(), *c.exact);
    }
}

TEST(PayrollAmountText, RoundsHalfAwayFromZeroAndWritesCells)
{
    // Quantity::parse is used because parseAmountText refuses 1.005 outright. Half a cent moves
    // away from zero on both sides: 100.5 cents become 101, and -100.5 become -101.
    EXPECT_EQ(roundAmountToCents(*Quantity::parse("1.005")), Money::fromCents(101));
    EXPECT_EQ(roundAmountToCents(*Quantity::parse("-1.005")), Money::fromCents(-101));
    EXPECT_EQ(roundAmountToCents(*parseAmountText("1,234.56")), Money::fromCents(123456));
    EXPECT_EQ(parseAmountText("100000000000000000"), std::nullopt);  // beyond what a field accepts

    // Whole yuan are written without decimals, everything else with exactly two: 123450 cents give
    // "1234.50", not "1234.5".
    const std::pair<qint64, const char *> cells[] = {
        {900000, "9000"}, {123450, "1234.50"}, {-5000, "-50"}, {0, "0"}, {33, "0.33"}, {-1, "-0.01"}};
    for (const auto &[cents, text] : cells)
        EXPECT_EQ(formatCellAmount(Money::fromCents(cents)), text) << cents;
}

TEST(PayrollMonths, ParseYearMonthTable)
{
    const ClockOverride clock(kMay2026Noon);
    // Month numbers roll over, so 13 becomes January of the next year and 00 December of the year
    // before. A part that is not a number is taken from the clock: "2019-xx" gives May 2019. Text
    // without exactly two parts gives the current moment, time included, which is why a full date
    // does not give the first of May.
    const std::pair<const char *, QDateTime> cases[] = {
        {"2026-05", QDateTime(QDate(2026, 5, 1), QTime(0, 0))},
        {"2026-5", QDateTime(QDate(2026, 5, 1), QTime(0, 0))},
        {"2026-13", QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
        {"2026-00", QDateTime(QDate(2025, 12, 1), QTime(0, 0))},
        {"abc-03", QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
        {"2019-xx", QDateTime(QDate(2019, 5, 1), QTime(0, 0))},
        {"2026", kMay2026Noon},
        {"", kMay2026Noon},
        {"2026-05-01", kMay2026Noon},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseYearMonth(QString::fromUtf8(text)), expected) << text;
}

TEST(PayrollMonths, OptionsAndStepsAcrossYears)
{
    const ClockOverride clock(kMay2026Noon);
    // The options run from January of the given year up to the given month. Unreadable text falls
    // back to the clock, hence the five months up to May.
    EXPECT_EQ(payrollMonthOptions("2026-01"), QStringList{"2026-01"});
    EXPECT_EQ(payrollMonthOptions("2026-12").size(), 12);
    EXPECT_EQ(payrollMonthOptions("2026-12").last(), "2026-12");
    EXPECT_EQ(payrollMonthOptions("not a month"), (QStringList{"2026-01", "2026-02", "2026-03", "2026-04", "2026-05"}));
    EXPECT_EQ(shiftedPayrollMonth("2026-01", -1), "2025-12");
    EXPECT_EQ(shiftedPayrollMonth("2025-12", 1), "2026-01");
    EXPECT_EQ(shiftedPayrollMonth("2026-05", 1), "2026-06");
    // The year is padded to four digits.
    EXPECT_EQ(formatPayrollMonth(QDate(987, 3, 9)), "0987-03");
}

TEST(PayrollTaxRates, TaxAtKnownPointsAndContinuousAtEveryLimit)
{
    const auto tax = [](const char *taxable) {
        return cumulativeWithholdingTax(*kestrin::ui::Quantity::parse(taxable)).fixedText(2);
    };
    // A limit belongs to the lower bracket: 36000 * 3% = 1080. Just above it the quick deduction
    // comes in, as in 40000 * 10% - 2520 = 1480.
    EXPECT_EQ(tax("36000"), "1080.00");
    EXPECT_EQ(tax("40000"), "1480.00");
    EXPECT_EQ(tax("144000"), "11880.00");
    EXPECT_EQ(tax("144000.01"), "11880.00");  // 28800.002 - 16920
    EXPECT_EQ(tax("6860"), "205.80");
    EXPECT_EQ(tax("0"), "0.00");
    EXPECT_EQ(tax("-10"), "0.00");
    EXPECT_EQ(tax("1000000"), "268080.00");
    // At each limit the next bracket's formula gives the same tax: the table has no jump.
    const QList<PayrollTaxBracket> &brackets = payrollTaxBrackets();
    ASSERT_EQ(brackets.size(), 7);
    // The loop stops before the last bracket, which has no upper limit to dereference.
    for (int i = 0; i + 1 < brackets.size(); ++i) {
        const qint64 limit = *brackets[i].upperLimitYuan;
        // Rates are whole percents, so both sides are kept in hundredths of a yuan and stay exact
        // integers. At 36000 the lower side is 36000 * 3 - 0 = 108000 and the upper is 36000 * 10
        // - 2520 * 100 = 108000.
        const qint64 below = limit * brackets[i].ratePercent - brackets[i].quickDeductionYuan * 100;
        const qint64 above = limit * brackets[i + 1].ratePercent - brackets[i + 1].quickDeductionYuan * 100;
        EXPECT_EQ(below, above) << limit;
    }
}

TEST(PayrollTaxRates, DialogTextsComeFromTheTable)
{
    // The first and last rows have wording of their own, because one has no lower limit and the
    // other no upper one.
    const QList<PayrollTaxRateRowText> expected{
        {"1", "不超过 36,000 元", "3%", "0"},
        {"2", "超过 36,000 至 144,000 元", "10%", "2,520"},
        {"3", "超过 144,000 至 300,000 元", "20%", "16,920"},
        {"4", "超过 300,000 至 420,000 元", "25%", "31,920"},
        {"5", "超过 420,000 至 660,000 元", "30%", "52,920"},
        {"6", "超过 660,000 至 960,000 元", "35%", "85,920"},
        {"7", "超过 960,000 元", "45%", "181,920"},
    };
    EXPECT_EQ(payrollTaxRateRowTexts(), expected);
}

}  // namespace payroll_rules_test

}  // namespace payroll_rules_test_scope
