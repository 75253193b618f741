// The updater's command line, quoting, log line format and exit status mapping.
#include "updater/updater_arguments.h"
#include "updater/updater_log.h"
#include "updater/updater_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrin::updater;

namespace {

// One row of the parser table: elements is a whole command line with the program's name first,
// expected the pairs that must come back. The name becomes part of the test's name through the
// lambda that ends the instantiation, so it must be unique and made of characters GoogleTest
// accepts there.
struct ParseCase {
    const char *name;
    std::vector<std::string> elements;
    UpdaterArguments expected;
};

class ParseUpdaterArgumentsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseUpdaterArgumentsTest, ReadsPairsAfterTheProgram)
{
    EXPECT_EQ(parseUpdaterArguments(GetParam().elements), GetParam().expected);
}

// After the program, elements are taken two at a time, and a pair that does not begin with a key
// is dropped whole. So "--installer" "--pid" "42" "--app" "/path" gives --installer the value
// --pid, drops 42 together with --app, and leaves /path without a partner.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUpdaterArgumentsTest,
    ::testing::Values(
        ParseCase{"ProgramOnly", {"KestrinUpdater"}, {}},
        ParseCase{"OneArgument", {"KestrinUpdater", "--pid"}, {}},
        ParseCase{"RequiredKeys",
                  {"u", "--pid", "42", "--installer", "/a b/setup", "--app", "/opt/k/Kestrin"},
                  {{"--pid", "42"}, {"--installer", "/a b/setup"}, {"--app", "/opt/k/Kestrin"}}},
        ParseCase{"RepeatedKeyKeepsLast", {"u", "--pid", "1", "--pid", "2", "--app", "x"}, {{"--pid", "2"}, {"--app", "x"}}},
        ParseCase{"StrayWordSkipsItsPair", {"u", "stray", "--pid", "42"}, {}},
        ParseCase{"PairsNeverRealign",
                  {"u", "--installer", "--pid", "42", "--app", "/path"},
                  {{"--installer", "--pid"}}},
        ParseCase{"EmptyAndDashValuesKept", {"u", "--log", "", "--state", "--x"}, {{"--log", ""}, {"--state", "--x"}}},
        ParseCase{"KeysAreCaseSensitiveAndUnknownOnesKept", {"u", "--PID", "7", "--other", "v"},
                  {{"--PID", "7"}, {"--other", "v"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QuoteCommandLineArgument, FollowsTheWindowsRules)
{
    EXPECT_EQ(quoteCommandLineArgument("plain"), "\"plain\"");
    EXPECT_EQ(quoteCommandLineArgument(""), "\"\"");
    EXPECT_EQ(quoteCommandLineArgument("C:\\Program Files\\"), "\"C:\\Program Files\\\\\"");
    EXPECT_EQ(quoteCommandLineArgument("say \"hi\""), "\"say \\\"hi\\\"\"");
    EXPECT_EQ(quoteCommandLineArgument("a\\\"b"), "\"a\\\\\\\"b\"");
    EXPECT_EQ(quoteCommandLineArgument("a\\b"), "\"a\\b\"");
}

TEST(QuoteCommandLineArgument, SplittingGivesTheTextBack)
{
    const std::vector<std::string> texts{
        "", "plain", "with space", "tab\there", "trailing\\", "two\\\\", "\"", "\\\"", "a\\\\\"b\\c", "/tmp/中文 路径/update-15.log",
        "\"\"", "x\"\"y"};
    for (const std::string &text : texts) {
        const auto elements = splitCommandLine(quoteCommandLineArgument(text));
        // Ends the test on a wrong count, since elements[0] below would read outside an empty
        // vector.
        ASSERT_EQ(elements.size(), 1u) << text;
        EXPECT_EQ(elements[0], text);
    }
}

TEST(SplitCommandLine, SeparatesAtBlanksOutsideQuotes)
{
    EXPECT_EQ(splitCommandLine("  /A  /B=\"x y\" c\\d"), (std::vector<std::string>{"/A", "/B=x y", "c\\d"}));
    // Three backslashes before a quote give one backslash and a literal quote. Two before the
    // closing quote give one backslash and let it close, so d becomes an element of its own.
    EXPECT_EQ(splitCommandLine("a\\\\\\\"b \"c\\\\\" d"), (std::vector<std::string>{"a\\\"b", "c\\", "d"}));
    EXPECT_TRUE(splitCommandLine("   ").empty());
}

TEST(InstallerParameters, CarryTheSilentSwitchesAndTheInstallerLog)
{
    EXPECT_EQ(installerParameters(""), "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS");
    const std::string withLog = installerParameters("/tmp/a b/update-15.log");
    EXPECT_EQ(withLog,
              "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /LOG=\"/tmp/a b/update-15.log.inno.log\"");
    // The quotes stand inside the switch, after /LOG=, and splitting must still give one element
    // despite the blank in the folder's name.
    EXPECT_EQ(splitCommandLine(withLog).back(), "/LOG=/tmp/a b/update-15.log.inno.log");
}

TEST(UpdaterLog, LineFormatIsUtcSecondsAndCrLf)
{
    // 2026-08-10T03:31:04Z
    EXPECT_EQ(formatUpdaterLogLine(std::time_t(1786332664), "Kestrin updater started."),
              "2026-08-10T03:31:04Z Kestrin updater started.\r\n");
}

TEST(UpdaterLog, AppendsLinesInOrderAndDropsUnwritableOnes)
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("update.log")).toStdString();
    appendUpdaterLog(path, "first");
    appendUpdaterLog(path, "第二行");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting at "\n" leaves the "\r" on each line, so the checks below cover both halves of the
    // line end.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last "\n"
    EXPECT_TRUE(lines[0].endsWith(" first\r"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 第二行\r").toUtf8()));
    EXPECT_TRUE(lines[2].isEmpty());

    // Neither a missing folder nor an empty path may raise an error in the caller, and the missing
    // folder is not created for the log's sake.
    const std::string missing = QDir(dir.path()).filePath(QStringLiteral("no/such/folder/update.log")).toStdString();
    appendUpdaterLog(missing, "lost");
    appendUpdaterLog("", "not logged");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

TEST(UpdaterExitStatus, KeepsSmallCodesAndMapsLargeOnes)
{
    EXPECT_EQ(exitStatusForResult(0), 0);
    EXPECT_EQ(exitStatusForResult(87), 87);
    EXPECT_EQ(exitStatusForResult(183), 183);
    EXPECT_EQ(exitStatusForResult(255), 255);
    // An exit status on Linux keeps eight bits: the timeout's 1460 would arrive as 180 (1460 - 5 *
    // 256), so it gets a small code of its own.
    EXPECT_EQ(exitStatusForResult(kResultTimeout), 124);
    EXPECT_EQ(exitStatusForResult(kResultProcessAborted), 125);
}

} // namespace
