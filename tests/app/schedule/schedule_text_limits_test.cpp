// Each sent text of the schedule editor, one character beyond its limit, is kept whole and refused
// at its field with nothing sent; at its limit it goes out.
#include "app/schedule/views/schedule_editor_dialog.h"
#include "schedule_view_support.h"
#include "support/text_limit_checks.h"

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_text_limits_test {

// An event of a reminder and a relation, so that every text of the editor is shown.
const char kEventWithRows[] = R"({"id":5,"title":"周会","startTime":"2026-05-07T09:00:00","endTime":"2026-05-07T10:00:00",
    "reminders":[{"reminderType":"APP","remindAt":"2026-05-07T08:30:00","remark":""}],
    "relations":[{"relationType":"CONTRACT","relationNo":"HT-1","relationTitle":"合同"}]})";

TEST(ScheduleTextLimits, ATextBeyondItsLimitIsRefusedAtItsFieldAndOneAtItIsSent)
{
    const kestrin::testing::LimitedTextCase cases[] = {
        {"日程标题", "desktop-schedule-editor-title", 100, "desktop-schedule-editor-save", "日程标题：最多 100 个字，已输入 101 个字"},
        {"日程说明", "desktop-schedule-editor-description", 500, "desktop-schedule-editor-save",
         "日程说明：最多 500 个字，已输入 501 个字"},
        {"地点", "desktop-schedule-editor-location", 100, "desktop-schedule-editor-save", "地点：最多 100 个字，已输入 101 个字"},
        {"提醒备注", "schedule-reminder-remark", 500, "desktop-schedule-editor-save", "提醒备注：最多 500 个字，已输入 501 个字"},
        {"关联标题", "schedule-relation-title", 100, "desktop-schedule-editor-save", "关联标题：最多 100 个字，已输入 101 个字"},
    };
    for (const kestrin::testing::LimitedTextCase &c : cases) {
        SCOPED_TRACE(c.form);
        kestrin::ui::ClockOverride clock{kPinnedNow};
        FakeBackend server;
        FakeScheduleBackend schedule{server};
        HostWindow host;
        kestrin::testing::SnackRecorder snacks;
        const auto outcome = startTask(showScheduleEditorDialog(&host.window, scheduleClient(server), kPinnedNow, json(kEventWithRows)));
        QWidget *editor = waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
        ASSERT_NE(editor, nullptr);
        kestrin::testing::expectTextRefusedBeyondItsLimitAndSentAtIt(c, editor, server, snacks);
        EVENTUALLY_TRUE(outcome->has_value(), 3000) << "the editor closes once saved";
    }
}

}  // namespace schedule_text_limits_test
