/*
 * Feeds typed text to readTypedNumber and checks the exact figure or the problem that comes back,
 * then the message for a problem and the JSON form of a figure. One table drives the reading: each
 * row's text is read as its kind of number, and the result either holds a value or names why there
 * is none. The last test carries accepted figures on into a running Quantity and out through
 * toJsonNumber, to show that no digit is lost between the field and the written number.
 */
#include "app/ui/format/typed_number.h"

#include <gtest/gtest.h>

#include <string>

using kestrin::ui::NumberKind;
using kestrin::ui::readTypedNumber;
using kestrin::ui::TypedNumberProblem;

namespace {

// A row has either a value and the problem none, or a null value and some other problem. The typed
// text is UTF-8, since some rows hold full-width or Chinese characters.
struct Case {
    const char *typed;
    NumberKind kind;
    const char *value;  // the exact value's shortest text, or nullptr
    TypedNumberProblem problem;
};

TEST(TypedNumber, EveryKindReadsTheSameTextsAndRefusesWhatItCannotKeep)
{
    using enum TypedNumberProblem;
    // The limits show in neighbouring rows. An amount keeps two decimals and stays below
    // 10000000000000; a quantity keeps eight decimals. A count takes 3.0 but not 1.5, because
    // trailing zeros do not count as decimals. The integer kind is stricter and refuses 3.0; it
    // takes the lowest 64-bit value but not one above the highest. A misplaced comma is reported
    // ahead of the decimals: 1,5 as a count gives commaNotGrouping, not tooManyDecimals.
    const Case cases[] = {
        {"1000", NumberKind::amount, "1000", none},
        {" 12.50 ", NumberKind::amount, "12.5", none},
        {"1,000", NumberKind::amount, "1000", none},
        {"12,345,678.9", NumberKind::amount, "12345678.9", none},
        {"１，０００．５", NumberKind::amount, "1000.5", none},  // full-width, as an input method types it
        {"－３", NumberKind::amount, "-3", none},
        {"+7", NumberKind::amount, "7", none},
        {"-0.01", NumberKind::amount, "-0.01", none},
        {".5", NumberKind::amount, "0.5", none},
        {"5.", NumberKind::amount, "5", none},
        {"12.500", NumberKind::amount, "12.5", none},   // zeros past the cents are no part of a cent
        {"9999999999999.99", NumberKind::amount, "9999999999999.99", none},
        {"", NumberKind::amount, nullptr, blank},
        {"  ", NumberKind::amount, nullptr, blank},
        {"2,375", NumberKind::quantity, "2375", none},
        {"12,345.6", NumberKind::amount, "12345.6", none},
        {"１２", NumberKind::amount, "12", none},
        {"-0", NumberKind::amount, "0", none},
        {" 12 ", NumberKind::amount, "12", none},
        {"0500", NumberKind::amount, "500", none},  // leading zeros without a comma are no grouping
        // A comma that is no thousands grouping is most likely a decimal comma: never read as grouping.
        {"0,500", NumberKind::amount, nullptr, commaNotGrouping},
        {"00,500", NumberKind::amount, nullptr, commaNotGrouping},
        {"0,5", NumberKind::quantity, nullptr, commaNotGrouping},
        {"1,5", NumberKind::amount, nullptr, commaNotGrouping},
        {"1,00", NumberKind::amount, nullptr, commaNotGrouping},
        {"1,0000", NumberKind::amount, nullptr, commaNotGrouping},
        {"1234,567", NumberKind::amount, nullptr, commaNotGrouping},
        {"1,000,00", NumberKind::amount, nullptr, commaNotGrouping},
        {"1,,000", NumberKind::amount, nullptr, commaNotGrouping},
        {",100", NumberKind::amount, nullptr, commaNotGrouping},
        {"1.000,5", NumberKind::amount, nullptr, commaNotGrouping},  // a comma after the point
        {"１，５", NumberKind::amount, nullptr, commaNotGrouping},
        {"abc", NumberKind::amount, nullptr, notANumber},
        {"两个", NumberKind::quantity, nullptr, notANumber},
        {"1.2.3", NumberKind::amount, nullptr, notANumber},
        {"+-1", NumberKind::amount, nullptr, notANumber},
        {"1e3", NumberKind::amount, nullptr, notANumber},
        {"nan", NumberKind::amount, nullptr, notANumber},
        {"inf", NumberKind::amount, nullptr, notANumber},
        {"1 000", NumberKind::amount, nullptr, notANumber},
        {"--1", NumberKind::amount, nullptr, notANumber},
        {".", NumberKind::amount, nullptr, notANumber},
        {"一百", NumberKind::amount, nullptr, notANumber},
        {"100.005", NumberKind::amount, nullptr, tooManyDecimals},
        {"0.0000000000000000000001", NumberKind::amount, nullptr, tooManyDecimals},
        {"10000000000000", NumberKind::amount, nullptr, outOfRange},
        {"10000000000000.01", NumberKind::amount, nullptr, outOfRange},
        {"100000000000000000000", NumberKind::amount, nullptr, outOfRange},
        {"999999999999999999999999999999999999999999", NumberKind::amount, nullptr, outOfRange},
        {"1.5", NumberKind::quantity, "1.5", none},
        {"0.12345678", NumberKind::quantity, "0.12345678", none},
        {"0.123456789", NumberKind::quantity, nullptr, tooManyDecimals},
        {"33.33333333", NumberKind::unitPrice, "33.33333333", none},
        {"17699115.04424779", NumberKind::unitPrice, "17699115.04424779", none},  // as the client derives it
        {"12345678901234.5", NumberKind::unitPrice, nullptr, outOfRange},
        {"0.13", NumberKind::rate, "0.13", none},
        {"0.1234567", NumberKind::rate, nullptr, tooManyDecimals},
        {"3", NumberKind::count, "3", none},
        {"3.0", NumberKind::count, "3", none},
        {"1,200", NumberKind::count, "1200", none},
        {"1.5", NumberKind::count, nullptr, tooManyDecimals},
        {"1,5", NumberKind::count, nullptr, commaNotGrouping},
        // The integer kind reads ids: digits of the 64-bit range, no grouping, no point.
        {"-2", NumberKind::integer, "-2", none},
        {" ＋１２ ", NumberKind::integer, "12", none},
        {"12345678901234", NumberKind::integer, "12345678901234", none},
        {"-9223372036854775808", NumberKind::integer, "-9223372036854775808", none},
        {"9223372036854775808", NumberKind::integer, nullptr, outOfRange},
        {"1,234", NumberKind::integer, nullptr, commaNotGrouping},
        {"3.0", NumberKind::integer, nullptr, tooManyDecimals},
        {"+-3", NumberKind::integer, nullptr, notANumber},
        {"1e3", NumberKind::integer, nullptr, notANumber},
        {"-", NumberKind::integer, nullptr, notANumber},
    };
    for (const Case &c : cases) {
        // Adds the typed text to a failure, as all rows share the same checks.
        SCOPED_TRACE(c.typed);
        const auto read = readTypedNumber(QString::fromUtf8(c.typed), c.kind);
        EXPECT_EQ(read.problem, c.problem);
        // An assertion, not an expectation, because the value is dereferenced below; a mismatch
        // ends the test here and leaves the later rows unread.
        ASSERT_EQ(read.value.has_value(), c.value != nullptr);
        // Comparing texts keeps double out of the check: 9999999999999.99 has to come back digit
        // for digit, and 12.500 as 12.5.
        if (c.value)
            EXPECT_EQ(read.value->shortestText().toStdString(), c.value);
    }
}

TEST(TypedNumber, ProblemsSpeakOfTheField)
{
    using kestrin::ui::typedNumberProblemText;
    EXPECT_EQ(typedNumberProblemText(NumberKind::amount, TypedNumberProblem::tooManyDecimals), QStringLiteral("金额最多保留两位小数"));
    EXPECT_EQ(typedNumberProblemText(NumberKind::amount, TypedNumberProblem::notANumber), QStringLiteral("请输入有效金额"));
    EXPECT_EQ(typedNumberProblemText(NumberKind::amount, TypedNumberProblem::outOfRange), QStringLiteral("金额超出范围"));
    EXPECT_EQ(typedNumberProblemText(NumberKind::quantity, TypedNumberProblem::tooManyDecimals), QStringLiteral("数量最多保留八位小数"));
    // A blank field is worded like text that is no number: a request for a valid figure, with the
    // noun of its kind.
    EXPECT_EQ(typedNumberProblemText(NumberKind::rate, TypedNumberProblem::blank), QStringLiteral("请输入有效税率"));
    EXPECT_TRUE(typedNumberProblemText(NumberKind::unitPrice, TypedNumberProblem::none).isEmpty());
    EXPECT_EQ(typedNumberProblemText(NumberKind::amount, TypedNumberProblem::commaNotGrouping), QStringLiteral("金额请用“.”表示小数"));
    EXPECT_EQ(typedNumberProblemText(NumberKind::quantity, TypedNumberProblem::commaNotGrouping), QStringLiteral("数量请用“.”表示小数"));
    // A count has no decimals to keep, so the text asks for a whole number, where an amount names
    // its limit of two.
    EXPECT_EQ(typedNumberProblemText(NumberKind::count, TypedNumberProblem::tooManyDecimals), QStringLiteral("请输入整数"));
    EXPECT_EQ(typedNumberProblemText(NumberKind::integer, TypedNumberProblem::outOfRange), QStringLiteral("数值超出范围"));
}

// Any figure a field accepts, and the sums of a form's figures, go out as the same digits.
TEST(TypedNumber, AcceptedFiguresAndTheirSumsWriteExactly)
{
    const char *typed[] = {"9999999999999.99", "0.01", "123456789012.34", "1,234,567,890,123.45", "-0.07"};
    // Starts at zero and takes in every figure. The first two already make 10000000000000, which
    // is refused when typed as an amount, so a sum is not bound by the limit for typing.
    kestrin::ui::Quantity sum;
    for (const char *text : typed) {
        const auto value = readTypedNumber(QString::fromUtf8(text), NumberKind::amount).value;
        ASSERT_TRUE(value) << text;
        // A whole figure is expected with .0 at its end, 1000 as 1000.0, and any other exactly as
        // its shortest text.
        EXPECT_EQ(value->toJsonNumber().dump(), value->isWhole() ? value->shortestText().toStdString() + ".0"
                                                                 : value->shortestText().toStdString())
            << text;
        sum += *value;
    }
    // That is 10000000000000 + 123456789012.34 + 1234567890123.45 − 0.07, exact to the cent.
    EXPECT_EQ(sum.shortestText(), QStringLiteral("11358024679135.72"));
    // Beyond what a double carries: whole figures go out as integers, others are refused.
    EXPECT_EQ(kestrin::ui::Quantity::parse("12345678901234567")->toJsonNumber().dump(), "12345678901234567");
    // With 19 significant digits this is more than a double keeps, and its cents rule out the
    // integer form used above.
    EXPECT_FALSE(kestrin::ui::Quantity::parse("12345678901234567.89")->isWritable());
}

}  // namespace
