// What the home workbench does for its schedule card: create an event from the card, open an
// entry (the detail, or the preview without a backend or for a sample entry), and edit from the
// detail. The workbench's own state and notice are handed in by the frame.
#pragma once

#include "app/backend/api_client.h"
#include "app/schedule/schedule_entry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrin::schedule {

struct ScheduleHost {
    QPointer<QWidget> page;  // the workbench page: dialogs open over its window
    backend::ApiClientPtr client;
    std::function<void(const QString &title, const QString &message)> showNotice;
    std::function<void()> raiseReloadVersion;
};

// Without a client the notice "日程服务不可用" and false; else the editor, true when it saved.
QCoro::Task<bool> openScheduleEditor(ScheduleHost host, std::optional<QDateTime> initialDate,
                                     std::optional<backend::Json> event);
// The card's "新建日程": a new event from now; a save raises the reload version.
QCoro::Task<> createScheduleFromCard(ScheduleHost host);
// The card's entry tap (the detail, then the editor or a reload as the detail ends).
QCoro::Task<> openScheduleEntry(ScheduleHost host, ScheduleEntry entry);
// A plain dialog with the entry's title, time and summary and "关闭"; an outside click closes it.
QCoro::Task<> showSchedulePreviewDialog(QWidget *context, ScheduleEntry entry);

}  // namespace kestrin::schedule
