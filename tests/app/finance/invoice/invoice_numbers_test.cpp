// The exact number rules of invoice lines and the total in Chinese capitals.
#include "app/finance/invoice/invoice_numbers.h"

#include <gtest/gtest.h>

namespace invoice_numbers_test_scope {
using namespace kestrin::finance;

namespace invoice_numbers_test {

// The parse result is dereferenced unchecked, so pass only literals that Quantity::parse accepts.
Quantity q(const char *text) { return *Quantity::parse(text); }

TEST(InvoiceNumbers, ParsesOnlyOrdinarySignedDecimals)
{
    // Surrounding blanks and a leading sign are accepted, and the shortest text drops padding
    // zeros: " -0.50 " reads as -0.5 and "+3." as 3.
    const std::pair<const char *, const char *> numbers[] = {
        {"12", "12"}, {" -0.50 ", "-0.5"}, {"+3.", "3"}, {".5", "0.5"}, {"0", "0"}, {"113.0565", "113.0565"},
    };
    for (const auto &[text, value] : numbers) {
        const auto parsed = parseOptionalDecimal(QString::fromUtf8(text), kestrin::ui::NumberKind::unitPrice);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->shortestText().toStdString(), value) << text;
    }
    // Exponents, grouping commas, hex and words are refused, and so is excess precision:
    // 0.123456789 has nine decimals and fails, while 113.0565 above passes as a unit price.
    for (const char *text : {"", "  ", "1e3", "1E-2", "NaN", "inf", "Infinity", "12a", "1,00", "--1", ".", "0x10",
                             "99999999999999999999", "0.0000000000000000001", "0.123456789"})
        EXPECT_FALSE(parseOptionalDecimal(QString::fromUtf8(text), kestrin::ui::NumberKind::unitPrice)) << text;
    EXPECT_FALSE(parseOptionalDecimal(QStringLiteral("113.0565"), kestrin::ui::NumberKind::amount));  // two decimals kept
}

TEST(InvoiceNumbers, WritesTwoDecimalsTrimmedPricesAndPercentRates)
{
    EXPECT_EQ(formatTwoDecimals(q("1.005")), "1.01");  // a double gives 1.00
    // Halves round away from zero, so -2.675 becomes -2.68 and not -2.67.
    EXPECT_EQ(formatTwoDecimals(q("-2.675")), "-2.68");
    EXPECT_EQ(formatTwoDecimals(q("7")), "7.00");
    EXPECT_EQ(formatDecimalTrimmed(q("12.50000000")), "12.5");
    EXPECT_EQ(formatDecimalTrimmed(q("3")), "3");
    EXPECT_EQ(formatDecimalTrimmed(q("33.333333333333")), "33.33333333");
    // Rounding happens at the eighth decimal: a 5 in the ninth place lifts 0.000000005 to
    // 0.00000001 instead of vanishing.
    EXPECT_EQ(formatDecimalTrimmed(q("0.000000005")), "0.00000001");
    // The fraction is multiplied by 100. A whole percentage has no decimals and another gets two,
    // so 0.015 gives 1.50%. Text that is no number is trimmed and passed through.
    const std::pair<const char *, const char *> rates[] = {
        {"0.06", "6%"}, {"0.015", "1.50%"}, {"0.07", "7%"}, {"0", "0%"}, {"0.13", "13%"}, {" 免税 ", "免税"}, {"", ""},
    };
    for (const auto &[rate, shown] : rates)
        EXPECT_EQ(formatTaxRatePercent(QString::fromUtf8(rate)).toStdString(), shown) << rate;
}

TEST(InvoiceNumbers, NormalisesCatalogRatesToFractions)
{
    // A bare number above one is taken as a percentage, so 13 becomes 0.13, but 1 is already a
    // fraction and stays 1. Unreadable text comes back as it was, percent sign included.
    const std::pair<const char *, const char *> cases[] = {
        {"13%", "0.13"}, {"13", "0.13"}, {"0.13", "0.13"}, {"9%", "0.09"}, {" 1 ", "1"}, {"0", "0.00"}, {"0%", "0.00"},
        {"1.5%", "0.015"}, {"免税", "免税"}, {"", ""}, {"abc%", "abc%"},
    };
    for (const auto &[rate, fraction] : cases)
        EXPECT_EQ(normalizeTaxRate(QString::fromUtf8(rate)).toStdString(), fraction) << rate;
}

TEST(InvoiceNumbers, AmountInChineseCapitals)
{
    // Amounts are rounded to two decimals first: 0.004 becomes zero and 0.125 becomes 0.13. Digits
    // are written in groups of four, and skipped places give one 零, as in 100000001. 10005000
    // needs none because its lower group starts with a thousands digit. The range ends below 10 to
    // the 16th.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "零圆整"},
        {"-5", "零圆整"},
        {"0.004", "零圆整"},
        {"0.5", "零圆伍角"},
        {"0.05", "零圆零伍分"},
        {"0.10", "零圆壹角"},
        {"0.125", "零圆壹角叁分"},
        {"1", "壹圆整"},
        {"1.005", "壹圆零壹分"},
        {"1.05", "壹圆零伍分"},
        {"10", "壹拾圆整"},
        {"105", "壹佰零伍圆整"},
        {"1001.5", "壹仟零壹圆伍角"},
        {"10000", "壹万圆整"},
        {"10500", "壹万零伍佰圆整"},
        {"1010000", "壹佰零壹万圆整"},
        {"10005000", "壹仟万伍仟圆整"},
        {"100000000", "壹亿圆整"},
        {"100000001", "壹亿零壹圆整"},
        {"1000000000000", "壹兆圆整"},
        {"12345.67", "壹万贰仟叁佰肆拾伍圆陆角柒分"},
        {"9999999999999999.99", "玖仟玖佰玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"},
        {"10000000000000000", "超出大写金额范围"},
    };
    for (const auto &[amount, text] : cases)
        EXPECT_EQ(amountInChineseCapitals(q(amount)).toStdString(), text) << amount;
    // A zero group writes nothing.
    EXPECT_EQ(fourDigitGroupInCapitals(0), "");
    EXPECT_EQ(fourDigitGroupInCapitals(1001), "壹仟零壹");
    EXPECT_EQ(fourDigitGroupInCapitals(1010), "壹仟零壹拾");
}

}  // namespace invoice_numbers_test

}  // namespace invoice_numbers_test_scope
