// The editor's form rules: initial values, the start that pushes the end, picked times and the
// checks in their order.
#include "app/schedule/schedule_editor_form.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrin::schedule;

namespace schedule_editor_form_test {

Json json(const char *text) { return Json::parse(text); }

// value() throws when the text does not read as a time, so a mistyped literal fails the test
// instead of leaving a wrong time in it.
ScheduleTime at(const char *text) { return readScheduleTime(QString::fromUtf8(text)).value(); }

TEST(ScheduleEditorForm, ANewEventStartsAtNineOnTheBaseDayForAnHour)
{
    // The empty object stands for no event. Only the day of the base time counts: 16:42 is dropped
    // and the start is 09:00.
    const ScheduleEventForm form = initialScheduleForm(Json::object(), QDateTime(QDate(2026, 5, 7), QTime(16, 42)));
    EXPECT_EQ(formatScheduleTime(form.start), QStringLiteral("2026-05-07T09:00:00.000"));
    EXPECT_EQ(formatScheduleTime(form.end), QStringLiteral("2026-05-07T10:00:00.000"));
    EXPECT_FALSE(form.allDay);
    EXPECT_EQ(form.visibility, QStringLiteral("PRIVATE"));
    EXPECT_EQ(form.color, QStringLiteral("#5C8EF2"));
    EXPECT_TRUE(form.title.isEmpty() && form.participants.isEmpty() && form.reminders.isEmpty() && form.relations.isEmpty());
}

TEST(ScheduleEditorForm, AnExistingEventIsReadAsItCame)
{
    // The event leaves gaps on purpose: a blank visibility name, an empty end, a reminder without
    // a time and a relation without a type. The base time on 7 May must not show up, since the
    // event has a start of its own.
    const ScheduleEventForm form = initialScheduleForm(
        json(R"({"id":3,"title":" 周会 ","description":"d","location":"A座","color":" blue ","allDay":true,
                 "visibility":{"name":"","code":2},"startTime":"2026-03-05T09:30:00.123456","endTime":"",
                 "participants":[{"userId":7,"userName":"李四","roleCode":"OWNER"}],
                 "reminders":[{"reminderType":"IM"}],"relations":[{"relationTitle":"合同"}]})"),
        QDateTime(QDate(2026, 5, 7), QTime(8, 0)));
    EXPECT_EQ(form.title, QStringLiteral("周会"));
    EXPECT_EQ(form.color, QStringLiteral("blue"));
    EXPECT_TRUE(form.allDay);
    // The name is empty, so the code decides: 2 reads as ORG.
    EXPECT_EQ(form.visibility, QStringLiteral("ORG"));
    EXPECT_EQ(formatScheduleTime(form.start), QStringLiteral("2026-03-05T09:30:00.123456"));
    // A missing end becomes the start plus one hour, with the microseconds kept.
    EXPECT_EQ(formatScheduleTime(form.end), QStringLiteral("2026-03-05T10:30:00.123456"));
    EXPECT_EQ(form.participants.first().role, QStringLiteral("OWNER"));
    // A missing reminder time stays empty and is not filled from the start, so the check at saving
    // can ask for it.
    EXPECT_FALSE(form.reminders.first().remindAt.has_value());
    EXPECT_EQ(form.relations.first().relationType, QStringLiteral("PROJECT"));
}

TEST(ScheduleEditorForm, AStartAtOrAfterTheEndPushesTheEndAnHourOn)
{
    struct Case {
        const char *newStart;
        const char *end;
    };
    const Case cases[] = {
        {"2026-03-05T09:00", "2026-03-05T11:00:00.000"},  // before the end: the end stays
        {"2026-03-05T11:00", "2026-03-05T12:00:00.000"},  // at the end
        {"2026-03-06T08:15", "2026-03-06T09:15:00.000"},  // after it
    };
    // Each case starts again from 10:00 to 11:00, because setScheduleStart changes the form it is
    // given.
    for (const Case &c : cases) {
        ScheduleEventForm form;
        form.start = at("2026-03-05T10:00");
        form.end = at("2026-03-05T11:00");
        setScheduleStart(form, at(c.newStart));
        EXPECT_EQ(formatScheduleTime(form.end), QString::fromUtf8(c.end)) << c.newStart;
    }
    // All-day keeps the current hour and minute; otherwise the picked ones, seconds dropped.
    const ScheduleTime current = at("2026-03-01T14:25:30");
    EXPECT_EQ(formatScheduleTime(pickedScheduleTime(current, QDate(2026, 3, 5), std::nullopt)),
              QStringLiteral("2026-03-05T14:25:00.000"));
    EXPECT_EQ(formatScheduleTime(pickedScheduleTime(current, QDate(2026, 3, 5), QTime(8, 5, 9))),
              QStringLiteral("2026-03-05T08:05:00.000"));
}

TEST(ScheduleEditorForm, APickOnAZonedEventStaysZoned)
{
    // Shown and picked in its UTC fields; an event read with an offset is held in UTC as well.
    for (const char *start : {"2026-05-07T01:30:00Z", "2026-05-07T09:30:00+08:00"}) {
        SCOPED_TRACE(start);
        ScheduleEventForm form;
        // 09:30 at +08:00 is 01:30 in UTC, so both texts give the same instant and the
        // expectations below hold for either.
        form.start = *readScheduleTime(QString::fromUtf8(start));
        form.end = *readScheduleTime(QStringLiteral("2026-05-07T02:30:00Z"));
        // The new start is a day past the old end of 05-07 02:30, so the end is pushed to 05-08
        // 02:30 and stays in UTC.
        setScheduleStart(form, pickedScheduleTime(form.start, QDate(2026, 5, 8), QTime(1, 30)));
        EXPECT_EQ(formatScheduleTime(form.start), QStringLiteral("2026-05-08T01:30:00.000Z"));
        EXPECT_EQ(formatScheduleTime(form.end), QStringLiteral("2026-05-08T02:30:00.000Z"));
        form.end = pickedScheduleTime(form.end, QDate(2026, 5, 8), std::nullopt);  // all-day pick of the end
        EXPECT_EQ(formatScheduleTime(form.end), QStringLiteral("2026-05-08T02:30:00.000Z"));
    }
}

TEST(ScheduleEditorForm, ChecksRunInOrderAndOnlyTheFirstIsReported)
{
    ScheduleEventForm form;
    form.start = at("2026-03-05T10:00");
    // An end equal to the start already counts as too early; further down, one microsecond more is
    // enough to pass.
    form.end = at("2026-03-05T10:00");
    ScheduleParticipantInput chosen;
    chosen.userId = 7;
    chosen.name = QStringLiteral("李四");
    ScheduleParticipantInput owner = chosen;
    owner.role = QStringLiteral("OWNER");
    owner.userId.reset();
    // The one without a user id stands second, and the OWNER role does not excuse it. The same
    // person at places 1 and 3 is not reported.
    form.participants = {chosen, owner, chosen};
    form.reminders = {ScheduleReminderRow{}};
    // The title of a single space counts as missing, just like an empty one.
    form.relations = {ScheduleRelationRow{QStringLiteral("PROJECT"), {}, QStringLiteral(" "), {}}};

    form.title = QStringLiteral("  ");
    // The flag marks a problem of the title itself; the other problems compared here leave it
    // unset.
    EXPECT_EQ(checkScheduleForm(form), (ScheduleFormProblem{QStringLiteral("请输入日程标题"), true}));
    form.title = QStringLiteral("周会");
    EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QStringLiteral("结束时间必须晚于开始时间")});
    form.end = at("2026-03-05T10:00:00.000001");
    EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QStringLiteral("请选择第 2 位参与人")});
    // An id of 0 is treated like no id at all, so the same message comes back.
    form.participants[1].userId = 0;
    EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QStringLiteral("请选择第 2 位参与人")});
    form.participants[1].userId = 8;
    EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QStringLiteral("请选择第 1 条提醒时间")});
    // A row made by newReminderRow takes the form's start, which settles the reminder check
    // without a pick.
    form.reminders.first() = newReminderRow(form);
    EXPECT_EQ(form.reminders.first().remindAt, form.start);
    EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QStringLiteral("请输入第 1 条业务关联标题")});
    form.relations.first().relationTitle = QStringLiteral("合同");
    EXPECT_EQ(checkScheduleForm(form), std::nullopt);
    // A typed id that does not read is refused, never written as none.
    for (const char *typed : {"12a", "1,5", "1.5", "-3"}) {
        form.relations.first().relationId = QString::fromUtf8(typed);
        EXPECT_TRUE(checkScheduleForm(form).has_value()) << typed;
    }
    form.relations.first().relationId = QStringLiteral("12a");
    EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QStringLiteral("第 1 条业务关联ID：请输入整数")});
    // Full-width digits are accepted and read as the plain number 12.
    form.relations.first().relationId = QStringLiteral("１２");
    EXPECT_EQ(checkScheduleForm(form), std::nullopt);
    EXPECT_EQ(scheduleWriteBody(form)["relations"][0]["relationId"], 12);
    // An id is a decimal integer of the 64-bit range, never a figure: any count of digits within
    // it goes out as it reads; grouping is no id.
    struct IdCase {
        // A row holds either the number to be sent or the message expected, never both.
        const char *typed;
        std::optional<qint64> sent;
        const char *problem;
    };
    // The largest 64-bit value still passes and one more is reported as out of range, a different
    // message from the one for text that is no integer.
    const IdCase ids[] = {
        {"12345678901234", 12345678901234, nullptr},
        {"1234567890123456789", 1234567890123456789, nullptr},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), nullptr},
        {"9223372036854775808", std::nullopt, "第 1 条业务关联ID：数值超出范围"},
        {"1,234", std::nullopt, "第 1 条业务关联ID：请输入整数"},
        {"1,234,567", std::nullopt, "第 1 条业务关联ID：请输入整数"},
        {"+-3", std::nullopt, "第 1 条业务关联ID：请输入整数"},
    };
    for (const IdCase &c : ids) {
        SCOPED_TRACE(c.typed);
        form.relations.first().relationId = QString::fromUtf8(c.typed);
        if (c.problem) {
            EXPECT_EQ(checkScheduleForm(form), ScheduleFormProblem{QString::fromUtf8(c.problem)});
        } else {
            EXPECT_EQ(checkScheduleForm(form), std::nullopt);
            // sent is read only here, where no problem is expected, and those rows all have it
            // set.
            EXPECT_EQ(scheduleWriteBody(form)["relations"][0]["relationId"], *c.sent);
        }
    }
}

}  // namespace schedule_editor_form_test
