/*
 * Runs the page side of a collaboration task form: it wraps the body in a frame, closes that frame
 * with a result, and settles a send whose answer never arrived. A lost write enters through
 * checkLostWrite, or through resumeLostWrite from an entry in the ledger, and stays in m_lostWrite
 * until a read decides it. While it is there, presses of the submit button repeat the read instead
 * of sending. The state shows through the notice label and the form's own showLostWrite. The rest
 * builds captioned fields, styled inputs and the submit button with its spinner.
 */
#include "app/business/collaboration/tasks/task_page_parts.h"

#include "app/backend/change_ledger.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/lost_write_read.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/theme/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::business {

// Keeps the frame as well as returning it, because closeWith pops that frame and does nothing
// until this has run.
QWidget *CollaborationTaskBody::framed(bool desktop, const QString &title, const QString &subtitle)
{
    m_frame = collaborationTaskPageFrame({this}, nullptr, desktop, subtitle, title);
    return m_frame;
}

QSize CollaborationTaskBody::sizeHint() const
{
    // Equal to the desktop column's cap in collaborationTaskPageFrame. That column is laid out at
    // its preferred width, so a form whose fields ask for 600 would stay 600 wide without this;
    // with it the form reports 1040.
    constexpr int kWidestColumn = 1040;
    const QSize natural = QWidget::sizeHint();
    return {std::max(natural.width(), kWidestColumn), natural.height()};
}

QCoro::Task<bool> CollaborationTaskBody::mayLeavePage()
{
    // A running check, an undecided write and typed work are handed over separately, so the
    // question can depend on which of them would be lost.
    return askBeforeFormGoes(this, QStringLiteral("desktop-business-form-leave"),
                             {.checking = m_checkingLostWrite, .sentOutcomeUnknown = m_lostWrite.has_value(),
                              .typed = m_typedWork->hasTypedWork()});
}

void CollaborationTaskBody::closeWith(const QVariant &result)
{
    // The frame is a guarded pointer, so a result that arrives after the frame was deleted is
    // dropped here.
    if (!m_frame)
        return;
    if (ui::PageStack *stack = ui::PageStack::of(m_frame))
        stack->pop(m_frame, result);
}

QCoro::Task<> CollaborationTaskBody::checkLostWrite(backend::ApiClientPtr client, QString key, Json sent, StoredDocumentReads reads)
{
    // Replaces the whole record, so listedBefore starts unset and is looked up in the ledger by
    // the next call.
    m_lostWrite = LostWrite{std::move(client), std::move(key), std::move(sent), std::move(reads)};
    showCollaborationSnack(this, kLostSaveCheckingNotice);
    co_await checkLostWriteAgain();
}

QCoro::Task<> CollaborationTaskBody::checkLostWriteAgain()
{
    // The second condition keeps two reads from running at once, for instance when the button is
    // pressed during a check.
    if (!m_lostWrite || m_checkingLostWrite)
        co_return;
    QPointer<CollaborationTaskBody> self = this;
    // Overwritten only when the ledger still has the list. On a later attempt without it, the list
    // found earlier stays in use.
    if (std::optional<QSet<QString>> seen = listedBeforeOf(*m_lostWrite->client->changes(), m_lostWrite->key))
        m_lostWrite->listedBefore = std::move(seen);
    // The read works from this local copy, since m_lostWrite belongs to the page and would vanish
    // with it during the wait.
    const LostWrite lost = *m_lostWrite;
    const backend::ApiClientPtr client = lost.client;  // kept alive while the read runs, even if the page goes
    m_checkingLostWrite = true;
    refreshLostWrite();
    const std::optional<HeldWriteCheck> check =
        co_await readLostWrite(client, lost.key, lost.sent, lost.reads, lost.listedBefore);
    // The page may have been destroyed while the read ran; no member may be touched before this
    // test.
    if (!self)
        co_return;
    m_checkingLostWrite = false;
    if (check && check->verdict == HeldWriteVerdict::written) {
        closeWith(true);
        co_return;
    }
    // A verdict other than written clears the record and unlocks the form for a new send. No
    // verdict at all means the read failed, so the record stays and the next press reads again.
    if (check)
        m_lostWrite.reset();
    refreshLostWrite();
    showCollaborationSnack(this, check ? kLostSaveNotWrittenText : kLostSaveUnknownText);
}

bool CollaborationTaskBody::resumeLostWrite(backend::ApiClientPtr client, const QString &key, StoredDocumentReads reads)
{
    // A lost write already held by this page wins over the ledger's entry.
    if (!client || m_lostWrite)
        return false;
    const backend::ChangeEntry *entry = client->changes()->entryFor(key);
    // Both the unknown outcome and the stored body are needed, since the read compares the
    // server's state with what was sent.
    if (!entry || entry->status != backend::ChangeStatus::outcomeUnknown || !entry->sent)
        return false;
    const Json sent = *entry->sent;
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself, so the
    // caller gets true while the check is still in progress.
    checkLostWrite(std::move(client), key, sent, std::move(reads));
    return true;
}

QLabel *CollaborationTaskBody::lostWriteNotice()
{
    // Built on first request, with its visibility taken from the current state, so a form may ask
    // for it before or after a lost write was recorded.
    if (!m_lostWriteNotice) {
        m_lostWriteNotice = bizText(backend::kChangeOutcomeUnknownText, QStringLiteral("font-size:13px;font-weight:600;color:#B54708;"));
        m_lostWriteNotice->setObjectName(QStringLiteral("task-lost-write-notice"));
        m_lostWriteNotice->setVisible(m_lostWrite.has_value());
    }
    return m_lostWriteNotice;
}

void CollaborationTaskBody::refreshLostWrite()
{
    if (m_lostWriteNotice)
        m_lostWriteNotice->setVisible(m_lostWrite.has_value());
    showLostWrite();
}

bool CollaborationTaskBody::pressChecksLostWrite()
{
    // The running check is tested first because m_lostWrite is also set during it; the press is
    // then spent without a second read.
    if (m_checkingLostWrite)
        return true;
    if (!m_lostWrite)
        return false;
    checkLostWriteAgain();
    return true;
}

QString CollaborationTaskBody::lostWriteLabel(const QString &action) const
{
    return m_checkingLostWrite ? QStringLiteral("核对中...") : m_lostWrite ? QStringLiteral("重新核对") : action;
}

TaskFieldBox::TaskFieldBox(const QString &key, const QString &label, QWidget *input, QWidget *parent) : QWidget(parent)
{
    setObjectName(key + QStringLiteral("-box"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!label.isEmpty()) {
        QLabel *caption = bizText(label, QStringLiteral("font-size:13px;font-weight:600;color:#344054;"), this);
        caption->setBuddy(input);
        column->addWidget(caption);
    }
    input->setParent(this);
    // A name the caller already gave the input is kept; the caption is only the fallback.
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(label);
    column->addWidget(input);
    m_error = bizText(QString(), QStringLiteral("font-size:12px;color:#D92D20;"), this);
    m_error->setObjectName(key + QStringLiteral("-error"));
    m_error->hide();
    column->addWidget(m_error);
}

void TaskFieldBox::setError(const QString &message)
{
    // An empty message hides the label and also makes error() return empty, which reads as no
    // error.
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString TaskFieldBox::error() const { return m_error->text(); }

QLineEdit *taskLineEdit(const QString &key, const QString &hint, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(taskInputDecoration());
    edit->setMinimumHeight(38);
    return edit;
}

ui::NumberField *taskNumberEdit(const QString &key, ui::NumberKind kind, ui::NumberSign sign, const QString &hint,
                                const QString &text)
{
    auto *edit = new ui::NumberField(kind, text);
    edit->setSign(sign);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(taskInputDecoration());
    edit->setMinimumHeight(38);
    return edit;
}

QPlainTextEdit *taskMultiLineEdit(const QString &key, const QString &hint, const QString &text, int lines)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(taskInputDecoration());
    // Tab moves to the next field instead of typing a tab character, as in the single-line inputs.
    edit->setTabChangesFocus(true);
    // The height follows the font, plus 24 for padding and borders: with a line spacing of 17,
    // four lines give 17 * 4 + 24 = 92.
    const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
    edit->setFixedHeight(lineHeight * lines + 24);
    return edit;
}

TaskSubmitButton::TaskSubmitButton(const QString &key, const QString &label, QWidget *parent)
    : QPushButton(label, parent), m_label(label)
{
    setObjectName(key);
    setAccessibleName(label);
    ui::setButtonKind(this, ui::ButtonKind::filled);
    setMinimumHeight(42);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    m_ring = new ui::ProgressRing(16, this);
    m_ring->setColor(Qt::white);
    m_ring->hide();
    centre->addWidget(m_ring, 0, Qt::AlignCenter);
}

void TaskSubmitButton::setBusy(bool busy)
{
    // Set before the text changes so that a setLabel during the busy time is stored without
    // covering the spinner; the stored label appears when busy ends.
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_ring->setVisible(busy);
}

void TaskSubmitButton::setLabel(const QString &label)
{
    m_label = label;
    if (!m_busy)
        setText(label);
}

}  // namespace kestrin::business
