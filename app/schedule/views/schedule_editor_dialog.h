// The schedule editor: a dialog over the window (an outside click does not close it) that edits a
// new or existing event in its form, checks it in order, and sends its write form once ("保存中..."
// refuses a second save, and neither ✕ nor Esc closes the editor until the answer is in, so the
// outcome is always shown). A failure keeps every field and row. A save whose answer was lost keeps
// the form locked as sent while the event is read back and compared whole ("核对中..."): written,
// the editor closes as saved; not written, the form opens again; a read that fails offers
// "重新核对" (the change stays held in the space's ledger meanwhile). ✕ or Esc over a form that differs
// from the one opened asks first whether to give it up, and so does the frame before a navigation
// would leave it (the editor closes itself when given up).
#pragma once

#include "app/backend/api_client.h"
#include "app/schedule/schedule_editor_form.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/leave_guard.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::schedule {

// min(window width − 48, 920) × min(window height − 48, 760).
QSize scheduleEditorSize(QSize window);

class ScheduleEditorDialog : public ui::BarrierDialog, public ui::LeaveGuard {
    Q_OBJECT
public:
    // Without an initial date a new event starts today.
    ScheduleEditorDialog(QWidget *window, backend::ApiClientPtr client, std::optional<Json> event,
                         std::optional<QDateTime> initialDate);

    const ScheduleEventForm &form() const { return m_form; }
    bool saving() const { return m_phase != Phase::editing; }

    QCoro::Task<> save();
    QCoro::Task<> pickTime(bool start);
    void reject() override;
    // Refused with a word while a save runs; a changed form asks, and closes when given up.
    QCoro::Task<bool> mayLeavePage() override;

private:
    QWidget *buildForm();
    void showTimes();
    void rebuildParticipants();
    void rebuildReminders();
    void rebuildRelations();
    QCoro::Task<> pickParticipant(quint64 rowKey);
    QCoro::Task<> pickReminderTime(quint64 rowKey);
    enum class Phase { editing, saving, checking, unknown };
    void setPhase(Phase phase);
    // Reads back the held change of key; see the class comment.
    QCoro::Task<> checkHeldSave(QString key, Json body);

    backend::ApiClientPtr m_client;
    std::optional<qint64> m_eventId;
    ScheduleEventForm m_form;
    ScheduleEventForm m_openedForm;  // what the editor showed first: a close over it asks nothing
    // Stable keys of the participant and reminder rows (a picker answers the row it was opened for).
    QList<quint64> m_participantKeys;
    QList<quint64> m_reminderKeys;
    quint64 m_nextRowKey = 1;
    Phase m_phase = Phase::editing;

    QWidget *m_close;
    QWidget *m_formFields = nullptr;
    QPushButton *m_save;
    QLineEdit *m_title;
    QLabel *m_titleError;
    QPushButton *m_start;
    QPushButton *m_end;
    QWidget *m_participantHolder = nullptr;
    QWidget *m_reminderHolder = nullptr;
    QWidget *m_relationHolder = nullptr;
};

// Shows the editor over context's window; true only when it closed after saving.
QCoro::Task<bool> showScheduleEditorDialog(QWidget *context, backend::ApiClientPtr client,
                                           std::optional<QDateTime> initialDate, std::optional<Json> event);

}  // namespace kestrin::schedule
