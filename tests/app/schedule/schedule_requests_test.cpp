// Every schedule request against the fake backend: method, path, query and body.
#include "app/schedule/schedule_requests.h"
#include "schedule_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_requests_test {

// The table drives one server and one client through every case in turn, and the fake's request
// log is the only thing inspected. The replies are left to the next test.
TEST(ScheduleRequests, ShapesOfEveryRequest)
{
    FakeBackend server;
    FakeScheduleBackend schedule(server);
    // Event 15 is stored before the table runs because a detail request for an unknown id throws,
    // as the next test shows with 99.
    schedule.setEvent(15, json(R"({"id":15,"title":"周会"})"));
    const kestrin::backend::ApiClientPtr client = scheduleClient(server);
    // The two times differ on purpose. The start has a zone and no fraction and must go out as
    // 01:30:00.000Z, while the end has six fraction digits and no zone and must go out unchanged,
    // without a Z added.
    const ScheduleTime start = readScheduleTime(QStringLiteral("2026-03-12T01:30:00Z")).value();
    const ScheduleTime end = readScheduleTime(QStringLiteral("2026-03-12T09:30:00.123456")).value();
    const Json body = json(R"({"title":"周会"})");

    // A QCoro task starts running as soon as it is created, so the table holds callables instead
    // of tasks. Otherwise every request would go out while the table was being built, before the
    // log is cleared for its case.
    struct Case {
        std::function<QCoro::Task<>()> run;
        const char *line;
        const char *body;  // "" without a body
    };
    const Case cases[] = {
        {[&]() -> QCoro::Task<> { co_await saveScheduleEvent(client, std::nullopt, body, nullptr); }, "POST /app/schedule", R"({"title":"周会"})"},
        {[&]() -> QCoro::Task<> { co_await saveScheduleEvent(client, 15, body, nullptr); }, "PUT /app/schedule/15", R"({"title":"周会"})"},
        {[&]() -> QCoro::Task<> { co_await fetchScheduleDetail(client, 15); }, "GET /app/schedule/15", ""},
        {[&]() -> QCoro::Task<> { co_await deleteScheduleEvent(client, 15, nullptr); }, "DELETE /app/schedule/15", ""},
        {[&]() -> QCoro::Task<> { co_await cancelScheduleEvent(client, 15, nullptr); }, "POST /app/schedule/15/cancel", ""},
        {[&]() -> QCoro::Task<> { co_await completeScheduleEvent(client, 15, nullptr); }, "POST /app/schedule/15/complete", ""},
        {[&]() -> QCoro::Task<> { co_await moveScheduleEvent(client, 15, start, end, nullptr); }, "POST /app/schedule/15/move",
         R"({"startTime":"2026-03-12T01:30:00.000Z","endTime":"2026-03-12T09:30:00.123456"})"},
        {[&]() -> QCoro::Task<> { co_await fetchParticipantOptions(client, QStringLiteral("  ")); }, "GET /userOrg?enable=true", ""},
        {[&]() -> QCoro::Task<> { co_await fetchParticipantOptions(client, QStringLiteral(" 李 四 ")); },
         "GET /userOrg?enable=true&account=李 四", ""},
        {[&]() -> QCoro::Task<> { co_await fetchScheduleWeek(client, QDate(2026, 5, 4)); },
         "GET /app/schedule/week?startDate=2026-05-04&mineOnly=true", ""},
        {[&]() -> QCoro::Task<> { co_await fetchScheduleMonth(client, 2026, 6); },
         "GET /app/schedule/month?year=2026&month=6&mineOnly=true", ""},
        {[&]() -> QCoro::Task<> { co_await fetchScheduleDay(client, QDate(2026, 5, 7)); },
         "GET /app/schedule/day?date=2026-05-07&mineOnly=true", ""},
        {[&]() -> QCoro::Task<> { co_await fetchScheduleSummary(client); }, "GET /app/workbench/schedule-summary", ""},
    };
    for (const Case &c : cases) {
        // Clearing first makes the count and first() below refer to this case alone.
        server.clearRequests();
        waitForTask(c.run());
        // This must be an ASSERT, since first() needs a non-empty list. It also catches a call
        // that sends a second request.
        ASSERT_EQ(server.requestCount(), 1) << c.line;
        const FakeRequest request = server.requests().first();
        EXPECT_EQ(requestLine(request), QString::fromUtf8(c.line));
        // Bodies are compared as bytes, so key order and spacing count: startTime has to come
        // before endTime.
        EXPECT_EQ(request.body, QByteArray(c.body)) << c.line;
    }
}

TEST(ScheduleRequests, DetailIsTheDataMapAndFailuresCarryTheServerMessage)
{
    FakeBackend server;
    FakeScheduleBackend schedule(server);
    schedule.setEvent(15, json(R"({"id":15,"title":"周会"})"));
    // Event 16 is an array where a map is expected, and the fetch must turn it into an empty
    // object instead of failing.
    schedule.setEvent(16, json(R"([1,2])"));
    const kestrin::backend::ApiClientPtr client = scheduleClient(server);
    EXPECT_EQ(waitForTask(fetchScheduleDetail(client, 15)).dump(), R"({"id":15,"title":"周会"})");
    EXPECT_EQ(waitForTask(fetchScheduleDetail(client, 16)), Json::object());
    try {
        kestrin::fakes::finishTask(fetchScheduleDetail(client, 99));
        ADD_FAILURE() << "an unknown event must fail";
    } catch (const kestrin::backend::ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("日程不存在"));
    }
    // The member tree is flattened with the parent before its child, so 3 holding 4 gives the
    // options 3, 4.
    schedule.setMembers(json(R"([{"id":3,"name":"王五","children":[{"id":4,"name":"赵六"}]}])"));
    const QList<kestrin::ui::SelectOption> options = waitForTask(fetchParticipantOptions(client, QString()));
    EXPECT_EQ(options, (QList<kestrin::ui::SelectOption>{{3, QStringLiteral("王五")}, {4, QStringLiteral("赵六")}}));
}

}  // namespace schedule_requests_test
