#pragma once
// What the schedule tests share: a client over the fake backend, the calendar's
// pinned day (Thursday 2026-05-07, 10:00), JSON literals and a delayed reply.

#include "app/backend/api_client.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_schedule_backend.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

#include <memory>
#include <optional>

namespace schedule_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeScheduleBackend;
using kestrin::fakes::waitForTask;

inline Json json(const char *text) { return Json::parse(text); }

inline const QDateTime kPinnedNow(QDate(2026, 5, 7), QTime(10, 0));

inline kestrin::backend::ApiClientPtr scheduleClient(FakeBackend &server,
                                                     const kestrin::backend::ApiTimeouts &timeouts = kestrin::testing::loopbackTimeouts())
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(timeouts);
    return client;
}

inline FakeResponse after(int delayMs, FakeResponse response)
{
    response.delayMs = delayMs;
    return response;
}

// Runs the task without waiting for it; its result lands in the returned slot, which outlives the
// test's fixture (a dialog closed as the fixture goes still completes into it).
template <typename T>
std::shared_ptr<std::optional<T>> startTask(QCoro::Task<T> task)
{
    auto slot = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> task, std::shared_ptr<std::optional<T>> slot) -> QCoro::Task<> {
        *slot = co_await std::move(task);
    }(std::move(task), slot);
    return slot;
}

// "path?query" of a request without the context path, query items in order.
inline QString requestLine(const FakeRequest &request)
{
    QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(int(strlen(FakeBackend::kContextPath)));
    const QString query = request.query.toString(QUrl::FullyDecoded);
    return query.isEmpty() ? line : line + QLatin1Char('?') + query;
}

inline QStringList requestLines(const QList<FakeRequest> &requests)
{
    QStringList lines;
    for (const FakeRequest &request : requests)
        lines.append(requestLine(request));
    return lines;
}

}  // namespace schedule_testing
