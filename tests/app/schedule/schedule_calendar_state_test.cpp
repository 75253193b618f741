// The calendar card's state against the fake backend: the loads and their order, counts and
// summary, overlapping loads (the latest started wins), silent day failures, the card without a
// client, and today following the clock.
#include "app/schedule/schedule_calendar_state.h"
#include "app/ui/format/date_format.h"
#include "schedule_test_support.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_calendar_state_test {

// Shared set-up for the tests that have a client. Member order matters: the clock is pinned before
// the state is built, so the state starts on 2026-05-07, and the server exists before the fake
// schedule and the client that are made from it. Destruction runs backwards, so the state goes
// first and the clock override last.
struct StateFixture {
    kestrin::ui::ClockOverride clock{kPinnedNow};
    FakeBackend server;
    FakeScheduleBackend schedule{server};
    kestrin::backend::ApiClientPtr client = scheduleClient(server);
    ScheduleCalendarState state{true};

    void startAndSettle(const QString &key = QStringLiteral("k1"), int version = 0)
    {
        state.setHost(client, key, version);
        settle();
    }
    // Polls for up to three seconds. A timeout is recorded as a failure but the test goes on. The
    // entries of a tapped day need a wait of their own, because loading() may already be false
    // while that request runs.
    void settle()
    {
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !state.loading(); }, 3000));
    }
    QStringList titlesOn(QDate day) const
    {
        QStringList titles;
        for (const ScheduleEntry &entry : state.itemsForDay(day))
            titles.append(entry.title);
        return titles;
    }
};

// The whole request log is compared at the end, so a missing, extra or reordered request fails.
// Settling between the steps keeps the requests of one from mixing with those of the next.
TEST(ScheduleCalendarState, LoadsRangeThenDayThenSummaryForEachModeAndPage)
{
    StateFixture f;
    f.startAndSettle();
    f.state.setMonthMode(false);
    f.settle();
    // 2026-05-10 is the Sunday of the week that starts on Monday 2026-05-04, so the range on show
    // still covers it. Shifting a week then gives the range from 2026-05-11 and moves the
    // selection seven days, to 2026-05-17.
    f.state.selectDay(QDate(2026, 5, 10));
    f.settle();
    f.state.shiftRange(1);
    f.settle();
    f.state.setMonthMode(false);  // the current mode: nothing
    f.state.setMonthMode(true);
    f.settle();
    // December is chosen while the page shows May, and the shift counts from the chosen day:
    // December plus one is January 2027, so the year has to roll over too.
    f.state.selectDay(QDate(2026, 12, 20));
    f.state.shiftRange(1);
    f.settle();
    EXPECT_EQ(requestLines(f.server.requests()),
              (QStringList{
                  "GET /app/schedule/month?year=2026&month=5&mineOnly=true",
                  "GET /app/schedule/day?date=2026-05-07&mineOnly=true",
                  "GET /app/workbench/schedule-summary",
                  "GET /app/schedule/week?startDate=2026-05-04&mineOnly=true",
                  "GET /app/schedule/day?date=2026-05-07&mineOnly=true",
                  "GET /app/workbench/schedule-summary",
                  "GET /app/schedule/day?date=2026-05-10&mineOnly=true",  // a chosen day loads only itself
                  "GET /app/schedule/week?startDate=2026-05-11&mineOnly=true",
                  "GET /app/schedule/day?date=2026-05-17&mineOnly=true",
                  "GET /app/workbench/schedule-summary",
                  "GET /app/schedule/month?year=2026&month=5&mineOnly=true",
                  "GET /app/schedule/day?date=2026-05-17&mineOnly=true",
                  "GET /app/workbench/schedule-summary",
                  "GET /app/schedule/day?date=2026-12-20&mineOnly=true",
                  "GET /app/schedule/month?year=2027&month=1&mineOnly=true",
                  "GET /app/schedule/day?date=2027-01-01&mineOnly=true",
                  "GET /app/workbench/schedule-summary",
              }));
    // A month shift selects the first of the new month, not the 20th again, unlike the week shift
    // above, which kept the weekday.
    EXPECT_EQ(f.state.selectedDay(), QDate(2027, 1, 1));
}

TEST(ScheduleCalendarState, CountsSummaryAndTheDayEntries)
{
    StateFixture f;
    // The three replies disagree about 2026-05-07: the range says 4, the summary lists two items
    // and the day reply holds one. The checks below show which wins for the count and which for
    // the entries. The count of 2026-05-20 is a string and must read as the number 2.
    f.schedule.setRangeDays(json(R"([{"date":"2026-05-07","totalCount":4},{"date":"2026-05-20","totalCount":"2"}])"));
    f.schedule.setDayItems(QStringLiteral("2026-05-07"), json(R"([{"id":1,"title":"周会","startTime":"2026-05-07T09:30"}])"));
    f.schedule.setSummary(json(R"({"todayCount":0,"overdueCount":"2","nextTitle":" 周会 ","nextTime":"09:30",
        "items":[{"id":1,"title":"周会"},{"id":2,"title":"复盘"}]})"));
    f.startAndSettle();
    EXPECT_EQ(f.state.errorText(), std::nullopt);
    EXPECT_EQ(f.state.todayCount(), 0);
    EXPECT_EQ(f.state.overdueCount(), 2);
    EXPECT_EQ(f.state.nextTitle(), QStringLiteral("周会"));
    EXPECT_EQ(f.state.nextTime(), QStringLiteral("09:30"));
    // The summary's items came with no today count: their number counts. The selected day's own
    // load (today) is stored last.
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 7)), 2);
    EXPECT_EQ(f.titlesOn(QDate(2026, 5, 7)), QStringList{"周会"});
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 20)), 2);
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 21)), 0);

    // A summary without items leaves today's entries, and today's count is the range reply's; a
    // range reply without today leaves today without a count.
    f.schedule.setSummary(json(R"({"todayCount":9,"items":[]})"));
    f.schedule.setRangeDays(json(R"([{"date":"2026-05-20","totalCount":1}])"));
    // With another day selected, the reload asks for the entries of 2026-05-20, so those of today
    // have to come from the cache.
    f.state.selectDay(QDate(2026, 5, 20));
    f.settle();
    f.state.loadRange();
    f.settle();
    EXPECT_EQ(f.state.todayCount(), 9);
    // The counts are replaced, not merged: today drops from 2 to 0 and 2026-05-20 from 2 to 1. The
    // todayCount of 9 stays a separate figure and does not fill the gap.
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 7)), 0);
    EXPECT_EQ(f.titlesOn(QDate(2026, 5, 7)), QStringList{"周会"});
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 20)), 1);
}

TEST(ScheduleCalendarState, ALateRangeReplyNeverPaintsItsCountsUnderAnotherMonth)
{
    StateFixture f;
    // May answers after 600 ms and June after 50 ms, so the second load overtakes the first. Their
    // counts sit on different days with different values, 7 and 3, which makes a stray May reply
    // visible.
    f.schedule.respondWith(QStringLiteral("month"), [](const FakeRequest &request) {
        const bool may = request.query.queryItemValue(QStringLiteral("month")) == QLatin1String("5");
        return after(may ? 600 : 50, FakeResponse::envelope(json(may ? R"({"days":[{"date":"2026-05-20","totalCount":7}]})"
                                                                     : R"({"days":[{"date":"2026-06-20","totalCount":3}]})")));
    });
    f.state.setHost(f.client, QStringLiteral("k1"), 0);  // May, slow
    // May's request must have reached the server before the shift, or there would be no older load
    // to overtake.
    EVENTUALLY_EQ(f.server.requestsTo(QStringLiteral("/app/schedule/month")).size(), 1, 3000);
    f.state.shiftRange(1);  // June, fast
    EVENTUALLY_EQ(f.state.dayCount(QDate(2026, 6, 20)), 3, 3000);
    EXPECT_FALSE(f.state.loading());
    // May answers afterwards and changes nothing of June's.
    EVENTUALLY_EQ(f.server.requestsTo(QStringLiteral("/app/workbench/schedule-summary")).size(), 2, 3000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (f.state.selectedDay()) == (QDate(2026, 6, 1)); }));
    // That nothing happens cannot be polled for, so a late write gets 150 ms to show up before the
    // state is checked again.
    kestrin::testing::waitToRuleOut(150);
    EXPECT_EQ(f.state.selectedDay(), QDate(2026, 6, 1));
    EXPECT_EQ(f.state.dayCount(QDate(2026, 6, 20)), 3);
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 20)), 0);
    EXPECT_FALSE(f.state.loading());
}

TEST(ScheduleCalendarState, AnOlderLoadOfADayNeverWritesOverANewerOne)
{
    StateFixture f;
    f.startAndSettle();
    // This is neither today nor the selected day, and the responder is set after the first load
    // has settled, so dayRequests counts just the two loads started here.
    const QDate day(2026, 5, 8);
    int dayRequests = 0;
    f.schedule.respondWith(QStringLiteral("day"), [&](const FakeRequest &) {
        ++dayRequests;
        const bool first = dayRequests == 1;
        return after(first ? 500 : 0, FakeResponse::envelope(json(first ? R"({"items":[{"id":1,"title":"旧"}]})"
                                                                        : R"({"items":[{"id":1,"title":"新"},{"id":2,"title":"加"}]})")));
    });
    auto older = f.state.loadDay(day);  // a day tap, still loading ...
    // The responder hands out replies by arrival, so the older request must arrive first to get
    // the slow one.
    EVENTUALLY_EQ(dayRequests, 1, 3000);
    auto newer = f.state.loadDay(day);  // ... when the reload after a save lands
    EXPECT_EQ(waitForTask(std::move(newer)).size(), 2);
    // The older load is run to its end before the checks; otherwise they would pass merely because
    // its reply had not come yet.
    kestrin::fakes::finishTask(std::move(older));
    EXPECT_EQ(f.titlesOn(day), (QStringList{"新", "加"}));
    EXPECT_EQ(f.state.dayCount(day), 2);
}

TEST(ScheduleCalendarState, LoadingEndsOnlyWithTheLatestRangeLoad)
{
    StateFixture f;
    const auto second = std::make_shared<kestrin::fakes::HeldResponse>();  // answered when the test says
    f.schedule.respondWith(QStringLiteral("month"), [&](const FakeRequest &request) {
        if (request.query.queryItemValue(QStringLiteral("month")) == QLatin1String("5"))
            return FakeResponse::envelope(json(R"({"days":[]})"));
        FakeResponse held;
        held.held = second;
        return held;
    });
    f.state.setHost(f.client, QStringLiteral("k1"), 0);  // May, answered at once
    f.state.shiftRange(1);                               // June, held
    EVENTUALLY_EQ(f.server.requestsTo(QStringLiteral("/app/workbench/schedule-summary")).size(), 1, 3000);
    EVENTUALLY_TRUE(second->isAttached(), 3000);
    kestrin::testing::waitToRuleOut(300);  // the first answer's chance to end the loading
    EXPECT_TRUE(f.state.loading()) << "the first load to end must not end the loading of the second";
    second->writeWhole(200, FakeResponse::envelope(json(R"({"days":[]})")).body, "application/json");
    EVENTUALLY_TRUE(!f.state.loading(), 3000);
}

TEST(ScheduleCalendarState, FailuresOfRangeAndDay)
{
    StateFixture f;
    f.schedule.setDayItems(QStringLiteral("2026-05-08"), json(R"([{"id":8,"title":"评审"}])"));
    f.startAndSettle();
    f.state.selectDay(QDate(2026, 5, 8));
    // The day's items come in their own request, after the range load has settled.
    EVENTUALLY_EQ(f.titlesOn(QDate(2026, 5, 8)), QStringList{"评审"}, 3000);

    // A failing day is silent and keeps what was cached.
    f.schedule.respondWith(QStringLiteral("day"), [](const FakeRequest &) { return FakeScheduleBackend::failure(QStringLiteral("忙")); });
    f.state.selectDay(QDate(2026, 5, 7));
    f.state.selectDay(QDate(2026, 5, 8));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (f.titlesOn(QDate(2026, 5, 8))) == (QStringList{"评审"}); }));
    // The titles already match from the cache, so the failed replies need time to arrive before
    // the check means anything.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(f.titlesOn(QDate(2026, 5, 8)), QStringList{"评审"});
    EXPECT_EQ(f.state.errorText(), std::nullopt);

    // A failing range shows the server's message and keeps the counts.
    f.schedule.respondWith(QStringLiteral("month"), [](const FakeRequest &) { return FakeScheduleBackend::failure(QStringLiteral("日程服务维护中")); });
    f.state.loadRange();
    f.settle();
    EXPECT_EQ(f.state.errorText(), QStringLiteral("日程服务维护中"));
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 8)), 1);
    EXPECT_EQ(f.titlesOn(QDate(2026, 5, 8)), QStringList{"评审"});
}

TEST(ScheduleCalendarState, WithoutAClientShowsTheSamplesOnlyOutsideProduction)
{
    kestrin::ui::ClockOverride clock(kPinnedNow);
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production);
        ScheduleCalendarState state(production);
        state.setHost(nullptr, QStringLiteral("k"), 0);
        EXPECT_FALSE(state.loading());
        EXPECT_EQ(state.errorText(), QStringLiteral("日程服务暂不可用"));
        // The samples lie on the pinned day and the two after it, three entries, one and one, so
        // the clock has to be pinned for these dates to match.
        EXPECT_EQ(state.todayCount(), production ? 0 : 3);
        EXPECT_EQ(state.dayCount(QDate(2026, 5, 8)), production ? 0 : 1);
        EXPECT_EQ(state.itemsForDay(QDate(2026, 5, 9)).size(), production ? 0 : 1);
        EXPECT_EQ(waitForTask(state.loadDay(QDate(2026, 5, 7))).size(), production ? 0 : 3);
    }
}

TEST(ScheduleCalendarState, ReloadsForANewSessionKeyOrVersionOnly)
{
    StateFixture f;
    f.startAndSettle(QStringLiteral("k1"), 0);
    const auto ranges = [&] { return f.server.requestsTo(QStringLiteral("/app/schedule/month")).size(); };
    EXPECT_EQ(ranges(), 1);
    f.state.setHost(f.client, QStringLiteral("k1"), 0);
    f.settle();
    EXPECT_EQ(ranges(), 1);
    // Version and key change one at a time, from k1/0 to k1/1 to k2/1, so the count shows which of
    // the two caused the reload.
    f.state.setHost(f.client, QStringLiteral("k1"), 1);
    f.settle();
    EXPECT_EQ(ranges(), 2);
    f.state.setHost(f.client, QStringLiteral("k2"), 1);
    f.settle();
    EXPECT_EQ(ranges(), 3);
}

TEST(ScheduleCalendarState, TodayFollowsTheClockPastMidnight)
{
    StateFixture f;
    f.schedule.setSummary(json(R"({"todayCount":1,"items":[{"id":1,"title":"晨会"}]})"));
    f.startAndSettle();
    EXPECT_EQ(f.state.today(), QDate(2026, 5, 7));
    // Stacks on the fixture's override and, being declared after it, is undone first. Only the
    // date matters here, and 00:05 is already the 8th.
    kestrin::ui::ClockOverride nextDay(QDateTime(QDate(2026, 5, 8), QTime(0, 5)));
    f.state.loadRange();
    f.settle();
    EXPECT_EQ(f.state.today(), QDate(2026, 5, 8));
    EXPECT_EQ(f.state.selectedDay(), QDate(2026, 5, 7));
    // The summary of the new day is filed under it, not under yesterday.
    EXPECT_EQ(f.titlesOn(QDate(2026, 5, 8)), QStringList{"晨会"});
    // The reload fetched the day entries of the selected 7th, so the entries and the count of the
    // 8th come from the summary.
    EXPECT_EQ(f.state.dayCount(QDate(2026, 5, 8)), 1);
    f.state.goToToday();
    f.settle();
    EXPECT_EQ(f.state.selectedDay(), QDate(2026, 5, 8));
}

}  // namespace schedule_calendar_state_test
