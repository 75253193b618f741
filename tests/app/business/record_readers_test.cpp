/*
 * Runs the value readers, the record extraction and the option builders over tables of JSON
 * literals. Single values come first: each reader has its own answer for input it refuses, such as
 * no value, 0, false, "0.00" or a dash. Whole replies are then unwrapped into record lists, and
 * the last test builds id and label options from such replies. The tests share no state, and the
 * table loops print the failing input.
 */
#include "app/business/shared/record_readers.h"
#include "app/business/shared/select_options.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;

TEST(RecordReaders, IntegersCodesPercentsAndFlags)
{
    struct IntCase { const char *json; std::optional<qint64> value; };
    // A JSON number is cut toward zero, so -2.9 gives -2. Text must be a whole integer, decimal or
    // hexadecimal, after trimming: "3.5" is refused although 3.0 is accepted. 9223372036854775808
    // is one more than qint64 can hold and gives no value instead of wrapping.
    const IntCase ints[] = {{"3", 3}, {"3.0", 3}, {"-2.9", -2}, {"null", std::nullopt}, {"\" 42 \"", 42}, {"\"0x1F\"", 31},
                            {"\"-0x10\"", -16}, {"\"  \"", std::nullopt}, {"\"12a\"", std::nullopt}, {"\"3.5\"", std::nullopt},
                            {"\"9223372036854775808\"", std::nullopt}, {"true", std::nullopt}, {"1e30", std::nullopt}};
    for (const IntCase &c : ints)
        EXPECT_EQ(parseIntOrNull(json(c.json)), c.value) << c.json;

    struct CodeCase { const char *json; std::optional<qint64> code; };
    // One level of "code" is unwrapped and no more, so a code inside a code gives no value.
    const CodeCase codes[] = {{R"({"code":{"code":1}})", std::nullopt}, {R"({"code":"5","label":"x"})", 5}, {"\" \"", std::nullopt},
                              {"\"2\"", 2}, {R"({"label":"草稿"})", std::nullopt}};
    for (const CodeCase &c : codes)
        EXPECT_EQ(readCodeValue(json(c.json)), c.code) << c.json;

    struct StatusCase { const char *json; int status; int percent; };
    // Status and percent differ on the same input. The percent is held to 0 to 100, so 150 gives
    // 100 and -5 gives 0, while the status keeps both. A code map has a status but no percent.
    // Floating-point JSON such as 3.0 gives 0 here, although parseIntOrNull reads it as 3.
    const StatusCase statuses[] = {{R"({"code":"3"})", 3, 0}, {R"({"code":null})", 0, 0}, {"3.0", 0, 0}, {"150", 150, 100},
                                   {"-5", -5, 0}, {"\" 42 \"", 42, 42}, {"50.0", 0, 0}, {"\"50.5\"", 0, 0}};
    for (const StatusCase &c : statuses) {
        EXPECT_EQ(readStatusCode(json(c.json)), c.status) << c.json;
        EXPECT_EQ(readPercent(json(c.json)), c.percent) << c.json;
    }

    struct FlagCase { const char *json; bool flag; };
    // Case and outer spaces are ignored in text. The integer 1 is true but the floating-point 1.0
    // is not, and "y" is not short for yes.
    const FlagCase flags[] = {{"\"YES\"", true}, {"\" 1 \"", true}, {"1", true}, {"1.0", false}, {"null", false},
                              {"\"y\"", false}, {"false", false}, {"true", true}, {"\"True\"", true}};
    for (const FlagCase &c : flags)
        EXPECT_EQ(readFlag(json(c.json)), c.flag) << c.json;

    EXPECT_EQ(readCodeField(json(R"({"code":2})")), Json(2));
    // Only a map has a code field; a bare 2 gives null, where readCodeValue would accept a bare
    // code.
    EXPECT_TRUE(readCodeField(json("2")).is_null());
}

TEST(RecordReaders, AmountsDatesAndLabels)
{
    struct AmountCase { const char *json; const char *text; };
    // Grouped text is refused here, though typed form input accepts it, so "1,234.50" shows 0.00.
    // An exponent is read: 2.345e2 gives 234.50.
    const AmountCase amounts[] = {{"\"1,234.50\"", "0.00"}, {"null", "0.00"}, {"1234.5", "1234.50"}, {"\" 2.345e2 \"", "234.50"},
                                  {"\"NaN\"", "0.00"}, {"\"Infinity\"", "0.00"}, {"\"-1e999\"", "0.00"}, {"-0.5", "-0.50"}};
    for (const AmountCase &c : amounts)
        EXPECT_EQ(formatTwoDecimals(json(c.json)), QString::fromUtf8(c.text)) << c.json;

    struct DateCase { const char *text; const char *shown; };
    // A time with an offset is shown in UTC: 10:20 at +08:00 becomes 02:20, and 01:00 at -0130
    // becomes 02:30. Without an offset the time stays as written. Seconds are cut, not rounded.
    // Text that is no valid date, such as month 13, comes back trimmed, and blank text gives a
    // dash.
    const DateCase dates[] = {
        {"2024-05-06", "2024-05-06 00:00"},
        {"2024-05-06T10:20:30+08:00", "2024-05-06 02:20"},
        {"20240506T1020", "2024-05-06 10:20"},
        {"2024-05-06 10:20:59.999", "2024-05-06 10:20"},
        {"2024-05-06T23:30Z", "2024-05-06 23:30"},
        {"2024-05-06T01:00-0130", "2024-05-06 02:30"},
        {"0987-03-05", "0987-03-05 00:00"},
        {"+012024-01-02", "12024-01-02 00:00"},
        {"  not a date ", "not a date"},
        {"2024-13-01", "2024-13-01"},
        {"19/04/2026", "19/04/2026"},
        {"   ", "-"},
    };
    for (const DateCase &c : dates)
        EXPECT_EQ(formatDateTimeText(Json(c.text)), QString::fromUtf8(c.shown)) << c.text;
    EXPECT_EQ(formatDateTimeText(Json()), "-");

    EXPECT_EQ(optionText(json(R"({"code":1})"), "兜底"), "兜底");
    // A blank label does not count, so the value is used. A map with only a code has no text and
    // gets the fallback, which is returned untrimmed.
    EXPECT_EQ(optionText(json(R"({"label":" ","value":"审批中"})"), "-"), "审批中");
    EXPECT_EQ(optionText(json("2"), "-"), "2");
    EXPECT_EQ(optionText(json("null"), " x "), " x ");
    EXPECT_EQ(codedValueLabel(json(R"({"value":"审批中"})")), "审批中");
    EXPECT_TRUE(codedValueLabel(json(R"({"value":" ","code":1})")).contains("code"));  // the map's own text form
    EXPECT_EQ(codedValueLabel(json("1")), "1");
    // The text "null" is treated like a real null.
    EXPECT_EQ(codedValueLabel(json("\"null\""), "无"), "无");
    EXPECT_EQ(codedValueLabel(json("null"), "无"), "无");
    EXPECT_EQ(firstNonBlank({}), "");
    EXPECT_EQ(firstNonBlank({Json(" "), Json(" 甲 "), Json("乙")}), "甲");
}

TEST(RecordReaders, MilestoneStates)
{
    struct Case { bool required; bool accepted; int progress; int status; int state; };
    // Acceptance outranks progress: the first case gives 4 at only 40 percent. At 100 the result
    // is 3 while a required acceptance is missing and 5 when none is required. A stored 6 survives
    // at 0 and 40 but not at 100.
    const Case cases[] = {{true, true, 40, 2, 4}, {false, false, 40, 6, 6}, {true, false, 100, 2, 3},
                          {false, false, 0, 6, 6}, {false, false, 0, 2, 1}, {false, false, 100, 6, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(deriveMilestoneStatus(c.required, c.accepted, c.progress, c.status), c.state) << c.progress << "/" << c.status;
    // Acceptance closes a milestone even at 10 percent and when it was not required. Full progress
    // is not enough while acceptance is still owed.
    EXPECT_TRUE(isMilestoneClosed(json(R"({"accepted":true,"acceptanceRequired":false,"progressPercent":10})")));
    EXPECT_FALSE(isMilestoneClosed(json(R"({"acceptanceRequired":"1","progressPercent":100})")));
    EXPECT_FALSE(isMilestoneClosed(json(R"({"status":{"code":6},"progressPercent":"90"})")));
}

TEST(RecordReaders, PageRecordsAgainstFlattenedRecords)
{
    struct Case { const char *reply; int page; int flat; };
    const Case cases[] = {
        {R"({"data":[{"id":1},2]})", 2, 2},                                // a number stays in place as an empty map
        {R"({"data":{"records":{"id":1},"list":[{"id":2}]}})", 1, 1},      // page: the first list; flat: records decides
        {R"({"msg":"ok"})", 0, 1},                                         // no data: the reply is the one record
        {R"({})", 0, 0},                                                   // an empty reply
        {R"({"data":{"records":null,"list":[{"id":1},{"id":2}]}})", 2, 2}, // a null key is skipped
        {R"({"data":{"records":5,"list":[{"id":1}]}})", 1, 0},             // a number under the first key: nothing
        {R"({"data":{"id":9,"name":"x"}})", 0, 1},                         // a detail map is its own record
        {R"({"data":{"content":[{"id":1}]}})", 0, 1},
        {R"({"data":"text"})", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readPageRecords(json(c.reply)).size(), c.page) << c.reply;
        EXPECT_EQ(readResponseRecords(json(c.reply)).size(), c.flat) << c.reply;
    }
    EXPECT_TRUE(readPageRecords(json(R"({"data":[{"id":1},2]})"))[1].empty());
    // The project form's seventh key reaches a nested data list.
    const Json nested = json(R"({"data":{"data":[{"id":1},{"id":2},{"id":3}]}})");
    // The default keys do not look under an inner "data", so the inner map itself counts as the
    // one record.
    EXPECT_EQ(readResponseRecords(nested).size(), 1);
    EXPECT_EQ(readResponseRecords(nested, projectFormRecordKeys()).size(), 3);
}

TEST(SelectOptions, UserTreePartyLabelsAndTheChosenEntry)
{
    // Id 7 occurs twice and the first label, U, wins.
    auto users = parseUserOptions(json(R"({"data":[{"id":1,"name":"D","children":[{"userId":7,"realName":"U"},{"id":7,"nickname":"V"}]}]})"));
    EXPECT_EQ(users, (QList<SelectOption>{{1, "D"}, {7, "U"}}));
    // When data is a single map, its own entry is left out and only its children are listed.
    users = parseUserOptions(json(R"({"data":{"id":1,"name":"D","children":[{"userId":7,"realName":"U"},{"id":7,"nickname":"V"}]}})"));
    EXPECT_EQ(users, (QList<SelectOption>{{7, "U"}}));
    // A node with an id of 0 or below is skipped, but the nodes under it are still read, through
    // items, userList or children. An unreadable id or a missing name drops the entry, and a blank
    // nickname gives way to realName.
    users = parseUserOptions(json(R"({"data":[{"id":"12","nickname":" ","realName":"R"},
        {"id":0,"name":"零","items":[{"id":3,"name":"三"}],"userList":[{"id":4,"name":"四"}]},
        {"id":-1,"name":"负","children":[{"id":2,"label":"二"}]},{"id":"x","name":"坏"},{"id":5}]})"));
    EXPECT_EQ(users, (QList<SelectOption>{{12, "R"}, {3, "三"}, {4, "四"}, {2, "二"}}));


    EXPECT_EQ(partyDisplayName(json(R"({"partyName":"N","partyCode":"C"})")), "N（C）");
    EXPECT_EQ(partyDisplayName(json(R"({"name":"N"})")), "N");
    EXPECT_EQ(partyDisplayName(json(R"({"code":"C"})")), "C");
    EXPECT_EQ(partyDisplayName(json("{}")), "");
    // A code alone is enough for a label; an entry needs a readable id and some label to be
    // listed.
    EXPECT_EQ(partyOptionsOf(json(R"({"data":{"records":[{"id":3,"partyCode":"C3"},{"id":"x","name":"丙"},{"id":4},{"id":5,"name":"戊"}]}})")),
              (QList<SelectOption>{{3, "C3"}, {5, "戊"}}));

    // A chosen id that is not in the list is put in front, with a made-up label when its own is
    // blank. An id of 0 or none adds nothing, and an entry already there keeps its label.
    EXPECT_EQ(ensureSelectedOption({}, 5, " "), (QList<SelectOption>{{5, "已选择项 5"}}));
    const QList<SelectOption> some{{5, "五"}};
    EXPECT_EQ(ensureSelectedOption(some, 5, "别名"), some);
    EXPECT_EQ(ensureSelectedOption(some, 0, "零"), some);
    EXPECT_EQ(ensureSelectedOption(some, std::nullopt, "无"), some);
    EXPECT_EQ(ensureSelectedOption(some, 6, " 六 "), (QList<SelectOption>{{6, "六"}, {5, "五"}}));
    EXPECT_EQ(optionLabelFor(some, 5), "五");
    EXPECT_EQ(optionLabelFor(some, 6), "");
    EXPECT_EQ(optionLabelFor(some, 0), "");
}
