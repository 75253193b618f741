/*
 * Edits a schedule event, new or existing, in a dialog that ends accepted only when the save is
 * known to have taken effect. The fields write straight into m_form, which save() turns into the
 * request body; m_openedForm keeps the starting state, so closing can tell whether anything would
 * be lost. The participant, reminder and relation cards are rebuilt from m_form when their rows
 * change. setPhase() locks the fields from the press of save until the outcome is known. When the
 * answer is lost, checkHeldSave() settles the outcome, and the same request is not sent blindly
 * again.
 */
#include "app/schedule/views/schedule_editor_dialog.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/schedule/schedule_changes.h"
#include "app/schedule/schedule_requests.h"
#include "app/schedule/schedule_participant_row.h"
#include "app/schedule/schedule_section_card.h"
#include "app/schedule/views/participant_picker.h"
#include "app/schedule/views/schedule_editor_rows.h"
#include "app/ui/controls/confirm_dialog.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/controls/time_of_day_picker.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::schedule {

namespace {

// The total space left beside the dialog in each direction, so 24 px on either side when it is
// centred.
constexpr int kEditorInset = 48;
const QDate kFirstPickable(2020, 1, 1);
const QDate kLastPickable(2100, 1, 1);

QLineEdit *formLine(const QString &key, const QString &text, QWidget *parent)
{
    auto *line = new QLineEdit(text, parent);
    line->setObjectName(key);
    line->setMinimumHeight(36);
    return line;
}

QLabel *emptyNote(const QString &text)
{
    QLabel *note = ui::plainTextLabel(text);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:13px;"));
    return note;
}

// A place in the form whose card is built again whenever its rows change.
QWidget *cardHolder(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// Puts the card into its holder; the old card and its rows (with their fields) go.
void replaceCard(QWidget *holder, QWidget *card)
{
    QLayout *column = holder->layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            // The rebuild is often started by a button or field inside the old card, whose handler
            // is still running. Deleting it directly would destroy that handler's widget, so it is
            // hidden now and deleted later by the event loop.
            old->deleteLater();
        }
        delete item;
    }
    column->addWidget(card);
    card->show();
}

}  // namespace

// A window of 1280 × 800 gives 920 × 752: the width reaches its limit, while 800 − 48 stays below
// 760.
QSize scheduleEditorSize(QSize window)
{
    return {qMin(window.width() - kEditorInset, 920), qMin(window.height() - kEditorInset, 760)};
}

// Order matters here: m_form is filled first, then the row keys and the m_openedForm copy are made
// from it, and buildForm() comes last because the fields read their starting values from m_form.
ScheduleEditorDialog::ScheduleEditorDialog(QWidget *window, backend::ApiClientPtr client, std::optional<Json> event,
                                           std::optional<QDateTime> initialDate)
    : ui::BarrierDialog(window, 16, Qt::white, ui::OutsideClick::ignored), m_client(std::move(client))
{
    setObjectName(QStringLiteral("desktop-schedule-editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    const Json map = event ? asScheduleJsonMap(*event) : Json::object();
    // m_eventId decides later between updating and creating: save() passes it on and picks the
    // ledger key by it. Without an event it stays empty.
    if (event)
        m_eventId = scheduleEventId(map);
    // The map is empty for a new event, and the date handed in, or else the present time, is the
    // starting point.
    m_form = initialScheduleForm(map, initialDate.value_or(ui::currentDateTime()));
    // Participant and reminder rows have a key list that runs parallel to the form's list, so an
    // entry must be added to or removed from both together. Both kinds draw from one counter, so
    // no key is used twice in this dialog.
    for (qsizetype i = 0; i < m_form.participants.size(); ++i)
        m_participantKeys.append(m_nextRowKey++);
    for (qsizetype i = 0; i < m_form.reminders.size(); ++i)
        m_reminderKeys.append(m_nextRowKey++);
    // Taken before any field exists, so it holds the form as opened. reject() and mayLeavePage()
    // compare against it.
    m_openedForm = m_form;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 20, 14);
    header->setSpacing(8);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("desktop-schedule-editor-close"));
    close->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(0x34, 0x40, 0x54), 22));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QToolButton::clicked, this, &ScheduleEditorDialog::reject);
    m_close = close;
    QLabel *heading = ui::plainTextLabel(event ? QStringLiteral("编辑日程") : QStringLiteral("新建日程"), this);
    heading->setObjectName(QStringLiteral("desktop-schedule-editor-heading"));
    heading->setStyleSheet(QStringLiteral("color:#1F2937;font-size:18px;font-weight:800;"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("desktop-schedule-editor-save"));
    ui::setButtonKind(m_save, ui::ButtonKind::filled);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    header->addWidget(close);
    header->addWidget(heading, 1);
    header->addWidget(m_save);
    column->addLayout(header);
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E3E8EF;"));
    column->addWidget(line);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-schedule-editor-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    QWidget *form = buildForm();
    // setPhase() enables or disables this one widget, and Qt applies that to all fields inside it.
    m_formFields = form;
    scroll->setWidget(form);
    form->setAutoFillBackground(false);  // setWidget turns it on
    column->addWidget(scroll, 1);
}

// Each field starts from m_form and writes back on its own, so save() does not have to read any
// widget. The line edits use textEdited and the choice box uses activated, which fire for the
// user's input and not for values set by code.
QWidget *ScheduleEditorDialog::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("desktop-schedule-editor-form"));
    form->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 18, 24, 24);
    column->setSpacing(14);

    m_title = formLine(QStringLiteral("desktop-schedule-editor-title"), m_form.title, form);
    ui::limitTextLength(m_title, ui::kLineTextMax, QStringLiteral("日程标题"));
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.title = text; });
    auto *titleField = scheduleLabelledField(QStringLiteral("日程标题"), m_title, form);
    m_titleError = ui::plainTextLabel(QString(), titleField);
    m_titleError->setObjectName(QStringLiteral("desktop-schedule-editor-title-error"));
    m_titleError->setStyleSheet(QStringLiteral("color:#D92D20;font-size:12px;"));
    // Hidden until save() finds a problem that belongs under the title, and hidden again by the
    // next save that does not.
    m_titleError->hide();
    titleField->layout()->addWidget(m_titleError);
    column->addWidget(titleField);

    auto *description = new QPlainTextEdit(m_form.description, form);
    description->setObjectName(QStringLiteral("desktop-schedule-editor-description"));
    // The height runs from 3 to 5 lines plus 16 px; with a line spacing of 17 px that is 67 to 101
    // px. Longer text scrolls.
    const int lineHeight = description->fontMetrics().lineSpacing();
    description->setMinimumHeight(3 * lineHeight + 16);
    description->setMaximumHeight(5 * lineHeight + 16);
    ui::limitTextLength(description, ui::kNoteTextMax, QStringLiteral("日程说明"));
    // QPlainTextEdit has no signal for user edits alone. The starting text is set in the
    // constructor, before this connection, so it does not come through here.
    connect(description, &QPlainTextEdit::textChanged, this,
            [this, description] { m_form.description = description->toPlainText(); });
    column->addWidget(scheduleLabelledField(QStringLiteral("日程说明"), description, form));

    auto *visibility = scheduleChoiceBox(QStringLiteral("desktop-schedule-editor-visibility"), QStringLiteral("可见范围"),
                                         {{QStringLiteral("仅自己可见"), QStringLiteral("PRIVATE")},
                                          {QStringLiteral("团队可见"), QStringLiteral("TEAM")},
                                          {QStringLiteral("组织可见"), QStringLiteral("ORG")}},
                                         m_form.visibility, form);
    // The item data, such as TEAM, goes into the form, not the label the user sees.
    connect(visibility, &QComboBox::activated, this,
            [this, visibility](int index) { m_form.visibility = visibility->itemData(index).toString(); });
    column->addWidget(scheduleLabelledField(QStringLiteral("可见范围"), visibility, form));

    auto *allDay = new QCheckBox(QStringLiteral("全天日程"), form);
    allDay->setObjectName(QStringLiteral("desktop-schedule-editor-all-day"));
    allDay->setChecked(m_form.allDay);
    // Ticking the box sets the flag and leaves both times as they are. The flag takes effect in
    // pickTime(), which then asks for no clock time.
    connect(allDay, &QCheckBox::toggled, this, [this](bool on) { m_form.allDay = on; });
    column->addWidget(allDay);

    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    // Both buttons start without text, and showTimes() fills them in below once they exist.
    m_start = scheduleTimeField(QStringLiteral("desktop-schedule-editor-start"), QStringLiteral("schedule"), QString(), form);
    m_end = scheduleTimeField(QStringLiteral("desktop-schedule-editor-end"), QStringLiteral("schedule"), QString(), form);
    connect(m_start, &QPushButton::clicked, this, [this] { pickTime(true); });
    connect(m_end, &QPushButton::clicked, this, [this] { pickTime(false); });
    times->addWidget(scheduleLabelledField(QStringLiteral("开始时间"), m_start, form), 1);
    times->addWidget(scheduleLabelledField(QStringLiteral("结束时间"), m_end, form), 1);
    column->addLayout(times);
    showTimes();

    auto *location = formLine(QStringLiteral("desktop-schedule-editor-location"), m_form.location, form);
    ui::limitTextLength(location, ui::kLineTextMax, QStringLiteral("地点"));
    connect(location, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.location = text; });
    column->addWidget(scheduleLabelledField(QStringLiteral("地点"), location, form));
    auto *colour = formLine(QStringLiteral("desktop-schedule-editor-color"), m_form.color, form);
    colour->setPlaceholderText(kScheduleDefaultColour);
    ui::limitTextLength(colour, ui::kLineTextMax, QStringLiteral("颜色"));
    connect(colour, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.color = text; });
    column->addWidget(scheduleLabelledField(QStringLiteral("颜色"), colour, form));

    m_participantHolder = cardHolder(form);
    m_reminderHolder = cardHolder(form);
    m_relationHolder = cardHolder(form);
    column->addWidget(m_participantHolder);
    column->addWidget(m_reminderHolder);
    column->addWidget(m_relationHolder);
    // The rebuilds need their holders, so they come after these were created.
    rebuildParticipants();
    rebuildReminders();
    rebuildRelations();
    column->addStretch(1);
    return form;
}

void ScheduleEditorDialog::showTimes()
{
    m_start->setText(formatEditorTime(m_form.start));
    m_end->setText(formatEditorTime(m_form.end));
}

// Builds the participant card anew from m_form. The handlers find their row by key and not by
// index, because an index goes stale when an earlier row is removed: with keys 4, 5, 6, removing 5
// moves key 6 from index 2 to index 1.
void ScheduleEditorDialog::rebuildParticipants()
{
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < m_form.participants.size(); ++i) {
        const quint64 key = m_participantKeys[i];
        // Gives null once the row is gone. The pointer leads into the list, so it may be used at
        // once but not kept, since adding a row can move the elements.
        const auto rowOf = [this, key]() -> ScheduleParticipantInput * {
            const qsizetype index = m_participantKeys.indexOf(key);
            return index < 0 ? nullptr : &m_form.participants[index];
        };
        ScheduleParticipantActions actions;
        actions.pick = [this, key] { pickParticipant(key); };
        actions.setRole = [this, rowOf](const QString &role) {
            if (ScheduleParticipantInput *row = rowOf())
                row->role = role;
            rebuildParticipants();
        };
        actions.setStatus = [this, rowOf](const QString &status) {
            if (ScheduleParticipantInput *row = rowOf())
                row->responseStatus = status;
            rebuildParticipants();
        };
        // Key and row are removed at the same index, which keeps the two lists parallel. A key no
        // longer listed makes this a no-op.
        actions.remove = [this, key] {
            const qsizetype index = m_participantKeys.indexOf(key);
            if (index < 0)
                return;
            m_participantKeys.removeAt(index);
            m_form.participants.removeAt(index);
            rebuildParticipants();
        };
        rows.append(new ScheduleParticipantRow(m_form.participants[i], actions));
    }
    // The note stands in for the rows in the card only; m_form keeps an empty list.
    if (rows.isEmpty())
        rows.append(emptyNote(QStringLiteral("暂未添加参与人，保存后系统会自动保留负责人。")));
    auto *card = new ScheduleSectionCard(QStringLiteral("参与人"), QStringLiteral("添加参与人"), [this] {
        m_form.participants.append(ScheduleParticipantInput{});
        m_participantKeys.append(m_nextRowKey++);
        rebuildParticipants();
    }, rows);
    card->setObjectName(QStringLiteral("desktop-schedule-editor-participants"));
    replaceCard(m_participantHolder, card);
}

// Works like the participant card, with keys in m_reminderKeys. Type and remark are stored without
// a rebuild, so the field being typed in keeps its focus and cursor.
void ScheduleEditorDialog::rebuildReminders()
{
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < m_form.reminders.size(); ++i) {
        const quint64 key = m_reminderKeys[i];
        const auto rowOf = [this, key]() -> ScheduleReminderRow * {
            const qsizetype index = m_reminderKeys.indexOf(key);
            return index < 0 ? nullptr : &m_form.reminders[index];
        };
        ScheduleReminderActions actions;
        actions.setType = [rowOf](const QString &type) {
            if (ScheduleReminderRow *row = rowOf())
                row->reminderType = type;
        };
        actions.pickTime = [this, key] { pickReminderTime(key); };
        actions.setRemark = [rowOf](const QString &remark) {
            if (ScheduleReminderRow *row = rowOf())
                row->remark = remark;
        };
        actions.remove = [this, key] {
            const qsizetype index = m_reminderKeys.indexOf(key);
            if (index < 0)
                return;
            m_reminderKeys.removeAt(index);
            m_form.reminders.removeAt(index);
            rebuildReminders();
        };
        rows.append(new ScheduleReminderRowView(m_form.reminders[i], actions));
    }
    if (rows.isEmpty())
        rows.append(emptyNote(QStringLiteral("暂未设置提醒。")));
    auto *card = new ScheduleSectionCard(QStringLiteral("提醒"), QStringLiteral("添加提醒"), [this] {
        // The new row is derived from the form as it is now, for example after the start time was
        // changed.
        m_form.reminders.append(newReminderRow(m_form));
        m_reminderKeys.append(m_nextRowKey++);
        rebuildReminders();
    }, rows);
    card->setObjectName(QStringLiteral("desktop-schedule-editor-reminders"));
    replaceCard(m_reminderHolder, card);
}

void ScheduleEditorDialog::rebuildRelations()
{
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < m_form.relations.size(); ++i) {
        ScheduleRelationActions actions;
        // Relation rows are only ever changed by their own fields, so the index holds until the
        // rows are built again.
        actions.setType = [this, i](const QString &type) { m_form.relations[i].relationType = type; };
        // Copies the three text fields and leaves relationType alone, since setType handles that
        // one.
        actions.setTexts = [this, i](const ScheduleRelationRow &typed) {
            ScheduleRelationRow &row = m_form.relations[i];
            row.relationNo = typed.relationNo;
            row.relationTitle = typed.relationTitle;
            row.relationId = typed.relationId;
        };
        // After the removal the later rows' indexes are off by one: with three rows, removing
        // index 0 leaves the old last row pointing at 2 in a list of two. The rebuild therefore
        // follows at once.
        actions.remove = [this, i] {
            m_form.relations.removeAt(i);
            rebuildRelations();
        };
        rows.append(new ScheduleRelationRowView(m_form.relations[i], actions));
    }
    if (rows.isEmpty())
        rows.append(emptyNote(QStringLiteral("暂未设置业务关联，可手动补充审批、销售订单、项目、合同、客户信息。")));
    auto *card = new ScheduleSectionCard(QStringLiteral("业务关联"), QStringLiteral("添加关联"), [this] {
        m_form.relations.append(ScheduleRelationRow{});
        rebuildRelations();
    }, rows);
    card->setObjectName(QStringLiteral("desktop-schedule-editor-relations"));
    replaceCard(m_relationHolder, card);
}

// Cancelling either picker leaves the form as it was, because m_form is written only after both
// answers are in.
QCoro::Task<> ScheduleEditorDialog::pickTime(bool start)
{
    QPointer<ScheduleEditorDialog> self = this;
    const ScheduleTime current = start ? m_form.start : m_form.end;
    const std::optional<QDate> date = co_await ui::pickDate(this, kFirstPickable, current.date(), kLastPickable);
    if (!self || !date)
        co_return;
    std::optional<QTime> time;
    // For an all-day event time stays empty, and pickedScheduleTime() gets the day alone.
    if (!m_form.allDay) {
        time = co_await ui::showTimeOfDayPicker(this, QTime(current.hour(), current.minute()));
        if (!self || !time)
            co_return;
    }
    const ScheduleTime picked = pickedScheduleTime(current, *date, time);
    // A new start is applied through the whole form, while a new end sets its own field only.
    // showTimes() then refreshes both buttons in either case.
    if (start)
        setScheduleStart(m_form, picked);
    else
        m_form.end = picked;
    showTimes();
}

// Takes the row's key because the pickers wait for the user, and the row may have moved or gone by
// the time they answer. A clock time is asked for here even when the event lasts all day.
QCoro::Task<> ScheduleEditorDialog::pickReminderTime(quint64 rowKey)
{
    QPointer<ScheduleEditorDialog> self = this;
    qsizetype index = m_reminderKeys.indexOf(rowKey);
    if (index < 0)
        co_return;
    // A reminder without a time opens the pickers at the event's start.
    const ScheduleTime current = m_form.reminders[index].remindAt.value_or(m_form.start);
    const std::optional<QDate> date = co_await ui::pickDate(this, kFirstPickable, current.date(), kLastPickable);
    if (!self || !date)
        co_return;
    const std::optional<QTime> time = co_await ui::showTimeOfDayPicker(this, QTime(current.hour(), current.minute()));
    if (!self || !time)
        co_return;
    // The index found before the waits may be stale, so it is looked up again, and the choice is
    // dropped if the row was removed.
    index = m_reminderKeys.indexOf(rowKey);
    if (index < 0)
        co_return;
    m_form.reminders[index].remindAt = pickedScheduleTime(current, *date, time);
    rebuildReminders();
}

QCoro::Task<> ScheduleEditorDialog::pickParticipant(quint64 rowKey)
{
    QPointer<ScheduleEditorDialog> self = this;
    qsizetype index = m_participantKeys.indexOf(rowKey);
    if (index < 0)
        co_return;
    // This reference into the list is good only up to the co_await below; afterwards the row is
    // reached through a new lookup.
    const ScheduleParticipantInput &row = m_form.participants[index];
    // A person already chosen is handed over as the starting selection; a new row passes an empty
    // list.
    QList<ui::SelectOption> initial;
    if (row.userId)
        initial.append({*row.userId, row.name});
    backend::ApiClientPtr client = m_client;
    // The search callable holds its own copy of the client, so it does not reach into the dialog.
    const std::optional<ui::SelectOption> chosen = co_await showParticipantPicker(
        this, initial, [client](QString keyword) { return fetchParticipantOptions(client, std::move(keyword)); });
    if (!self || !chosen)
        co_return;
    index = m_participantKeys.indexOf(rowKey);
    if (index < 0)
        co_return;
    // Id and name are set together, so the name shown belongs to the id that is stored.
    m_form.participants[index].userId = chosen->id;
    m_form.participants[index].name = chosen->label;
    rebuildParticipants();
}

// The close button and Escape both arrive here. With unsaved input the closing is handed to
// mayLeavePage(), which asks first and closes the dialog itself if the user agrees.
void ScheduleEditorDialog::reject()
{
    if (heldOpen() || m_form == m_openedForm) {
        BarrierDialog::reject();  // held while a save runs; nothing typed to lose otherwise
        return;
    }
    mayLeavePage();
}

// True means the input may go. With nothing changed and nothing running it returns true at once
// and leaves the dialog open; after a yes it closes the dialog as well. False covers a refusal and
// a dialog that ended during the question.
QCoro::Task<bool> ScheduleEditorDialog::mayLeavePage()
{
    if (!heldOpen() && m_form == m_openedForm)
        co_return true;
    const QPointer<ScheduleEditorDialog> self(this);
    // The question gets the reason for asking: a running save, a running check, or typed input.
    // Saving and checking exclude each other through m_phase.
    const bool leave = co_await askBeforeFormGoes(this, QStringLiteral("desktop-schedule-editor-leave"),
                                                  {.saving = heldOpen() && m_phase != Phase::checking,
                                                   .checking = heldOpen() && m_phase == Phase::checking,
                                                   .typed = true});
    if (!self || !leave)
        co_return false;
    // The base version is called on purpose. This class's own reject() would find the form still
    // changed and ask a second time.
    BarrierDialog::reject();
    co_return true;
}

void ScheduleEditorDialog::setPhase(Phase phase)
{
    // The save sends the form as it was at the press: nothing may change until its outcome is
    // known, and nothing but that outcome ends the dialog while the request or its check runs.
    m_phase = phase;
    const bool running = phase == Phase::saving || phase == Phase::checking;
    setHeldOpen(running);
    // In the unknown phase the fields stay locked although save and close work again. The key of a
    // new event comes from its body, so an edit here would make save() look for another entry than
    // the one held.
    m_formFields->setEnabled(phase == Phase::editing);
    m_close->setEnabled(!running);
    switch (phase) {
    case Phase::editing:
        m_save->setText(QStringLiteral("保存"));
        break;
    case Phase::saving:
        m_save->setText(QStringLiteral("保存中..."));
        break;
    case Phase::checking:
        m_save->setText(QStringLiteral("核对中..."));
        break;
    case Phase::unknown:
        m_save->setText(QStringLiteral("重新核对"));
        break;
    }
    m_save->setEnabled(!running);
}

// Runs in a fixed order: ignore a second press, settle an earlier save of unknown outcome, check
// the input, then send. There is no wait between building the body and sending it, so the body
// matches the form that was checked.
QCoro::Task<> ScheduleEditorDialog::save()
{
    if (m_phase == Phase::saving || m_phase == Phase::checking)
        co_return;
    QPointer<ScheduleEditorDialog> self = this;
    backend::ApiClientPtr client = m_client;
    const std::optional<qint64> eventId = m_eventId;
    const Json body = scheduleWriteBody(m_form);
    // An existing event is held under its id. A new one has no id yet, so its key is made from the
    // body.
    const QString key = eventId ? scheduleChangeKey(*eventId) : scheduleCreateKey(body);
    // Sending again while an earlier outcome is open could create the event twice, so this press
    // only checks. It also applies to a newly opened editor if the ledger still holds an unknown
    // outcome under this key.
    if (m_phase == Phase::unknown || client->changes()->statusOf(key) == backend::ChangeStatus::outcomeUnknown) {
        co_await checkHeldSave(key, body);
        co_return;
    }
    // A figure that does not read stops the save at its field.
    if (const QString marked = ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
        ui::showSnackText(this, marked);
        co_return;
    }
    const std::optional<ScheduleFormProblem> problem = checkScheduleForm(m_form);
    // Set on each pass that gets here, so a title error from the previous press disappears once
    // the title is in order.
    m_titleError->setVisible(problem && problem->underTitle);
    if (problem) {
        if (problem->underTitle)
            m_titleError->setText(problem->text);
        else
            ui::showSnackText(this, problem->text);
        co_return;
    }
    // The rows' texts too: a reminder's remark, a relation's number and title.
    if (ui::refuseOverlongTextField(this))
        co_return;
    setPhase(Phase::saving);
    try {
        co_await saveScheduleEvent(client, eventId, body, this);
        // Accepting makes showScheduleEditorDialog() return true. It needs no change of phase,
        // because the dialog ends here.
        if (self)
            accept();
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        // A failure with a definite answer means the form can be edited and sent again. A lost
        // answer leaves that open, so the code goes on to the check after the handler, where
        // co_await is allowed.
        if (!backend::isAnswerLost(std::current_exception())) {
            ui::showSnackFailure(this, backend::apiMessageOr(std::current_exception(), QStringLiteral("保存日程失败，请稍后重试")));
            setPhase(Phase::editing);
            co_return;
        }
        ui::showSnackFailure(this, backend::kAnswerLostNotice);
    }
    co_await checkHeldSave(key, body);
}

// Finds out whether the held change was written and sets the phase to match. Key and body are
// taken by value, so they last through the wait.
QCoro::Task<> ScheduleEditorDialog::checkHeldSave(QString key, Json body)
{
    QPointer<ScheduleEditorDialog> self = this;
    backend::ApiClientPtr client = m_client;
    const backend::ChangeEntry *entry = client->changes()->entryFor(key);
    // Compared before the wait, as the entry may be gone from the ledger once the check has
    // settled it. The key of an existing event depends on its id alone, so the entry can hold a
    // different body from the one now in the form.
    const bool sameForm = entry && entry->sent == body;
    setPhase(Phase::checking);
    const std::optional<HeldCheck> check = co_await checkHeldScheduleChange(client, key);
    if (!self)
        co_return;
    if (!check) {
        // Without a verdict the ledger decides: if the outcome is still unknown, the form stays
        // locked and the button offers another check; otherwise editing resumes.
        if (client->changes()->statusOf(key) == backend::ChangeStatus::outcomeUnknown) {
            ui::showSnackFailure(this, QStringLiteral("暂时无法核对保存结果，请点击“重新核对”再试"));
            setPhase(Phase::unknown);
        } else {
            setPhase(Phase::editing);
        }
        co_return;
    }
    // The dialog ends only if what was written is what the form now holds. If another body was
    // written, accepting would drop the present input, so the user is told and keeps editing.
    if (*check == HeldCheck::written && sameForm) {
        accept();
        co_return;
    }
    ui::showSnackText(this, *check == HeldCheck::written ? QStringLiteral("核对完成：上次提交的日程已生效，请核对后再保存")
                                                         : QStringLiteral("核对完成：上次保存未生效，可重新保存"));
    setPhase(Phase::editing);
}

// Returns true only when the dialog was accepted, so a cancelled or closed editor gives false. A
// null context opens it without a parent window and without a set size.
QCoro::Task<bool> showScheduleEditorDialog(QWidget *context, backend::ApiClientPtr client,
                                           std::optional<QDateTime> initialDate, std::optional<Json> event)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ScheduleEditorDialog(window, std::move(client), std::move(event), initialDate);
    if (window)
        dialog->resize(scheduleEditorSize(window->size()));
    dialog->open();
    // The dialog is set to delete itself on close, so it is not used again after this wait.
    co_return co_await ui::dialogEnd(dialog) == QDialog::Accepted;
}

}  // namespace kestrin::schedule
