#include "app/ui/format/amount_format.h"
#include "app/ui/format/date_format.h"
#include "app/ui/format/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kestrin::ui::formatAmount;
using kestrin::ui::Money;

namespace {

struct AmountCase {
    double value;
    const char *text;
};

TEST(FormatAmount, RoundsTheExactBinaryValueHalfUpAndGroupsThousands)
{
    const AmountCase cases[] = {
        {0.0, "0.00"},
        {-0.0, "0.00"},
        {1234567.891, "1,234,567.89"},
        {-1234.5, "-1,234.50"},
        {1000, "1,000.00"},
        {100, "100.00"},
        {123456789012.5, "123,456,789,012.50"},
        {999.995, "1,000.00"},  // rounding adds a digit, grouping follows
        {-0.004, "-0.00"},      // sign from the unrounded value
        {0.125, "0.13"},        // exact tie goes up, not to even
        {12.345, "12.35"},      // binary value just above the half
        {1.005, "1.00"},        // binary value just below the half
        {2.675, "2.67"},
        {0.005, "0.01"},
        {0.015, "0.01"},
        {-0.5, "-0.50"},
        {12345.6, "12,345.60"},
        {1280, "1,280.00"},
        {1234567.8, "1,234,567.80"},
        {999999.999, "1,000,000.00"},
        {1e20, "100,000,000,000,000,000,000.00"},
        {std::numeric_limits<double>::denorm_min(), "0.00"},
        {-std::numeric_limits<double>::denorm_min(), "-0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatAmount(c.value).toStdString(), c.text) << "value " << c.value;
}

TEST(FormatAmount, MoneyUsesTheSameGrouping)
{
    EXPECT_EQ(formatAmount(Money::fromCents(-123456)).toStdString(), "-1,234.56");
    EXPECT_EQ(formatAmount(Money::fromCents(5)).toStdString(), "0.05");
    EXPECT_EQ(formatAmount(Money::fromCents(std::numeric_limits<std::int64_t>::min())).toStdString(),
              "-92,233,720,368,547,758.08");
}

TEST(FormatAmount, QuantityRoundsItsExactValueHalfAwayFromZero)
{
    const std::pair<const char *, const char *> cases[] = {
        {"-0.004", "-0.00"}, {"0", "0.00"}, {"1.005", "1.01"}, {"2.675", "2.68"}, {"-2.675", "-2.68"},
        {"1234567.891", "1,234,567.89"}, {"7", "7.00"}, {"0.5", "0.50"}, {"-1000", "-1,000.00"},
        {"92233720368547758.07", "92,233,720,368,547,758.07"},
    };
    for (const auto &[text, shown] : cases) {
        EXPECT_EQ(formatAmount(*kestrin::ui::Quantity::parse(text)).toStdString(), shown) << text;
        // The two-decimal writer is the same figure without the groups: one rule for the sign of zero.
        EXPECT_EQ(kestrin::ui::formatTwoDecimals(*kestrin::ui::Quantity::parse(text)).toStdString(), QString::fromUtf8(shown).remove(',').toStdString()) << text;
    }
}

TEST(FormatDateYmd, PadsMonthAndDay)
{
    EXPECT_EQ(kestrin::ui::formatDateYmd(QDate(2024, 3, 7)), QStringLiteral("2024-03-07"));
    EXPECT_EQ(kestrin::ui::formatDateYmd(QDateTime(QDate(987, 12, 31), QTime(23, 59))), QStringLiteral("987-12-31"));
    EXPECT_TRUE(kestrin::ui::formatDateYmd(QDate()).isEmpty());
}

}  // namespace
