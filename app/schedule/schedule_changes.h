// The schedule's changes in the space's change ledger. Keys:
//   "schedule:<id>"                every change of an existing event (update, delete, cancel,
//                                   complete, move): one at a time per event;
//   "schedule-new:<start> <title>" a create, so the same event is not made twice while the
//                                   outcome of the first is unknown.
// After a lost answer the entry is settled by checkHeldScheduleChange: a read begun after the
// change that compares what was sent with the event as the backend now holds it.
#pragma once

#include "app/backend/api_client.h"
#include "app/backend/change_ledger.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

namespace kestrin::schedule {

using backend::ApiClientPtr;
using backend::Json;

QString scheduleChangeKey(qint64 id);
// The key of a create of that write body.
QString scheduleCreateKey(const Json &body);
// The list a created event joins: the day list of the day its body starts on; none for a body
// without a start that reads.
std::optional<backend::CreatedList> scheduleCreatedList(const Json &body);

// What the window calls each change when its page has gone.
inline const QString kScheduleSaveAction = QStringLiteral("保存日程");
inline const QString kScheduleDeleteAction = QStringLiteral("删除日程");
inline const QString kScheduleCancelAction = QStringLiteral("取消日程");
inline const QString kScheduleCompleteAction = QStringLiteral("完成日程");
inline const QString kScheduleMoveAction = QStringLiteral("移动日程");

// The kind each change is entered with, which tells the changes of one event apart.
inline const QString kScheduleCreateKind = QStringLiteral("schedule-create");
inline const QString kScheduleUpdateKind = QStringLiteral("schedule-update");
inline const QString kScheduleDeleteKind = QStringLiteral("schedule-delete");
inline const QString kScheduleCancelKind = QStringLiteral("schedule-cancel");
inline const QString kScheduleCompleteKind = QStringLiteral("schedule-complete");
inline const QString kScheduleMoveKind = QStringLiteral("schedule-move");

// Whether an event's detail shows every field of a write body (or of a move's times) as sent: the
// detail is read into the editor's form and written out again, so fields the user cannot change
// and the backend's own spellings of times and rows do not count.
bool scheduleDetailShows(const Json &sent, const Json &detail);

// What a finished check found of the held change.
enum class HeldCheck { written, notWritten };

// When key's change has an unknown outcome: reads, begun now, what shows it (the event's detail;
// for a delete or a create the day list of day, then each listed event's detail as needed), settles
// the entry and says whether it was written. Nothing (and the entry stays) when nothing of key is
// unknown or a read failed.
QCoro::Task<std::optional<HeldCheck>> checkHeldScheduleChange(ApiClientPtr client, QString key,
                                                              std::optional<QDate> day = std::nullopt);

}  // namespace kestrin::schedule
