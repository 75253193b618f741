// Every backend request of the schedule. Each keeps its client for the whole request; failures
// leave as ApiException (or whatever the road raises).
#pragma once

#include "app/backend/api_client.h"
#include "app/schedule/schedule_time.h"
#include "app/ui/controls/select_option.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

namespace kestrin::schedule {

using backend::ApiClientPtr;
using backend::Json;

// The changes go through the client's change ledger (keys in schedule_changes.h); owner is the page
// waiting for the outcome.
// PUT "/app/schedule/<id>" with an id, else POST "/app/schedule"; the body is the write form.
QCoro::Task<> saveScheduleEvent(ApiClientPtr client, std::optional<qint64> id, Json body, const QObject *owner);
// The reply's "data" as a map ({} when it is none).
QCoro::Task<Json> fetchScheduleDetail(ApiClientPtr client, qint64 id);
QCoro::Task<> deleteScheduleEvent(ApiClientPtr client, qint64 id, const QObject *owner);
QCoro::Task<> cancelScheduleEvent(ApiClientPtr client, qint64 id, const QObject *owner);
QCoro::Task<> completeScheduleEvent(ApiClientPtr client, qint64 id, const QObject *owner);
QCoro::Task<> moveScheduleEvent(ApiClientPtr client, qint64 id, ScheduleTime start, ScheduleTime end, const QObject *owner);
// GET "/userOrg" with "enable" true and the trimmed keyword as "account" when it is not empty.
QCoro::Task<QList<ui::SelectOption>> fetchParticipantOptions(ApiClientPtr client, QString keyword);

// The calendar card's loaders ("mineOnly" always "true"); each answers the whole reply.
QCoro::Task<Json> fetchScheduleWeek(ApiClientPtr client, QDate weekStart);
QCoro::Task<Json> fetchScheduleMonth(ApiClientPtr client, int year, int month);
QCoro::Task<Json> fetchScheduleDay(ApiClientPtr client, QDate day);
QCoro::Task<Json> fetchScheduleSummary(ApiClientPtr client);

}  // namespace kestrin::schedule
