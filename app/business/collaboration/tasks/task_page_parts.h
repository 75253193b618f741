// Parts of the collaboration task forms: the page body that closes its frame with a result, a
// text field with its message under it, and the submit button that shows a spinner while busy.
#pragma once

#include "app/business/shared/held_write_check.h"
#include "app/ui/controls/leave_guard.h"
#include "app/ui/controls/typed_work_watch.h"
#include "app/ui/format/typed_number.h"

#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kestrin::ui {
class NumberField;
class ProgressRing;
}

namespace kestrin::business {

// The content of a task page; the frame around it is the page pushed on the stack. Its back asks
// before typed fields, or a lost write not yet decided, go.
class CollaborationTaskBody : public QWidget, public ui::LeaveGuard
{
public:
    using QWidget::QWidget;
    QCoro::Task<bool> mayLeavePage() override;
    // Wraps the body in the task page frame; the frame is what the opener pushes.
    QWidget *framed(bool desktop, const QString &title, const QString &subtitle);
    // As wide as the frame's column allows (the frame centres its column at its preferred width).
    QSize sizeHint() const override;

protected:
    // Pops the frame with the result (true: the record changed on the server).
    void closeWith(const QVariant &result);

    // A write whose answer was lost: the page keeps what was typed, locked, until a read of where
    // the write shows decides it. Written: the page closes as changed. Not written: the form may be
    // sent again. A failed read leaves it undecided, the submit button running the read again.
    QCoro::Task<> checkLostWrite(backend::ApiClientPtr client, QString key, Json sent, StoredDocumentReads reads);
    // The same read again, for a press while the outcome is still unknown.
    QCoro::Task<> checkLostWriteAgain();
    // A form opened while its earlier send, held under key in the space's ledger, has an unknown
    // outcome: the form takes that send as its lost write (the body the ledger holds), locked, says
    // the outcome is unknown and checks it, offering the check again. False when key holds none.
    bool resumeLostWrite(backend::ApiClientPtr client, const QString &key, StoredDocumentReads reads);
    // "结果未知，正在核对" while a lost write is undecided, hidden otherwise; the form places it
    // above its submit button.
    QLabel *lostWriteNotice();
    // A press of the submit button while a lost write is undecided reads again and sends nothing:
    // true when the press is spent so (or a read is already running).
    bool pressChecksLostWrite();
    bool lostWritePending() const { return m_lostWrite.has_value(); }
    bool checkingLostWrite() const { return m_checkingLostWrite; }
    // Redraws the form for the check: locked while a write is pending, its button "核对中..." or "重新核对".
    virtual void showLostWrite() {}
    // The submit button's label for the check, else action.
    QString lostWriteLabel(const QString &action) const;

private:
    struct LostWrite
    {
        backend::ApiClientPtr client;
        QString key;
        Json sent;
        StoredDocumentReads reads;
        std::optional<QSet<QString>> listedBefore;  // the list before the send, once seen in the ledger
    };
    void refreshLostWrite();

    QPointer<QWidget> m_frame;
    ui::TypedWorkWatch *m_typedWork = new ui::TypedWorkWatch(this);
    QPointer<QLabel> m_lostWriteNotice;
    std::optional<LostWrite> m_lostWrite;
    bool m_checkingLostWrite = false;
};

// A caption, an input and the validation message under it (hidden until set).
class TaskFieldBox : public QWidget
{
public:
    TaskFieldBox(const QString &key, const QString &label, QWidget *input, QWidget *parent = nullptr);
    void setError(const QString &message);
    QString error() const;

private:
    QLabel *m_error;
};

QLineEdit *taskLineEdit(const QString &key, const QString &hint, const QString &text);
// taskLineEdit for a figure: the shared number field of its kind and sign.
ui::NumberField *taskNumberEdit(const QString &key, ui::NumberKind kind, ui::NumberSign sign, const QString &hint,
                                const QString &text);
QPlainTextEdit *taskMultiLineEdit(const QString &key, const QString &hint, const QString &text, int lines);

// A full-width filled button; while busy it is disabled and shows a 16 × 16 spinner in place of its label.
class TaskSubmitButton : public QPushButton
{
public:
    TaskSubmitButton(const QString &key, const QString &label, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The label shown while not busy ("核对中..." or "重新核对" for a lost answer's check).
    void setLabel(const QString &label);

private:
    QString m_label;
    ui::ProgressRing *m_ring;
    bool m_busy = false;
};

}  // namespace kestrin::business
