// What the three spend form states share: their inputs, the loading and saving flags, the draft
// load, and the save frame (checks, uploads one at a time, the create, then the outcome). Messages
// for the user leave through `message`, which the views show for 4 s.
#pragma once

#include "app/backend/session_store.h"
#include "app/finance/spending/spend_attachments.h"
#include "app/finance/spending/spend_repository.h"
#include "app/ui/controls/snack_bar.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrin::finance {

using kestrin::ui::FinanceCreateOutcome;

// The start-approval page's reaction to a saved form; it may end the form.
using SpendOutcomeHandler = std::function<QCoro::Task<>(FinanceCreateOutcome)>;
// The end of a save whose form was closed while it ran: the outcome, or none and the failure text.
using SpendLateResultHandler = std::function<void(std::optional<FinanceCreateOutcome>, QString)>;
// A save whose answer was lost, the form shown or not: the document may exist, so lists of it reload.
using SpendAnswerLostHandler = std::function<void()>;

struct SpendFormInputs
{
    SpendRepositoryPtr repository;
    kestrin::backend::SignedInUser user;
    std::optional<qint64> draftId;
    SpendOutcomeHandler onOutcome;  // given when a start-approval page embeds the form
};

// One attachment as a save sends it: uploaded first when it holds a local file, left out when it
// has neither a file nor an address.
struct SpendSaveAttachment
{
    std::optional<LocalSpendFile> localFile;
    QString name;
    Json fileId;
    QString fileUrl;
    Json tail;  // the members after fileId, fileUrl and the name
};

// A save's body before its attachments and "submit", taken from the form when the save starts.
struct SpendSaveRequest
{
    FinanceSpendScene scene = FinanceSpendScene::expenseReimbursement;
    Json body;
    const char *attachmentsKey = nullptr;  // "evidenceList" or "invoices"; none without attachments
    const char *nameKey = "name";
    QString folder;
    QList<SpendSaveAttachment> attachments;
};

class SpendFormState : public QObject
{
    Q_OBJECT

public:
    ~SpendFormState() override;

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    // A save whose answer never came may have made the document: the space's change ledger holds
    // it as outcome unknown, and the form sends nothing until a check settles it. A new form is
    // held too by a create of its kind that another form (closed since) sent.
    bool sendLocked() const;
    // What the form says while sendLocked (with its "重新核对"); empty otherwise.
    QString heldNotice() const;
    // "重新核对": reads the documents and settles the lost save. Written: the form ends as after
    // the save; not written: the typed form may be sent again. Another form's create ends its
    // hold either way and leaves this form as typed.
    QCoro::Task<> checkLostSave();
    // A re-opened document whose draft has not been read (still loading or failed): the form
    // takes no typing and cannot save over the stored draft.
    bool draftUnread() const { return m_inputs.draftId.has_value() && !m_draftRead; }
    // Why the draft could not be read, until a retry reads it.
    const std::optional<QString> &draftLoadError() const { return m_draftLoadError; }
    // Reads the draft again after a failure.
    QCoro::Task<> retryDraftLoad();
    const std::optional<qint64> &draftId() const { return m_inputs.draftId; }
    const kestrin::backend::SignedInUser &user() const { return m_inputs.user; }
    // The user's current space name, "" when none.
    QString userDepartment() const { return m_inputs.user.currentOrgName.value_or(QString()); }

    // The page a successful save closes (popped from its PageStack with the outcome) when no
    // start-approval page embeds the form.
    void setPage(QWidget *page) { m_page = page; }
    // Told the end of a save that outlived the form (the form closed while it ran).
    void setLateResultHandler(SpendLateResultHandler handler) { m_lateResult = std::move(handler); }
    void setAnswerLostHandler(SpendAnswerLostHandler handler) { m_answerLost = std::move(handler); }

    // Starts the draft load (with a draft id) and whatever else the form loads at start.
    virtual void start() = 0;
    // "保存草稿" (false) and "提交审批" (true). Nothing while loading or saving, and refused while
    // the draft is unread or once an answer was lost.
    QCoro::Task<> save(bool submit);
    // A view changed a field, or the user changed the form through the state.
    void edited()
    {
        m_edited = true;
        Q_EMIT changed();
    }
    // Whether the user changed anything since the form opened; a leave then asks first.
    bool hasEdits() const { return m_edited; }

Q_SIGNALS:
    void changed();
    // A word for the user; a failure (the error tone) stays until it is read.
    void message(const QString &text, kestrin::ui::SnackTone tone = kestrin::ui::SnackTone::neutral);

protected:
    SpendFormState(SpendFormInputs inputs, FinanceSpendScene scene, QObject *parent);

    // The first failing check's text; none when the save may go on.
    virtual std::optional<QString> checkBeforeSave(bool submit) = 0;
    virtual SpendSaveRequest saveRequest() = 0;
    // "保存个人借支失败: " and its twins.
    virtual QString saveFailurePrefix() const = 0;
    // Fills the form from a non-empty saved document.
    virtual void applyDraft(const Json &document) = 0;

    QCoro::Task<> loadDraft(FinanceSpendScene scene, QString failurePrefix);
    // A new document starts with its type cleared (none chosen); a re-opened one loads its draft.
    void startWithTypeOrDraft(QString &type, FinanceSpendScene scene, const QString &failurePrefix);
    // A new form opened while a create of its kind has an unknown outcome reads whether it was made.
    void checkEarlierCreate();
    const SpendRepositoryPtr &repository() const { return m_inputs.repository; }

private:
    QCoro::Task<> finish(FinanceCreateOutcome outcome);
    // The key of the entry that holds this form: its own save's, else, for a new form, a create
    // of its kind; empty when none holds it.
    QString heldKey() const;

    SpendFormInputs m_inputs;
    QPointer<QWidget> m_page;
    bool m_loading = false;
    bool m_saving = false;
    bool m_checking = false;
    QString m_changeKey;  // set by the draft load or the first save
    FinanceSpendScene m_savedScene;
    FinanceCreateOutcome m_lostOutcome = FinanceCreateOutcome::draftSaved;
    bool m_edited = false;
    bool m_draftRead = false;
    std::optional<QString> m_draftLoadError;
    FinanceSpendScene m_draftScene = FinanceSpendScene::expenseReimbursement;
    QString m_draftFailurePrefix;
    SpendLateResultHandler m_lateResult;
    SpendAnswerLostHandler m_answerLost;
};

}  // namespace kestrin::finance
