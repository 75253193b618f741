/*
 * Runs the dialogs behind the schedule card and decides when a reload is raised. Each coroutine
 * takes its arguments by value, so its copy of the host outlives the caller while a dialog is
 * open. The page is a QPointer that turns null when the widget is destroyed, so it is tested again
 * after a dialog ends, before the page or the reload callback is used.
 */
#include "app/schedule/schedule_host.h"

#include "app/schedule/views/schedule_detail_dialog.h"
#include "app/schedule/views/schedule_editor_dialog.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

namespace {

// A save can finish after the page has gone; the null page then stops the callback from running.
void raiseIfShown(const ScheduleHost &host)
{
    if (host.page && host.raiseReloadVersion)
        host.raiseReloadVersion();
}

}  // namespace

QCoro::Task<bool> openScheduleEditor(ScheduleHost host, std::optional<QDateTime> initialDate, std::optional<backend::Json> event)
{
    // Tested before the page, so the notice appears even when there is no page. The false returned
    // here reads as "not saved" to both callers, which then raise nothing.
    if (!host.client) {
        if (host.showNotice)
            host.showNotice(QStringLiteral("日程服务不可用"), QStringLiteral("当前未配置可用后端连接，暂时无法创建或编辑日程。"));
        co_return false;
    }
    if (!host.page)
        co_return false;
    co_return co_await showScheduleEditorDialog(host.page, host.client, initialDate, std::move(event));
}

QCoro::Task<> createScheduleFromCard(ScheduleHost host)
{
    if (co_await openScheduleEditor(host, ui::currentDateTime(), std::nullopt))
        raiseIfShown(host);
}

QCoro::Task<> openScheduleEntry(ScheduleHost host, ScheduleEntry entry)
{
    // An id of 0 still counts as an id and goes on to the detail; only an entry with no id at all,
    // or a host without a client, gets the preview. The page needs no test here because the
    // preview makes its own.
    if (!host.client || !entry.id) {
        co_await showSchedulePreviewDialog(host.page, std::move(entry));
        co_return;
    }
    if (!host.page)
        co_return;
    const std::optional<ScheduleDetailResult> result = co_await showScheduleDetailDialog(host.page, host.client, *entry.id);
    if (!host.page || !result)
        co_return;
    // When the detail hands back data, the editor opens on it and its save alone decides the
    // reload; the changed flag is read only without data.
    if (result->data) {
        if (co_await openScheduleEditor(host, std::nullopt, result->data))
            raiseIfShown(host);
        co_return;
    }
    if (result->changed)
        raiseIfShown(host);
}

QCoro::Task<> showSchedulePreviewDialog(QWidget *context, ScheduleEntry entry)
{
    if (!context)
        co_return;
    // The entry is captured by copy, so the builder holds its own texts.
    co_await ui::showCenteredDialog(context, [entry](ui::CenteredDialog *dialog) {
        dialog->setObjectName(QStringLiteral("desktop-schedule-preview"));
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(24, 22, 24, 20);
        column->setSpacing(10);
        QLabel *title = ui::plainTextLabel(entry.title, box);
        title->setObjectName(QStringLiteral("desktop-schedule-preview-title"));
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("color:#1F2937;font-size:18px;font-weight:800;"));
        QLabel *time = ui::plainTextLabel(entry.timeText, box);
        time->setObjectName(QStringLiteral("desktop-schedule-preview-time"));
        time->setStyleSheet(QStringLiteral("color:#245493;font-size:14px;font-weight:700;"));
        QLabel *summary = ui::plainTextLabel(entry.summary, box);
        summary->setObjectName(QStringLiteral("desktop-schedule-preview-summary"));
        summary->setWordWrap(true);
        summary->setStyleSheet(QStringLiteral("color:#475467;font-size:14px;"));
        auto *close = new QPushButton(QStringLiteral("关闭"), box);
        close->setObjectName(QStringLiteral("desktop-schedule-preview-close"));
        ui::setButtonKind(close, ui::ButtonKind::filled);
        QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(QVariant()); });
        column->addWidget(title);
        column->addWidget(time);
        column->addWidget(summary);
        column->addSpacing(6);
        column->addWidget(close, 0, Qt::AlignRight);
        return box;
    });
}

}  // namespace kestrin::schedule
