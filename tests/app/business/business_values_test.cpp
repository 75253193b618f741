/*
 * Pins down how loosely typed JSON values are turned into numbers, texts, status labels, amounts
 * and progress. Inputs are literals parsed by the json helper, so the tests tell a number from a
 * string that holds one. Most checks sit at the edges: blanks, nulls, range ends, rounding and
 * letter case. The tests share no state and need no server.
 */
#include "app/business/shared/business_values.h"
#include "business_test_support.h"

#include <limits>

using namespace kestrin::business;
using kestrin::business::testing::json;

// A fractional JSON number is cut toward zero (-7.9 gives -7), while a string must hold a whole
// number once trimmed: " 42 " reads as 42, "4.2" as absent, which the OrZero form turns into 0.
TEST(BusinessValues, IntegerAndNumberReaders)
{
    EXPECT_EQ(toIntOrZero(json("7.9")), 7);
    EXPECT_EQ(toIntOrZero(json("-7.9")), -7);
    EXPECT_EQ(toIntOrZero(json("\" 42 \"")), 42);
    EXPECT_EQ(toIntOrZero(json("\"4.2\"")), 0);
    EXPECT_EQ(toIntOrZero(json("null")), 0);
    EXPECT_FALSE(toIntOrNull(json("\"4.2\"")).has_value());
    EXPECT_FALSE(toIntOrNull(json("\"\"")).has_value());
    EXPECT_DOUBLE_EQ(toNumOrZero(json("\"2.5\"")), 2.5);
    EXPECT_DOUBLE_EQ(toDoubleOrZero(json("\"1e3\"")), 1000.0);
    EXPECT_DOUBLE_EQ(toDoubleOrZero(json("\"x\"")), 0.0);
}

TEST(BusinessValues, IntegersBeyondTheRangeReadAsAbsent)
{
    // The 64-bit limits are about ±9.223e18, so 9.3e18 is absent and -9.2e18 still fits. Both
    // exact end values must survive, which a detour through double would not guarantee.
    const struct {
        const char *value;
        std::optional<qint64> expected;
    } cases[] = {
        {"1e19", std::nullopt},
        {"-1e19", std::nullopt},
        {"9.3e18", std::nullopt},
        {"1.5e300", std::nullopt},
        {"9223372036854775808", std::nullopt},   // read as unsigned
        {"18446744073709551615", std::nullopt},  // would wrap to -1
        {"\"99999999999999999999\"", std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"-9.2e18", qint64(-9200000000000000000)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toIntOrNull(json(c.value)), c.expected) << c.value;
}

// The text "null" counts as blank in lower case alone; "NULL" is shown as it stands. Trimming also
// takes the full-width space and the byte order mark.
TEST(BusinessValues, TextReaders)
{
    EXPECT_EQ(displayTextOrDash(json("\"   \"")), "-");
    EXPECT_EQ(displayTextOrDash(json("\"null\"")), "-");
    EXPECT_EQ(displayTextOrDash(json("\"NULL\"")), "NULL");
    EXPECT_EQ(displayTextOrDash(json("0")), "0");
    EXPECT_EQ(displayTextOrDash(json("\"\""), QString()), "");
    EXPECT_EQ(firstNonBlankText({json("null"), json("\" \""), json("\" a \"")}, "b"), "a");
    EXPECT_EQ(firstNonBlankText({}, "b"), "b");
    EXPECT_EQ(trimmedText(json("\"\u3000x\ufeff\"")), "x");
}

// A non-blank value wins over the code, codes match by exact case, and an unknown code is shown
// unchanged.
TEST(BusinessValues, StatusLabels)
{
    EXPECT_EQ(businessStatusLabel(json("\"APPROVED\""), ""), "已通过");
    EXPECT_EQ(businessStatusLabel(json(R"({"code":"APPROVED"})"), ""), "已通过");
    EXPECT_EQ(businessStatusLabel(json(R"({"value":" 自定义 ","code":"DRAFT"})"), ""), "自定义");
    EXPECT_EQ(businessStatusLabel(json("\"approved\""), ""), "approved");
    EXPECT_EQ(businessStatusLabel(json("2"), ""), "2");
    EXPECT_EQ(businessStatusLabel(json("null"), "未提审"), "未提审");
}

TEST(BusinessValues, AmountsAndNumbers)
{
    // Two decimals, dropped when both are zero: 12.999 rounds to 13.00 and shows as 13. 1.005 must
    // give 1.01 although its nearest double lies slightly below it. A tiny negative keeps its
    // sign.
    const std::pair<const char *, const char *> cases[] = {
        {"1234567.891", "1,234,567.89"}, {"1234", "1,234"},   {"\"1234.00\"", "1,234"}, {"0.5", "0.50"},
        {"12.999", "13"},                {"1.005", "1.01"},   {"-1234.5", "-1,234.50"}, {"-123", "-123"},
        {"null", "0"},                   {"\"abc\"", "0"},      {"-0.004", "-0"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(formatAmountCompact(json(input)), QString::fromUtf8(expected)) << input;
    // The last input has more digits than a double can hold, so its .5 survives only in decimal
    // handling.
    const std::pair<const char *, const char *> trimmed[] = {
        {"1200", "1200"}, {"12.5", "12.5"}, {"3.14159", "3.14"}, {"2.0004", "2"}, {"2.999", "3"}, {"12345678901234567.5", "12345678901234567.5"},
    };
    for (const auto &[input, expected] : trimmed)
        EXPECT_EQ(trimmedNumberText(*kestrin::ui::Quantity::parse(input)), expected) << input;
    EXPECT_EQ(formatDateTimeYmdHms(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "2024-03-05 07:08:09");
}

// Accepted text is trimmed and case-blind, but the number 1.0 is not a yes. Progress is clamped to
// 0..100, acceptance overrides 60 with 100, and 50.0 reads as 0.
TEST(BusinessValues, FlagsAndProgress)
{
    EXPECT_TRUE(isMilestoneAccepted(json(R"({"accepted":" TRUE "})")));
    EXPECT_FALSE(isMilestoneAccepted(json(R"({"accepted":1.0})")));
    EXPECT_FALSE(isMilestoneAccepted(json(R"({"accepted":"yes"})")));
    EXPECT_EQ(milestoneProgressPercent(json(R"({"progressPercent":"150"})")), 100);
    EXPECT_EQ(milestoneProgressPercent(json(R"({"progressPercent":"-5"})")), 0);
    EXPECT_EQ(milestoneProgressPercent(json(R"({"progressPercent":60,"accepted":"1"})")), 100);
    EXPECT_EQ(milestoneProgressPercent(json(R"({"progressPercent":50.0})")), 0);
    EXPECT_EQ(milestoneProgressPercent(json("{}")), 0);
}
