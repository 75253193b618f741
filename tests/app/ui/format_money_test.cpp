#include "app/ui/format/money.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <ostream>
#include <optional>

using kestrin::ui::Money;
using kestrin::ui::MoneyOverflow;
using kestrin::ui::Quantity;
using kestrin::ui::Rounding;
using json = nlohmann::ordered_json;

namespace kestrin::ui {
// Failures show the value, not its bytes.
void PrintTo(const Quantity &value, std::ostream *out) { *out << value.toString().toStdString(); }
}  // namespace kestrin::ui

namespace {

constexpr __int128 kMax = __int128(~static_cast<unsigned __int128>(0) >> 1);
constexpr __int128 kMin = -kMax - 1;

TEST(Money, ParsesDecimalTextRoundingHalfUpToCents)
{
    struct Case {
        const char *text;
        std::optional<__int128> cents;
    };
    const Case cases[] = {
        {"0", 0},
        {"12", 1200},
        {"12.3", 1230},
        {" 2.675 ", 268},  // decimal text, not its binary neighbour
        {"1.005", 101},
        {"-1.005", -101},  // ties away from zero
        {"-0.004", 0},
        {"+3.14159", 314},
        {".5", 50},
        {"5.", 500},
        {"0.0049999", 0},
        {"1e3", 100000},
        {"1.5E-2", 2},
        {"00012.50", 1250},
        {"92233720368547758.08", __int128(9223372036854775808ULL)},  // beyond 64 bits of cents
        {"1.00000000000000000000000000001", 100},                     // decimals past 18 cannot change the cents
        {"0.00499999999999999999999", 0},
        {"1e30", __int128(100000000000000000ULL) * 1000000000000000LL},
        {"1e40", std::nullopt},
        {"1e999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1,234.00", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {"NaN", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto parsed = Money::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.cents.has_value()) << c.text;
        if (parsed)
            EXPECT_EQ(parsed->cents(), *c.cents) << c.text;
    }
}

TEST(Money, ReadsJsonNumbersThroughTheirDecimalText)
{
    EXPECT_EQ(Money::fromJson(json::parse("2.675"))->cents(), 268);
    EXPECT_EQ(Money::fromJson(json::parse("0.1"))->cents(), 10);
    EXPECT_EQ(Money::fromJson(json::parse("1234"))->cents(), 123400);
    EXPECT_EQ(Money::fromJson(json::parse("-7"))->cents(), -700);
    EXPECT_EQ(Money::fromJson(json(18446744073709551615ULL))->cents(), __int128(18446744073709551615ULL) * 100);
    EXPECT_EQ(Money::fromJson(json("88.125"))->cents(), 8813);
    EXPECT_EQ(Money::fromJson(json::parse("1.23e2"))->cents(), 12300);
    EXPECT_EQ(Money::fromJson(json(nullptr)), std::nullopt);
    EXPECT_EQ(Money::fromJson(json(true)), std::nullopt);
    EXPECT_EQ(Money::fromJson(json::array()), std::nullopt);
    EXPECT_EQ(Money::fromJson(json("一百")), std::nullopt);
    EXPECT_EQ(Money::fromJson(json(std::numeric_limits<double>::infinity())), std::nullopt);
}

TEST(Money, SumsExactlyAndReportsOverflow)
{
    Money total;
    for (int i = 0; i < 10; ++i)
        total += *Money::parse("0.1");
    EXPECT_EQ(total, Money::fromYuan(1));
    EXPECT_EQ((*Money::parse("0.1") + *Money::parse("0.2")).toString(), QStringLiteral("0.30"));
    EXPECT_EQ((Money::fromCents(5) - Money::fromCents(130)).toString(), QStringLiteral("-1.25"));
    EXPECT_EQ(Money::fromCents(-1).toString(), QStringLiteral("-0.01"));
    EXPECT_EQ(Money::fromCents(1999).times(3).cents(), 5997);

    EXPECT_THROW(Money::fromCents(kMax) + Money::fromCents(1), MoneyOverflow);
    EXPECT_THROW(Money::fromCents(kMin) - Money::fromCents(1), MoneyOverflow);
    EXPECT_THROW(-Money::fromCents(kMin), MoneyOverflow);
    EXPECT_THROW(Money::fromCents(kMax / 2 + 1).times(2), MoneyOverflow);
}

TEST(Money, MultipliesByAQuantityWithTheRoundingAsked)
{
    struct Case {
        const char *price;
        const char *quantity;
        Rounding rounding;
        std::int64_t cents;
    };
    const Case cases[] = {
        {"0.25", "0.5", Rounding::halfUp, 13},
        {"0.25", "0.5", Rounding::towardZero, 12},
        {"0.01", "0.999999999999999999", Rounding::towardZero, 0},  // from the exact product
        {"-0.25", "0.5", Rounding::halfUp, -13},
        {"-0.25", "0.5", Rounding::towardZero, -12},
        {"19.99", "3", Rounding::halfUp, 5997},
        {"10.00", "0.333", Rounding::halfUp, 333},
        {"10.00", "0.3335", Rounding::halfUp, 334},  // 333.5 exactly
        {"1.00", "-2.50", Rounding::halfUp, -250},
    };
    for (const auto &c : cases) {
        const auto quantity = Quantity::parse(c.quantity);
        ASSERT_TRUE(quantity) << c.quantity;
        EXPECT_EQ(Money::parse(c.price)->times(*quantity, c.rounding).cents(), c.cents)
            << c.price << " x " << c.quantity;
    }
    EXPECT_THROW(Money::fromCents(kMax).times(Quantity{2, 0}, Rounding::halfUp), MoneyOverflow);
    EXPECT_EQ(Money::fromCents(kMax).times(Quantity{5, 1}, Rounding::halfUp).cents(), kMax / 2 + 1);
}

TEST(Money, QuantityKeepsItsDecimalsExactly)
{
    EXPECT_EQ(Quantity::parse("1.50"), (Quantity{15, 1}));
    EXPECT_EQ(Quantity::parse("-0.125"), (Quantity{-125, 3}));
    EXPECT_EQ(Quantity::parse("2e2"), (Quantity{200, 0}));
    EXPECT_EQ(Quantity::parse("0.000"), (Quantity{0, 0}));
    EXPECT_EQ(Quantity::fromJson(json::parse("0.1")), (Quantity{1, 1}));
    EXPECT_EQ(Quantity::parse("0.0000000000000000001"), std::nullopt);  // 19 decimals
    EXPECT_EQ(Quantity::parse("x"), std::nullopt);
}

TEST(Money, OrdersAndWritesText)
{
    EXPECT_LT(*Money::parse("-0.01"), Money());
    EXPECT_GT(*Money::parse("10"), *Money::parse("9.99"));
    EXPECT_EQ(Money::fromCents(123450).toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(Money::fromCents(std::numeric_limits<std::int64_t>::min()).toStdString(), "-92233720368547758.08");
    EXPECT_EQ(Money::fromCents(123450).toJson().dump(), "1234.5");
    // The digits of the figure, not of a quotient of doubles.
    EXPECT_EQ(Money::fromCents(12345678901234567).toJson().dump(), "123456789012345.67");
}

TEST(Money, DividesExactlyWithTheRoundingAsked)
{
    struct Case {
        const char *amount;
        const char *divisor;
        Rounding rounding;
        std::int64_t cents;
    };
    const Case cases[] = {
        {"1200", "4", Rounding::halfUp, 30000},
        {"100", "3", Rounding::halfUp, 3333},
        {"200", "3", Rounding::halfUp, 6667},
        {"0.05", "2", Rounding::halfUp, 3},       // 2.5 cents
        {"0.05", "2", Rounding::towardZero, 2},
        {"-0.05", "2", Rounding::halfUp, -3},
        {"1", "-3", Rounding::halfUp, -33},
        {"10", "2.5", Rounding::halfUp, 400},
        {"1", "0.003", Rounding::halfUp, 33333},  // 333.333...
        {"1200.01", "1", Rounding::halfUp, 120001},
    };
    for (const auto &c : cases) {
        const auto divisor = Quantity::parse(c.divisor);
        ASSERT_TRUE(divisor) << c.divisor;
        EXPECT_EQ(Money::parse(c.amount)->dividedBy(*divisor, c.rounding).cents(), c.cents)
            << c.amount << " / " << c.divisor;
    }
    EXPECT_THROW(Money::fromCents(1).dividedBy(Quantity{0, 3}, Rounding::halfUp), std::domain_error);
    EXPECT_THROW(Money::fromCents(kMax).dividedBy(*Quantity::parse("0.5"), Rounding::halfUp), MoneyOverflow);
}

TEST(Money, QuantityQuotientRoundsOnceFromTheExactValue)
{
    struct Case
    {
        const char *dividend;
        const char *divisor;
        int decimals;
        const char *text;
    };
    const Case cases[] = {
        {"1", "3", 2, "0.33"},
        {"2", "3", 2, "0.67"},
        {"-2", "3", 2, "-0.67"},        // half away from zero on both sides
        {"1.005", "1", 2, "1.01"},      // a double would give 1.00
        {"-1.005", "1", 2, "-1.01"},
        {"100", "3", 8, "33.33333333"},
        {"113", "1.13", 12, "100.000000000000"},
        {"0.125", "1", 2, "0.13"},
        {"1", "0.0000001", 0, "10000000"},
        {"9223372036854775.807", "0.001", 0, "9223372036854775807"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dividend) + " / " + c.divisor);
        const Quantity q = Quantity::parse(c.dividend)->dividedBy(*Quantity::parse(c.divisor), c.decimals);
        EXPECT_EQ(q.toString().toStdString(), c.text);
        EXPECT_EQ(q.scale, c.decimals);
    }
    const Quantity one{1, 0};
    EXPECT_THROW((void)one.dividedBy(Quantity(), 2), std::domain_error);
    const Quantity largest{kMax, 0};
    const Quantity thousandth{1, 3};
    EXPECT_THROW((void)largest.dividedBy(thousandth, 2), MoneyOverflow);
}

TEST(Money, QuantitiesSumRoundAndWriteExactly)
{
    EXPECT_EQ(*Quantity::parse("2") + *Quantity::parse("1.5"), (Quantity{35, 1}));
    EXPECT_EQ(*Quantity::parse("1.5") + *Quantity::parse("1.5"), (Quantity{3, 0}));
    EXPECT_EQ(*Quantity::parse("0.1") + *Quantity::parse("-0.35"), (Quantity{-25, 2}));
    EXPECT_THROW((Quantity{kMax, 0} + Quantity{1, 0}), MoneyOverflow);

    EXPECT_EQ(Quantity::parse("2.96")->rounded(1, Rounding::halfUp), (Quantity{30, 1}));
    EXPECT_EQ(Quantity::parse("-2.25")->rounded(1, Rounding::halfUp), (Quantity{-23, 1}));
    EXPECT_EQ(Quantity::parse("2.25")->rounded(3, Rounding::halfUp), (Quantity{225, 2}));

    EXPECT_TRUE((Quantity{30, 1}).isWhole());
    EXPECT_FALSE((Quantity{35, 1}).isWhole());
    EXPECT_EQ((Quantity{35, 1}).toString(), QStringLiteral("3.5"));
    EXPECT_EQ((Quantity{30, 1}).toString(), QStringLiteral("3.0"));
    EXPECT_EQ((Quantity{-125, 3}).toString(), QStringLiteral("-0.125"));
    EXPECT_EQ((Quantity{12, 0}).toString(), QStringLiteral("12"));
    EXPECT_EQ((Quantity{5, 3}).toString(), QStringLiteral("0.005"));
}

}  // namespace

namespace {

// Floats from a server are read through their shortest text: the decimal the server wrote whenever a
// double carries it.
TEST(Money, ServerFloatsReadAsTheDecimalsTheyStandFor)
{
    struct Case {
        double sent;
        const char *read;
    };
    const Case cases[] = {
        {2.675, "2.675"},
        {2.6749999999999998, "2.675"},  // 2.675 as %.17g writes it
        {12345678901234.56, "12345678901234.56"},
        {123456789.123456, "123456789.123456"},
        {-0.125, "-0.125"},
        {1e-7, "0.0000001"},
        {5e15, "5000000000000000"},
        {1e19, "10000000000000000000"},
        {0.1 + 0.2, "0.30000000000000004"},  // the server's own figure
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Quantity::fromJson(json(c.sent))->shortestText().toStdString(), c.read) << c.sent;
        EXPECT_EQ(Quantity::fromJsonOrZero(json(c.sent)).shortestText().toStdString(), c.read) << c.sent;
    }
    EXPECT_EQ(Money::fromJson(json(0.1 + 0.2))->cents(), 30);
    EXPECT_EQ(Money::fromJson(json(2.675))->cents(), 268);
    EXPECT_EQ(Money::fromJson(json(12345678901234.56))->cents(), 1234567890123456);
    EXPECT_EQ(Quantity::fromJson(json("0.30000000000000004")), (Quantity{30000000000000004, 17}));
    EXPECT_EQ(Quantity::fromJson(json(std::numeric_limits<std::int64_t>::max())),
              (Quantity{std::numeric_limits<std::int64_t>::max(), 0}));
    EXPECT_EQ(Quantity::fromJson(json(18446744073709551615ULL)), (Quantity{__int128(18446744073709551615ULL), 0}));
}

TEST(Money, HugeServerValuesAndOverflowGiveTheCheckedError)
{
    // Beyond the range: nothing, or 0 for the readers that give 0; never an exception.
    for (const json &huge : {json(1e300), json(-1e300), json(1e39), json("1e40")}) {
        EXPECT_EQ(Quantity::fromJson(huge), std::nullopt) << huge.dump();
        EXPECT_EQ(Quantity::fromJsonOrZero(huge), Quantity{}) << huge.dump();
        EXPECT_EQ(Money::fromJson(huge), std::nullopt) << huge.dump();
    }
    EXPECT_EQ(Money::fromJson(json(1e37)), std::nullopt);  // 10^39 cents
    // The largest values still write with decimals.
    EXPECT_EQ((Quantity{kMax, 0}).fixedText(2), QStringLiteral("170141183460469231731687303715884105727.00"));
    EXPECT_EQ((Quantity{kMin, 0}).fixedText(1), QStringLiteral("-170141183460469231731687303715884105728.0"));
    EXPECT_EQ((Quantity{kMax, 18}).fixedText(2), QStringLiteral("170141183460469231731.69"));

    // Products keep every decimal that fits; only a whole part beyond the range overflows.
    const auto product = *Quantity::parse("3.0000000000000004") * *Quantity::parse("1234.56");
    EXPECT_EQ(product.compareTo(*Quantity::parse("3703.680000000000493824")), std::strong_ordering::equal);
    EXPECT_EQ(*Quantity::parse("0.123456789012345") * *Quantity::parse("1234.56"), *Quantity::parse("152.4148134430806432"));
    EXPECT_EQ(*Quantity::parse("0.5") * *Quantity::parse("0.000000000000000003"), *Quantity::parse("0.000000000000000002"));
    // 18 decimals on both sides: the exact product needs 256 bits before its decimals are rounded off.
    EXPECT_EQ((*Quantity::parse("12345678901234.123456789012345678") * *Quantity::parse("98765.432109876543210987")).toString(),
              QStringLiteral("1219326311370174057.611521810576091566"));
    const std::pair<Quantity, Quantity> overflowing[] = {
        {{kMax, 0}, {2, 0}},
        {{kMax / 2 + 1, 0}, {2, 0}},
        {*Quantity::parse("1e20"), *Quantity::parse("1e20")},
        {{-kMax, 0}, {-3, 0}},
    };
    for (const auto &[a, b] : overflowing)
        EXPECT_THROW(a * b, MoneyOverflow) << a.toString().toStdString() << " x " << b.toString().toStdString();
    EXPECT_THROW((Quantity{kMax, 0} + Quantity{1, 0}), MoneyOverflow);
    EXPECT_THROW((Quantity{-kMax, 0} + Quantity{-2, 0}), MoneyOverflow);
    EXPECT_THROW((Quantity{kMax, 0} + Quantity{1, 1}), MoneyOverflow);  // cannot take a decimal
    EXPECT_EQ((Quantity{kMax, 0}).compareTo(Quantity{kMax, 18}), std::strong_ordering::greater);
    EXPECT_THROW(Money::fromCents(kMax) + Money::fromCents(1), MoneyOverflow);
    EXPECT_THROW(Money::fromCents(kMax).times(*Quantity::parse("1.5"), Rounding::halfUp), MoneyOverflow);
}

// Switches the C library's number formats to a comma-decimal locale for one test, as a desktop
// session with LANG=de_DE.UTF-8 has them once the application has started.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) { m_active = std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

TEST(Money, NumbersOnTheWireIgnoreTheSystemLocale)
{
    CommaDecimalLocale locale;
    ASSERT_TRUE(locale.active()) << "scripts/setup generates de_DE.UTF-8";
    struct Case {
        const char *typed;
        const char *sent;
    };
    const Case cases[] = {
        {"1200.5", "1200.5"}, {"3.3", "3.3"}, {"0.1", "0.1"}, {"1.1", "1.1"}, {"103.30", "103.3"},
        {"2", "2.0"},         {"-0.125", "-0.125"}, {"123456789.12", "123456789.12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Quantity::parse(c.typed)->toJsonNumber().dump(), c.sent);
    }
    EXPECT_EQ(Money::parse("1200.50")->toJson().dump(), "1200.5");
    EXPECT_EQ(Money::fromJson(json::parse("1200.55")), Money::fromCents(120055));
    EXPECT_EQ(Quantity::fromJson(json::parse("0.1")), (Quantity{1, 1}));
}

}  // namespace
