// The schedule detail: a dialog that loads one event, shows it, and offers edit, complete, cancel,
// delete, move and close. Each change is confirmed, sent once (every button waits while it runs),
// reported on the page behind and closes the dialog with changed; a failure keeps it open. While a
// change of the event is held in the space's ledger (in flight, or its answer lost) the dialog says
// so and offers none of them; after a lost answer "重新加载" reads the event again, which settles it.
#pragma once

#include "app/backend/api_client.h"
#include "app/schedule/schedule_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QVBoxLayout;

namespace kestrin::schedule {

struct ScheduleDetailResult {
    std::optional<Json> data;  // the loaded event when "编辑" was chosen
    bool changed = false;
};

// 760 wide above a window 808 wide, else window width − 48; 720 high above 760, else height − 48.
QSize scheduleDetailSize(QSize window);

class ScheduleDetailPanel : public QWidget {
    Q_OBJECT
public:
    // host: the page behind the dialog, where the success texts are shown.
    ScheduleDetailPanel(backend::ApiClientPtr client, qint64 id, QWidget *host, QDialog *dialog);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    const std::optional<Json> &data() const { return m_data; }
    // A dialog closed after a reload that found a change made reports it as changed.
    std::optional<ScheduleDetailResult> result() const;

    QCoro::Task<> load();
    QCoro::Task<> moveFromDetail();

protected:
    // Escape does not close the dialog while a change runs (its close buttons are disabled then).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    QWidget *loadingView();
    QWidget *loadedView();
    void finish(std::optional<ScheduleDetailResult> result);
    QCoro::Task<> runOperation(QString title, QString message, QString confirmLabel,
                               std::function<QCoro::Task<>(const QObject *owner)> request, QString successText);
    // Settles a change of the event whose answer was lost; false when it ended the dialog.
    QCoro::Task<bool> checkHeldChange();

    backend::ApiClientPtr m_client;
    qint64 m_id;
    QPointer<QWidget> m_host;
    QDialog *m_dialog;
    std::optional<Json> m_data;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<ScheduleDetailResult> m_result;
    bool m_changed = false;
    QVBoxLayout *m_column;
};

// Opens the dialog over context's window; none when it is closed with "关闭".
QCoro::Task<std::optional<ScheduleDetailResult>> showScheduleDetailDialog(QWidget *context, backend::ApiClientPtr client,
                                                                        qint64 id);

// Title, the confirm message and "取消" / the confirm button; true only when confirmed.
QCoro::Task<bool> showScheduleConfirmDialog(QWidget *context, QString title, QString message, QString confirmLabel);

}  // namespace kestrin::schedule
