/*
 * Checks the conversions between UTF-8 and UTF-16, the readers that pull typed values out of call
 * arguments, and the command line reader. The conversions are strict: one bad unit anywhere makes
 * the whole result empty, with no partial text and no replacement character. The argument readers
 * answer a missing key, a wrong type or a non-map with a default instead of failing. The command
 * line reader applies the same UTF-8 strictness to each argument separately.
 */
#include "host/argument_readers.h"
#include "host/command_line.h"
#include "host/text_conversion.h"

#include <QString>

#include <gtest/gtest.h>

using namespace kestrin::host;
using kestrin::channel::EncodableList;
using kestrin::channel::EncodableMap;
using kestrin::channel::EncodableValue;

TEST(TextConversion, Utf8ToWide)
{
    struct Case {
        const char *name;
        std::string utf8;
        std::u16string wide;
    };
    // The overlong rows spell a character in more bytes than it needs: E0 80 AF would decode to
    // 2F, a slash. ED A0 80 would decode to the surrogate D800, and F4 90 80 80 to 110000, one
    // past the highest code point. The row with an embedded NUL passes its length, as a plain
    // literal would end at the NUL.
    const std::vector<Case> cases = {
        {"empty", "", u""},
        {"ascii", "Kestrin", u"Kestrin"},
        {"chinese", "审批中心", u"审批中心"},
        {"four-byte", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"highest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"invalid byte", "\xff", u""},
        {"valid text then an invalid byte gives nothing", "abc\xfe", u""},
        {"lone continuation", "\x80", u""},
        {"overlong nul", "\xc0\x80", u""},
        {"overlong slash", "\xe0\x80\xaf", u""},
        {"overlong four-byte", "\xf0\x80\x80\xaf", u""},
        {"encoded surrogate", "\xed\xa0\x80", u""},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u""},
        {"cut-off sequence", "\xe5\xae", u""},
        {"cut-off sequence at the end", "ok\xf0\x9f\x98", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToWide(c.utf8), c.wide);
        // An empty result is ambiguous, coming from empty or from invalid input, and isValidUtf8
        // tells them apart: "" is valid, "\xff" is not.
        EXPECT_EQ(isValidUtf8(c.utf8), !c.wide.empty() || c.utf8.empty());
    }
}

TEST(TextConversion, WideToUtf8)
{
    struct Case {
        const char *name;
        std::u16string wide;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"empty", u"", ""},
        {"chinese", u"你收到了一条新消息", "你收到了一条新消息"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", std::u16string(1, char16_t(0xd800)), ""},
        {"high surrogate at the end", u"abc" + std::u16string(1, char16_t(0xdbff)), ""},
        {"lone low surrogate", u"x" + std::u16string(1, char16_t(0xdc00)) + u"y", ""},
        {"reversed pair", std::u16string{char16_t(0xdc00), char16_t(0xd800)}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideToUtf8(c.wide), c.utf8);
    }

    EXPECT_EQ(utf8FromUtf16(nullptr), "");
    // The pointer form reads up to the first NUL, so "rest" is dropped, and null counts as empty
    // text.
    EXPECT_EQ(utf8FromUtf16(u"标题\0rest"), "标题");
    const char16_t invalid[] = {u'a', char16_t(0xd800), 0};
    EXPECT_EQ(utf8FromUtf16(invalid), "");
}

TEST(TextConversion, RoundTripsEveryCodePoint)
{
    // Takes each code point below 0x3000, then every 97th to keep the run short. Starts at 1,
    // leaving out NUL.
    for (char32_t cp = 1; cp <= 0x10ffff; cp += (cp < 0x3000 ? 1 : 97)) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (cp >= 0xd800 && cp <= 0xdfff)
            continue;
        std::u16string wide;
        if (cp < 0x10000) {
            wide.push_back(static_cast<char16_t>(cp));
        } else {
            // Splits the 20 bits above 0x10000 into two halves of ten. For U+1F600 the rest is
            // F600: the upper half 3D gives D83D, the lower half 200 gives DE00.
            wide.push_back(static_cast<char16_t>(0xd800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<char16_t>(0xdc00 + ((cp - 0x10000) & 0x3ff)));
        }
        const std::string utf8 = wideToUtf8(wide);
        // Qt serves as an independent reference. A round trip alone would also pass if both
        // directions shared the same mistake.
        ASSERT_EQ(utf8, QString::fromStdU16String(wide).toStdString()) << std::hex << uint32_t(cp);
        ASSERT_EQ(utf8ToWide(utf8), wide) << std::hex << uint32_t(cp);
    }
}

TEST(ArgumentReaders, ReadValuesOrDefaults)
{
    const EncodableValue arguments = EncodableMap{
        {"flag", true},
        {"count", int32_t(5)},
        {"wide", (int64_t(1) << 32) + 1},
        {"negative64", int64_t(-7)},
        {"high", int64_t(0x180000000)},
        {"text", "正文"},
        {"number", 3.5},
        {"bytes", std::vector<uint8_t>{1, 2, 3}},
        {"ints", std::vector<int32_t>{1, 2}},
    };

    struct BoolCase {
        const char *key;
        bool fallback;
        bool expected;
    };
    // Only a real bool is read as one: count holds 5, yet gives the fallback false and not true.
    for (const auto &c : std::vector<BoolCase>{{"flag", false, true}, {"missing", true, true},
                                               {"count", false, false}, {"text", true, true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(getBoolArgument(arguments, c.key, c.fallback), c.expected);
    }

    struct IntCase {
        const char *key;
        int32_t expected;
    };
    // 64-bit values keep their low 32 bits and are not clamped: 2^32 + 1 gives 1, and 0x180000000
    // leaves 0x80000000, the smallest int32_t. A double or a bool is not converted and gives the
    // fallback.
    for (const auto &c : std::vector<IntCase>{{"count", 5},
                                              {"wide", 1},
                                              {"negative64", -7},
                                              {"high", std::numeric_limits<int32_t>::min()},
                                              {"text", -1},
                                              {"number", -1},
                                              {"flag", -1},
                                              {"missing", -1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(getIntArgument(arguments, c.key, -1), c.expected);
    }

    EXPECT_EQ(getStringArgument(arguments, "text"), "正文");
    EXPECT_EQ(getStringArgument(arguments, "missing"), "");
    EXPECT_EQ(getStringArgument(arguments, "count"), "");

    const auto *bytes = getBytesArgument(arguments, "bytes");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{1, 2, 3}));
    // The same address, so the reader returns a pointer into the arguments and not a copy. It is
    // valid only as long as they are.
    EXPECT_EQ(bytes, findKey(arguments, "bytes")->getIf<std::vector<uint8_t>>());
    // A list of 32-bit integers is not turned into bytes; the element type has to match.
    EXPECT_EQ(getBytesArgument(arguments, "ints"), nullptr);
    EXPECT_EQ(getBytesArgument(arguments, "text"), nullptr);

    // Arguments that are not a map give every default.
    for (const EncodableValue &notAMap : {EncodableValue(), EncodableValue(EncodableList{"flag", true}),
                                          EncodableValue("flag")}) {
        // The fallbacks true and 9 differ from false and 0, so a reader that returned a zero value
        // would be caught.
        EXPECT_TRUE(getBoolArgument(notAMap, "flag", true));
        EXPECT_EQ(getIntArgument(notAMap, "count", 9), 9);
        EXPECT_EQ(getStringArgument(notAMap, "text"), "");
        EXPECT_EQ(getBytesArgument(notAMap, "bytes"), nullptr);
    }
}

TEST(CommandLine, DropsTheProgramAndBlanksInvalidArguments)
{
    // The invalid argument becomes an empty string and is not dropped, so those after it keep
    // their positions: five entries give four results.
    const char *argv[] = {"/opt/kestrin/Kestrin", "plain", "with blank", "\xff\xfe", "末尾"};
    EXPECT_EQ(getCommandLineArguments(5, argv),
              (std::vector<std::string>{"plain", "with blank", "", "末尾"}));
    EXPECT_TRUE(getCommandLineArguments(1, argv).empty());
    // With a count of zero the null array must not be touched, not even to skip the program name.
    EXPECT_TRUE(getCommandLineArguments(0, nullptr).empty());
}
