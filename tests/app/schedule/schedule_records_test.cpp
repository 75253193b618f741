// The schedule's pure rules: time texts, the enumeration table and its readers, the write form,
// the move rule, the member tree, calendar entries and the calendar's date rules.
#include "app/schedule/schedule_calendar_rules.h"
#include "app/schedule/schedule_codes.h"
#include "app/schedule/schedule_entry.h"
#include "app/schedule/schedule_records.h"
#include "app/schedule/schedule_time.h"

#include <gtest/gtest.h>

using namespace kestrin::schedule;

namespace schedule_records_test {

// Parsing throws on malformed text, so a typo in a test's JSON fails that test instead of passing
// as a null value.
Json json(const char *text) { return Json::parse(text); }

ScheduleTime timeOf(const char *text)
{
    // The fatal asserts need a void function, so a text that does not read is reported with EXPECT
    // and a default time is returned; the test goes on from there.
    const std::optional<ScheduleTime> time = readScheduleTime(QString::fromUtf8(text));
    EXPECT_TRUE(time.has_value()) << text;
    return time.value_or(ScheduleTime{});
}

// A time without a zone is written back without one, while a zoned time is turned into UTC and
// ends in Z. 00:30 at +0800 is eight hours earlier in UTC, 16:30 on the day before, and 09:30 at
// -02 becomes 11:30Z.
TEST(ScheduleTimeText, ReadsAndWritesBackWithMicrosecondsAndZones)
{
    struct Case {
        const char *read;
        const char *written;  // "" when the text does not read
    };
    // Fractions are written with three digits, or six when microseconds are left: .5 gives .500,
    // .120000 gives .120 and .123456 stays. A seventh digit is cut, not rounded, so .1234567 ends
    // in 456. Missing minutes or a missing time count as zero. Impossible dates, hour 24, minute
    // 60, single-digit months and an offset of 25 hours do not read at all.
    const Case cases[] = {
        {"2026-03-05T09:30:00.000", "2026-03-05T09:30:00.000"},
        {"2026-03-05T09:30:00.123456", "2026-03-05T09:30:00.123456"},
        {"2026-03-05T09:30:00.120000", "2026-03-05T09:30:00.120"},
        {"2026-03-05T09:30:00.5", "2026-03-05T09:30:00.500"},
        {"2026-03-05T09:30:00.1234567", "2026-03-05T09:30:00.123456"},
        {"  2026-03-05 09:30  ", "2026-03-05T09:30:00.000"},
        {"2026-03-05T09", "2026-03-05T09:00:00.000"},
        {"2026-03-05", "2026-03-05T00:00:00.000"},
        {"2026-03-05T09:30:15,25", "2026-03-05T09:30:15.250"},
        {"2026-03-05T01:30:00Z", "2026-03-05T01:30:00.000Z"},
        {"2026-03-05T09:30:00.000001+08:00", "2026-03-05T01:30:00.000001Z"},
        {"2026-03-05T00:30:00+0800", "2026-03-04T16:30:00.000Z"},
        {"2026-03-05T09:30-02", "2026-03-05T11:30:00.000Z"},
        {"", ""},
        {"   ", ""},
        {"2026-02-30", ""},
        {"2026-03-05T24:00", ""},
        {"2026-03-05T09:60", ""},
        {"2026-3-5", ""},
        {"2026-03-05T09:30+25:00", ""},
        {"明天", ""},
    };
    for (const Case &c : cases) {
        const std::optional<ScheduleTime> time = readScheduleTime(QString::fromUtf8(c.read));
        // A text that does not read gives a null QString, which compares equal to the empty one in
        // the table.
        EXPECT_EQ(time ? formatScheduleTime(*time) : QString(), QString::fromUtf8(c.written)) << c.read;
    }
    // Seconds are cut, not rounded: 09:30:59.999 stays 09:30.
    EXPECT_EQ(formatEditorTime(timeOf("2026-03-05T09:30:59.999")), QStringLiteral("03-05 09:30"));
    EXPECT_EQ(formatScheduleDateTime(QStringLiteral(" 2026-03-05T09:30:00 ")), QStringLiteral("2026-03-05 09:30"));
    // A text that is no time is shown trimmed rather than dropped; only a missing one becomes a
    // dash.
    EXPECT_EQ(formatScheduleDateTime(QStringLiteral(" 下周 ")), QStringLiteral("下周"));
    EXPECT_EQ(formatScheduleDateTime(QString()), QStringLiteral("-"));
}

TEST(ScheduleTimeText, OrdersALocalAndAZonedTimeAsInstants)
{
    // 1,000,000,000,000 ms after the epoch is 2001-09-09T01:46:40Z, the instant read on the next
    // line. Going through local time makes the test hold in whatever zone the machine uses.
    const ScheduleTime local = ScheduleTime::fromDateTime(QDateTime::fromMSecsSinceEpoch(1'000'000'000'000, Qt::UTC).toLocalTime());
    ScheduleTime sameInstant = timeOf("2001-09-09T01:46:40Z");
    // Neither before the other means equal, so both directions are checked; a comparison of the
    // printed fields would fail here outside UTC.
    EXPECT_FALSE(scheduleTimeBefore(local, sameInstant));
    EXPECT_FALSE(scheduleTimeBefore(sameInstant, local));
    // One microsecond decides the order, so the comparison must not stop at the milliseconds of
    // QDateTime.
    EXPECT_TRUE(scheduleTimeBefore(local, sameInstant.plus(ScheduleMicros{1})));
}

TEST(ScheduleMoveRule, KeepsTheTimeOfDayAndTheLength)
{
    struct Case {
        const char *start;
        const char *end;
        const char *newStart;
        const char *newEnd;
    };
    const QDate picked(2026, 3, 12);
    // The new end is the new start plus the old length, so an event over midnight stays one: 23:00
    // to 01:30:00.000250 ends on 13 March, the day after the picked date. For a zoned start the
    // picked date replaces the UTC date: 09:30+08:00 is 01:30Z and goes out as 01:30Z on 12 March.
    const Case cases[] = {
        {"2026-03-05T09:30:12.345", "2026-03-05T11:00:00.000", "2026-03-12T09:30:12.345", "2026-03-12T11:00:00.000"},
        {"2026-03-05T23:00:00", "2026-03-06T01:30:00.000250", "2026-03-12T23:00:00.000", "2026-03-13T01:30:00.000250"},
        // An end before the start: no length.
        {"2026-03-05T09:30:00", "2026-03-05T08:00:00", "2026-03-12T09:30:00.000", "2026-03-12T09:30:00.000"},
        // A zoned start keeps its UTC fields and goes out in UTC, so the event does not shift.
        {"2026-03-05T01:30:00Z", "2026-03-05T02:00:00Z", "2026-03-12T01:30:00.000Z", "2026-03-12T02:00:00.000Z"},
        {"2026-03-05T09:30:00+08:00", "2026-03-05T10:30:00+08:00", "2026-03-12T01:30:00.000Z", "2026-03-12T02:30:00.000Z"},
    };
    for (const Case &c : cases) {
        const ScheduleMove move = moveScheduleTimes(timeOf(c.start), timeOf(c.end), picked);
        EXPECT_EQ(formatScheduleTime(move.start), QString::fromUtf8(c.newStart)) << c.start;
        EXPECT_EQ(formatScheduleTime(move.end), QString::fromUtf8(c.newEnd)) << c.start;
    }
}

TEST(ScheduleCodes, LabelsAndIntegersFromOneTable)
{
    struct Case {
        ScheduleEnum kind;
        const char *code;
        const char *label;
    };
    // Codes match exactly, case included: "completed" is unknown and is shown as it came, like
    // "ARCHIVED". An empty code gets a text of its own, which for visibility is the private one.
    // The source type differs: unknown and empty codes both give no label, so nothing is shown for
    // them in an entry's line.
    const Case labels[] = {
        {ScheduleEnum::status, "COMPLETED", "已完成"},  {ScheduleEnum::status, "IN_PROGRESS", "进行中"},
        {ScheduleEnum::status, "", "未设置"},           {ScheduleEnum::status, "ARCHIVED", "ARCHIVED"},
        {ScheduleEnum::status, "completed", "completed"}, {ScheduleEnum::visibility, "", "仅自己可见"},
        {ScheduleEnum::visibility, "ORG", "组织可见"},  {ScheduleEnum::participantRole, "OPTIONAL", "可选参与人"},
        {ScheduleEnum::responseStatus, "DECLINED", "已拒绝"}, {ScheduleEnum::reminderType, "SYSTEM_NOTICE", "系统通知"},
        {ScheduleEnum::reminderType, "", "未设置"},     {ScheduleEnum::reminderStatus, "FAILED", "发送失败"},
        {ScheduleEnum::relationType, "SALES_ORDER", "销售订单"}, {ScheduleEnum::sourceType, "MANUAL", "手工创建"},
        {ScheduleEnum::sourceType, "workflow", ""},     {ScheduleEnum::sourceType, "", ""},
    };
    for (const Case &c : labels)
        EXPECT_EQ(scheduleLabel(c.kind, QString::fromUtf8(c.code)), QString::fromUtf8(c.label)) << c.code;

    struct Written {
        ScheduleEnum kind;
        const char *code;
        int integer;
    };
    // These integers go into the write body. An unknown code falls back to a value that depends on
    // its kind: 1 for a participant role and 2 for a relation type, where "contract" fails on its
    // case, but 0 for the others listed. A change to one default alters what is sent for unknown
    // codes.
    const Written written[] = {
        {ScheduleEnum::visibility, "TEAM", 1},        {ScheduleEnum::visibility, "ORG", 2},
        {ScheduleEnum::visibility, "PUBLIC", 0},      {ScheduleEnum::visibility, "", 0},
        {ScheduleEnum::participantRole, "OWNER", 0},  {ScheduleEnum::participantRole, "OPTIONAL", 2},
        {ScheduleEnum::participantRole, "GUEST", 1},  {ScheduleEnum::responseStatus, "ACCEPTED", 1},
        {ScheduleEnum::responseStatus, "MAYBE", 0},   {ScheduleEnum::reminderType, "IM", 1},
        {ScheduleEnum::reminderType, "SMS", 0},       {ScheduleEnum::relationType, "WORKFLOW", 0},
        {ScheduleEnum::relationType, "CUSTOMER", 4},  {ScheduleEnum::relationType, "contract", 2},
    };
    for (const Written &c : written)
        EXPECT_EQ(scheduleCodeInteger(c.kind, QString::fromUtf8(c.code)), c.integer) << c.code;
}

TEST(ScheduleCodes, ReadersOfTextCodesAndMaps)
{
    struct Case {
        const char *value;
        const char *defaultCode;
        const char *code;
    };
    // A name that is not blank wins over the number. Otherwise the number, also as text, is looked
    // up in the enumeration the default code belongs to, since no kind is passed: 2 beside
    // ATTENDEE gives OPTIONAL, and 3 beside PROJECT gives CONTRACT. A number without an entry,
    // such as 9, gives the default. A bare 2 is not looked up and stays the text "2".
    const Case codes[] = {
        {R"("OPTIONAL")", "ATTENDEE", "OPTIONAL"},
        {R"({"name":" OWNER ","code":2})", "ATTENDEE", "OWNER"},
        {R"({"name":"","code":2})", "ATTENDEE", "OPTIONAL"},
        {R"({"code":"1"})", "PENDING", "ACCEPTED"},
        {R"({"code":3})", "PROJECT", "CONTRACT"},
        {R"({"code":9})", "APP", "APP"},
        {R"(null)", "PROJECT", "PROJECT"},
        {R"("  ")", "PENDING", "PENDING"},
        {R"(2)", "ATTENDEE", "2"},
    };
    for (const Case &c : codes)
        EXPECT_EQ(readScheduleCode(json(c.value), QString::fromUtf8(c.defaultCode)), QString::fromUtf8(c.code)) << c.value;

    // Stricter than the reader above: a code counts only as a number, so "1" as text gives PRIVATE
    // although 1 gives TEAM. A blank name or one that is not text is passed over in favour of the
    // code. What cannot be read ends as PRIVATE, so a damaged value does not widen who sees the
    // event.
    const std::pair<const char *, const char *> visibilities[] = {
        {R"({"name":"TEAM","code":2})", "TEAM"}, {R"({"name":" ","code":2})", "ORG"}, {R"({"name":5,"code":1})", "TEAM"},
        {R"({"code":"1"})", "PRIVATE"},          {R"({"code":7})", "PRIVATE"},        {R"("ORG")", "ORG"},
        {R"("")", "PRIVATE"},                    {R"(null)", "PRIVATE"},
    };
    for (const auto &[value, code] : visibilities)
        EXPECT_EQ(readScheduleVisibility(json(value)), QString::fromUtf8(code)) << value;

    // With a blank name the text under "value" is taken, trimmed, ahead of the code.
    EXPECT_EQ(scheduleDisplayCode(json(R"({"name":"","value":" SENT ","code":1})")), QStringLiteral("SENT"));
    EXPECT_EQ(scheduleDisplayCode(json(R"(" COMPLETED ")")), QStringLiteral("COMPLETED"));
    EXPECT_EQ(scheduleStatusInteger(json(R"({"name":"COMPLETED","code":3})")), 3);
    EXPECT_EQ(scheduleStatusInteger(json(R"({"name":"CANCELLED","code":"4"})")), 4);
    // Only the code inside a map counts. A bare name or a bare number gives nothing rather than a
    // guessed status.
    EXPECT_EQ(scheduleStatusInteger(json(R"("COMPLETED")")), std::nullopt);
    EXPECT_EQ(scheduleStatusInteger(json(R"(3)")), std::nullopt);
}

TEST(ScheduleRecords, DisplayColourNeedsSixHexDigits)
{
    // Each '#' is removed wherever it stands, and then exactly six hex digits must remain:
    // "##12#34#56" becomes 123456. Three or eight digits, or a leading space, give the default
    // 4F7CC2. The leading FF is the alpha byte, so the colours are opaque.
    const std::pair<const char *, QRgb> cases[] = {
        {"#5C8EF2", 0xFF5C8EF2}, {"a1b2c3", 0xFFA1B2C3}, {"##12#34#56", 0xFF123456}, {"#FFF", 0xFF4F7CC2},
        {"#5C8EF2FF", 0xFF4F7CC2}, {"blue", 0xFF4F7CC2},   {"", 0xFF4F7CC2},          {" #5C8EF2", 0xFF4F7CC2},
    };
    for (const auto &[text, rgb] : cases)
        EXPECT_EQ(scheduleDisplayColour(QString::fromUtf8(text)).rgba(), rgb) << text;
}

// The form carries what the body rules act on: blanks around title and name, an owner among the
// participants, and a relation id, "12a", that is no number. The test of single field rules starts
// from the same form and overrides parts of it.
ScheduleEventForm weeklyMeeting()
{
    ScheduleEventForm form;
    form.title = QStringLiteral(" 周会 ");
    form.start = timeOf("2026-03-05T09:30:00");
    form.end = timeOf("2026-03-05T10:30:00");
    form.color = QStringLiteral("#5C8EF2");
    form.visibility = QStringLiteral("TEAM");
    ScheduleParticipantInput owner;
    owner.userId = 1;
    owner.name = QStringLiteral("张三");
    owner.role = QStringLiteral("OWNER");
    ScheduleParticipantInput attendee;
    attendee.userId = 7;
    attendee.name = QStringLiteral(" 李四 ");
    attendee.role = QStringLiteral("OPTIONAL");
    form.participants = {owner, attendee};
    form.reminders = {ScheduleReminderRow{QStringLiteral("IM"), timeOf("2026-03-05T09:00:00"), QString()}};
    // The fields are type, number, title and id; the last two places are easy to swap because both
    // are text.
    form.relations = {ScheduleRelationRow{QStringLiteral("CONTRACT"), QString(), QStringLiteral("合同"), QStringLiteral("12a")}};
    return form;
}

TEST(ScheduleWriteForm, BodyIsByteExactAndLeavesTheOwnerOut)
{
    // The keys are not in alphabetical order, so this comparison also pins the order in which the
    // body is built. TEAM is written as 1, OPTIONAL as 2, IM as 1 and CONTRACT as 3, and the
    // response status the form never sets goes out as 0. The owner, user 1, is absent, and "12a"
    // becomes a null id. The timezone is written though the form sets none.
    EXPECT_EQ(scheduleWriteBody(weeklyMeeting()).dump(),
              R"({"title":"周会","description":"","startTime":"2026-03-05T09:30:00.000","endTime":"2026-03-05T10:30:00.000",)"
              R"("allDay":false,"timezone":"Asia/Shanghai","location":"","color":"#5C8EF2","visibility":1,)"
              R"("participants":[{"userId":7,"userName":"李四","roleCode":2,"responseStatus":0}],)"
              R"("reminders":[{"reminderType":1,"remindAt":"2026-03-05T09:00:00.000","remark":""}],)"
              R"("relations":[{"relationType":3,"relationNo":"","relationTitle":"合同","relationId":null}]})");
}

TEST(ScheduleWriteForm, FieldRulesOfTheBody)
{
    ScheduleEventForm form = weeklyMeeting();
    // A blank colour is written as #5C8EF2, not as the 4F7CC2 that display falls back to.
    form.color = QStringLiteral("   ");
    form.visibility = QString();
    form.allDay = true;
    form.start = timeOf("2026-03-05T01:30:00.000250Z");
    form.reminders = {ScheduleReminderRow{QStringLiteral("SYSTEM_NOTICE"), std::nullopt, QStringLiteral(" 带材料 ")}};
    // The type "?" is unknown and takes the relation default, 2. The id " 42 " is trimmed and
    // written as the number 42, and an empty id becomes null, not 0.
    form.relations = {ScheduleRelationRow{QStringLiteral("?"), QStringLiteral(" HT-1 "), QStringLiteral("t"), QStringLiteral(" 42 ")},
                      ScheduleRelationRow{QStringLiteral("WORKFLOW"), {}, QStringLiteral("t"), QString()},
                      ScheduleRelationRow{QStringLiteral("SALES_ORDER"), {}, QStringLiteral("t"), QStringLiteral("4.0")}};
    const Json body = scheduleWriteBody(form);
    EXPECT_EQ(body["color"], "#5C8EF2");
    EXPECT_EQ(body["visibility"], 0);
    EXPECT_EQ(body["allDay"], true);
    // An all-day event keeps its time of day in the body, and a zoned start goes out in UTC with
    // its microseconds.
    EXPECT_EQ(body["startTime"], "2026-03-05T01:30:00.000250Z");
    // A reminder without a time is still sent, with null in its place.
    EXPECT_EQ(body["reminders"].dump(), R"([{"reminderType":2,"remindAt":null,"remark":"带材料"}])");
    EXPECT_EQ(body["relations"].dump(),
              R"([{"relationType":2,"relationNo":"HT-1","relationTitle":"t","relationId":42},)"
              R"({"relationType":0,"relationNo":"","relationTitle":"t","relationId":null},)"
              R"({"relationType":1,"relationNo":"","relationTitle":"t","relationId":null}])");  // "4.0" is no decimal integer (the form refuses it first)
}

TEST(ScheduleRecords, RowsReadFromAnEvent)
{
    // Good entries are mixed with broken ones, "oops" and 5, and with ids given as text, to show
    // that one bad entry does not spoil the rest of the list.
    const Json event = json(R"({"id":"15","participants":[{"userId":"7","userName":" 李四 ","roleCode":{"name":"","code":2}},
        "oops",{"userName":"王五","responseStatus":"ACCEPTED"}],
        "reminders":[{"reminderType":{"code":1},"remindAt":"2026-03-05T09:00","remark":" r "},{"remindAt":""}],
        "relations":[{"relationType":"CUSTOMER","relationId":88,"relationTitle":"客户甲"}, 5]})");
    EXPECT_EQ(scheduleEventId(event), 15);
    // The whole text must be a number; the leading 15 is not picked out of "15x".
    EXPECT_EQ(scheduleEventId(json(R"({"id":"15x"})")), std::nullopt);
    QList<ScheduleParticipantInput> participants;
    for (const Json &item : scheduleMapList(event, "participants"))
        participants.append(readParticipantRow(item));
    // "oops" keeps its place as an empty item instead of being skipped, so the entry after it is
    // still at index 2.
    ASSERT_EQ(participants.size(), 3);
    // The blank name in the role map sends the reader to code 2, OPTIONAL, and the missing
    // response status becomes PENDING.
    EXPECT_EQ(participants[0], (ScheduleParticipantInput{7, QStringLiteral("李四"), QStringLiteral("OPTIONAL"), QStringLiteral("PENDING")}));
    // Reading an empty item must equal a default-built row, so the defaults in the struct and in
    // the reader have to change together. The reminder and relation rows below keep the same rule.
    EXPECT_EQ(participants[1], ScheduleParticipantInput{});
    EXPECT_EQ(participants[2].responseStatus, QStringLiteral("ACCEPTED"));
    const QList<Json> reminders = scheduleMapList(event, "reminders");
    EXPECT_EQ(readReminderRow(reminders[0]),
              (ScheduleReminderRow{QStringLiteral("IM"), timeOf("2026-03-05T09:00"), QStringLiteral("r")}));
    EXPECT_EQ(readReminderRow(reminders[1]), ScheduleReminderRow{});
    const QList<Json> relations = scheduleMapList(event, "relations");
    // The id arrives as the number 88 and is held as text, since the form edits it as text.
    EXPECT_EQ(readRelationRow(relations[0]),
              (ScheduleRelationRow{QStringLiteral("CUSTOMER"), QString(), QStringLiteral("客户甲"), QStringLiteral("88")}));
    EXPECT_EQ(readRelationRow(relations[1]), ScheduleRelationRow{});
    // A single map where a list is expected counts as no entries.
    EXPECT_TRUE(scheduleMapList(json(R"({"participants":{"userId":1}})"), "participants").isEmpty());
}

TEST(ScheduleMemberTree, DepthFirstFirstIdWinsNamelessAndNonPositiveDropped)
{
    // The ids come from "id", "userId" or "value", and the names from several keys, where a blank
    // one gives way to the next: user 7 has a blank nickname and shows as 李四. "x" is no number, so
    // userId 13 is used for that entry. Children sit under "children", "items" or "userList".
    const Json reply = json(R"({"data":[
        {"id":100,"name":"研发部","children":[
            {"userId":7,"nickname":" ","realName":"李四"},
            {"id":0,"name":"无效"},
            {"id":8,"label":""},
            {"value":"9","userName":"王五","items":[{"id":12,"name":"赵六"}]}],
         "userList":[{"id":7,"name":"李四（兼）"},{"id":11,"name":"钱七"}]},
        {"id":"x","userId":"13","name":"孙八"},
        {"id":-3,"name":"负数"},
        {"id":200,"name":"销售部","children":[{"id":9,"name":"王五"}]}]})");
    QStringList shown;
    for (const kestrin::ui::SelectOption &option : parseParticipantOptions(reply))
        shown.append(QString::number(option.id) + QLatin1Char(':') + option.label);
    // A parent comes before its children, and "children" before "userList". So 7 is met first as
    // 李四, and the later 李四（兼） is dropped, as is the second 9 under 200. Ids 0 and -3 are not
    // positive, and 8 has no name, so they are left out.
    EXPECT_EQ(shown, (QStringList{"100:研发部", "7:李四", "9:王五", "12:赵六", "11:钱七", "13:孙八", "200:销售部"}));
    // Only an array under "data" is read; a single member there gives no options.
    EXPECT_TRUE(parseParticipantOptions(json(R"({"data":{"id":1,"name":"a"}})")).isEmpty());
    EXPECT_TRUE(parseParticipantOptions(json(R"({"data":null})")).isEmpty());
}

TEST(ScheduleEntries, ParsedFromBackendItems)
{
    struct Case {
        const char *item;
        const char *dateKey;
        const char *timeText;
        const char *title;
        const char *summary;
        const char *detailLine;
        qint64 id;
    };
    // The day used when an item has no readable start. It differs from the dates in the first and
    // third items, so a wrong choice shows up.
    const QDate fallback(2026, 5, 7);
    // The summary joins place, owner, source and description, skipping empty parts; the detail
    // line leaves the owner out, so the last item has a summary but no detail line. Only a true
    // boolean makes an event all-day: the text "true" still gives 09:30. With an unreadable start
    // the time is --:-- and the day is the fallback, even though the end reads as 9 May.
    const Case cases[] = {
        {R"({"id":5,"title":" 周会 ","startTime":"2026-05-08T09:30:00","endTime":"2026-05-08T10:45:00","location":"A座",
             "ownerUserName":"张三","sourceType":"WORKFLOW","description":"复盘"})",
         "2026-05-08", "09:30 - 10:45", "周会", "A座 · 负责人：张三 · 审批关联 · 复盘", "A座 · 审批关联 · 复盘", 5},
        {R"({"id":"6","allDay":true})", "2026-05-07", "全天", "日程安排", "暂无补充说明", "", 6},
        {R"({"allDay":"true","startTime":"2026-05-09T09:30"})", "2026-05-09", "09:30", "日程安排", "暂无补充说明", "", 0},
        {R"({"id":"abc","startTime":"不是时间","endTime":"2026-05-09T10:00"})", "2026-05-07", "--:--", "日程安排", "暂无补充说明", "", 0},
        {R"({"id":7,"ownerUserName":"李四","sourceType":"workflow"})", "2026-05-07", "--:--", "日程安排", "负责人：李四", "", 7},
    };
    for (const Case &c : cases) {
        const ScheduleEntry entry = parseScheduleEntry(json(c.item), fallback);
        EXPECT_EQ(entry.id, c.id) << c.item;
        EXPECT_EQ(entry.dateKey, QString::fromUtf8(c.dateKey)) << c.item;
        EXPECT_EQ(entry.timeText, QString::fromUtf8(c.timeText)) << c.item;
        EXPECT_EQ(entry.title, QString::fromUtf8(c.title)) << c.item;
        EXPECT_EQ(entry.summary, QString::fromUtf8(c.summary)) << c.item;
        EXPECT_EQ(entry.detailLine, QString::fromUtf8(c.detailLine)) << c.item;
    }
    // Row keys: the id (also 0), else date, time and title.
    EXPECT_EQ(scheduleEntryRowKey(parseScheduleEntry(json(R"({"title":"x"})"), fallback)), QStringLiteral("0"));
    EXPECT_EQ(scheduleEntryRowKey(scheduleSampleEntries().first()), QStringLiteral("2026-05-07-09:30-销售例会"));
    EXPECT_EQ(scheduleEntrySecondLine(scheduleSampleEntries().first()), scheduleSampleEntries().first().summary);
}

TEST(ScheduleCalendarRules, MondayWeeksMonthGridAndPaging)
{
    // 10 May 2026 is a Sunday and so closes the week begun on 4 May; a Monday is its own week
    // start.
    EXPECT_EQ(scheduleWeekStart(QDate(2026, 5, 10)), QDate(2026, 5, 4));
    EXPECT_EQ(scheduleWeekStart(QDate(2026, 5, 4)), QDate(2026, 5, 4));
    // 1 May is a Friday, so the grid starts on the Monday before it, 27 April. Six weeks are 42
    // cells, which makes the last one 41 days later, 7 June.
    EXPECT_EQ(scheduleMonthGridStart(QDate(2026, 5, 20)), QDate(2026, 4, 27));
    EXPECT_EQ(scheduleMonthGridStart(QDate(2026, 5, 20)).addDays(41), QDate(2026, 6, 7));
    EXPECT_EQ(scheduleMonthGridStart(QDate(2026, 6, 15)), QDate(2026, 6, 1));  // the 1st is a Monday
    // Paging by month lands on the 1st, so 31 May never has to find a 31 June. Paging by week
    // keeps the weekday and moves seven days, across a month or year end when needed.
    EXPECT_EQ(shiftScheduleDay(QDate(2026, 5, 31), true, 1), QDate(2026, 6, 1));
    EXPECT_EQ(shiftScheduleDay(QDate(2026, 12, 15), true, 1), QDate(2027, 1, 1));
    EXPECT_EQ(shiftScheduleDay(QDate(2026, 1, 15), true, -1), QDate(2025, 12, 1));
    EXPECT_EQ(shiftScheduleDay(QDate(2026, 5, 31), false, 1), QDate(2026, 6, 7));
    EXPECT_EQ(shiftScheduleDay(QDate(2026, 1, 2), false, -1), QDate(2025, 12, 26));

    EXPECT_EQ(scheduleRangeTitle(QDate(2026, 5, 7), false), QStringLiteral("2026年5月 · 本周"));
    EXPECT_EQ(scheduleRangeTitle(QDate(2026, 12, 1), true), QStringLiteral("2026年12月"));
    EXPECT_EQ(scheduleSummaryText(QStringLiteral("周会"), QStringLiteral("14:00"), 3), QStringLiteral("下一项：14:00 周会"));
    // Without a title there is no next item, so the count is shown and the time is ignored.
    EXPECT_EQ(scheduleSummaryText(QString(), QStringLiteral("14:00"), 3), QStringLiteral("今日 3 项安排"));
    EXPECT_EQ(scheduleDayTitle(QDate(2026, 5, 7)), QStringLiteral("5月7日 周四"));
    EXPECT_EQ(scheduleDayTitle(QDate(2026, 5, 10)), QStringLiteral("5月10日 周日"));
}

TEST(ScheduleCalendarRules, CountsOfARangeReply)
{
    // A later entry for the same date replaces the earlier one, so 7 May ends with 5, not 3 or 8.
    // A missing or unreadable count is 0, while "2" as text reads as 2. A null date goes under the
    // empty key, and "x", read as an empty item, lands there too and replaces its count with 0.
    const QMap<QString, int> counts = readScheduleCounts(json(R"({"data":{"days":[
        {"date":" 2026-05-07 ","totalCount":3},{"date":"2026-05-08","totalCount":"2"},{"date":"2026-05-09"},
        {"date":"2026-05-07","totalCount":5},{"date":null,"totalCount":1},"x",{"date":"2026-05-10","totalCount":"多"}]}})"));
    const QMap<QString, int> expected{{"2026-05-07", 5}, {"2026-05-08", 2}, {"2026-05-09", 0}, {"", 0}, {"2026-05-10", 0}};
    EXPECT_EQ(counts, expected);
    // A reply of the wrong shape, a list under "data" or a map under "days", gives no counts at
    // all.
    EXPECT_TRUE(readScheduleCounts(json(R"({"data":[1]})")).isEmpty());
    EXPECT_TRUE(readScheduleCounts(json(R"({"data":{"days":{"date":"2026-05-07"}}})")).isEmpty());
}

}  // namespace schedule_records_test
