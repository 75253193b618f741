/*
 * Runs the load, save and recheck of a spend form as coroutines on top of the repository and its
 * change ledger. A save checks the form, takes a request from it, uploads attachments, creates the
 * document and then reports the outcome to the embedding page or pops its own page. When the
 * answer is lost, the ledger keeps the change held, and checkLostSave reads the backend to decide
 * whether it was written. The form may be destroyed at any suspension, so each coroutine works
 * from local copies and tests a QPointer before touching members again.
 */
#include "app/finance/spending/spend_form_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/ui/controls/page_stack.h"

#include <QUuid>

namespace kestrin::finance {

namespace {

// Uploads the picked files one after another and lists every attachment the body keeps.
QCoro::Task<Json> uploadedAttachments(SpendRepositoryPtr repository, SpendSaveRequest request)
{
    // Starts as an array so that a save without attachments sends [] rather than null. An upload
    // that throws leaves this loop and ends the save before the document is created.
    Json list = Json::array();
    for (const SpendSaveAttachment &attachment : request.attachments) {
        Json entry;
        // A local file wins over an address, so an item holding both is uploaded and sent with the
        // new id and address.
        if (attachment.localFile) {
            const SpendAttachmentFile file =
                co_await repository->uploadSpendAttachment(*attachment.localFile, attachment.name, request.folder);
            entry = Json{{"fileId", file.id}, {"fileUrl", file.url.toStdString()}, {request.nameKey, file.name.toStdString()}};
        } else if (!attachment.fileUrl.isEmpty()) {
            entry = Json{{"fileId", attachment.fileId},
                         {"fileUrl", attachment.fileUrl.toStdString()},
                         {request.nameKey, attachment.name.toStdString()}};
        } else {
            continue;
        }
        // Written last, so a tail member with the same key as one above replaces it.
        for (const auto &[key, value] : attachment.tail.items())
            entry[key] = value;
        list.push_back(std::move(entry));
    }
    co_return list;
}

const char *const kHeldNotice = "提交未收到答复，结果未知，正在核对。请点击“重新核对”，核对前不会再次提交";
const char *const kEarlierHeldNotice = "上次提交的单据未收到答复，结果未知，正在核对。请点击“重新核对”，核对前不能提交";

}  // namespace

SpendFormState::SpendFormState(SpendFormInputs inputs, FinanceSpendScene scene, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_savedScene(scene)
{
    // The ledger is shared by forms on one repository, so a change sent or settled elsewhere can
    // lock or free this form; passing its signal on makes the views ask again.
    if (m_inputs.repository)
        connect(m_inputs.repository->changes().get(), &kestrin::backend::ChangeLedger::changed, this,
                &SpendFormState::changed);
}

QString SpendFormState::heldKey() const
{
    if (!m_inputs.repository)
        return {};
    const std::shared_ptr<kestrin::backend::ChangeLedger> &changes = m_inputs.repository->changes();
    // The form's own change comes first; checkLostSave relies on this to tell its own save from
    // another form's.
    if (!m_changeKey.isEmpty() && changes->isHeld(m_changeKey))
        return m_changeKey;
    // Only a form without a draft id is held by its kind: an unknown create could be the same
    // document typed twice, whereas a re-opened document has its own key.
    if (!m_inputs.draftId && changes->isHeld(spendCreateKindKey(m_savedScene)))
        return spendCreateKindKey(m_savedScene);
    return {};
}

bool SpendFormState::sendLocked() const
{
    const QString key = heldKey();
    // The empty test also guards the repository, since heldKey returns empty when there is none. A
    // change held in another state doesn't lock the form.
    return !key.isEmpty() && m_inputs.repository->changes()->statusOf(key) == kestrin::backend::ChangeStatus::outcomeUnknown;
}

QString SpendFormState::heldNotice() const
{
    if (!sendLocked())
        return {};
    if (m_checking)
        return QStringLiteral("正在核对提交结果…");
    return QString::fromUtf8(heldKey() == m_changeKey ? kHeldNotice : kEarlierHeldNotice);
}

void SpendFormState::checkEarlierCreate()
{
    if (sendLocked())
        checkLostSave();  // runs on
}

QCoro::Task<> SpendFormState::checkLostSave()
{
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = m_inputs.repository->changes();
    const QString key = heldKey();
    const kestrin::backend::ChangeEntry *entry = changes->entryFor(key);
    // Leaves quietly when a check is already running, so pressing the button twice starts one
    // read. The sent body is needed as well, because it is what the stored documents are compared
    // with.
    if (m_checking || !entry || entry->status != kestrin::backend::ChangeStatus::outcomeUnknown || !entry->sent)
        co_return;
    const QPointer<SpendFormState> self(this);
    // This and the values below are copied before the first suspension; the entry belongs to the
    // ledger and isn't used after it.
    const Json sent = *entry->sent;
    // A create another form sent: deciding it frees this form, which keeps what was typed.
    const bool earlier = key != m_changeKey;
    const FinanceSpendScene scene = m_savedScene;
    const SpendRepositoryPtr repository = m_inputs.repository;
    const std::optional<qint64> draftId = earlier ? std::nullopt : m_inputs.draftId;
    const std::optional<QSet<QString>> listedBefore = entry->listedBefore;
    const qint64 sentAtMs = entry->enteredAtMs;
    m_checking = true;
    Q_EMIT changed();
    // Must be taken before the read starts, because settle receives it as the start of the read
    // behind the verdict.
    const quint64 begunAt = changes->readBegins();
    // Three states: true for written, false for not written, and none while undecided. Only the
    // first two settle the change.
    std::optional<bool> written;
    QString failure;
    try {
        // A known document is read by its id and compared with what was sent. A create has no id
        // yet, so it has to be looked for among the documents of its kind.
        if (draftId) {
            written = spendDocumentShows(sent, co_await repository->fetchSpendDraft(scene, *draftId));
        } else {
            // A read that fails, or a match that may be an earlier twin, leaves it unknown.
            const kestrin::backend::CreateReadOutcome outcome = co_await repository->readLostCreate(scene, sent, listedBefore, sentAtMs);
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
            if (outcome.finding == kestrin::backend::CreateFinding::undecided)
                failure = kestrin::backend::kEarlierTwinText;
            else
                written = outcome.finding == kestrin::backend::CreateFinding::written;
        }
    } catch (...) {
        failure = kestrin::backend::userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_checking = false;
    // The change stays held after an undecided check, so the form remains locked and the user can
    // check again.
    if (!written) {
        Q_EMIT changed();
        Q_EMIT message(QStringLiteral("核对失败：") + failure + QStringLiteral("。请稍后点击“重新核对”"), kestrin::ui::SnackTone::error);
        co_return;
    }
    changes->settle(key, begunAt);
    Q_EMIT changed();
    if (earlier) {
        Q_EMIT message(QStringLiteral("已核对：上次提交的") + spendSceneTitle(scene) + (*written ? QStringLiteral("已保存") : QStringLiteral("未保存")));
        co_return;
    }
    // Told before finish, which may close the form. The outcome is the one remembered from the
    // lost save, so a lost submit ends as submitted and a lost draft save as draftSaved.
    if (*written) {
        Q_EMIT message(QStringLiteral("已核对：") + spendSceneTitle(scene) + QStringLiteral("已保存"));
        co_await finish(m_lostOutcome);
        co_return;
    }
    Q_EMIT message(QStringLiteral("已核对：单据未保存，填写的内容已保留，可以重新提交"));
}

SpendFormState::~SpendFormState() = default;

QCoro::Task<> SpendFormState::save(bool submit)
{
    if (m_loading || m_saving)
        co_return;
    if (sendLocked()) {
        Q_EMIT message(heldNotice());
        co_return;
    }
    if (draftUnread()) {
        // A form that never showed the stored draft would save its blanks over it.
        Q_EMIT message(QStringLiteral("草稿未加载，无法保存，请重新加载"));
        co_return;
    }
    const QPointer<SpendFormState> self(this);
    // Asked for now because it is a virtual call on the form, and the handlers below may run after
    // the form is gone.
    const QString failurePrefix = saveFailurePrefix();
    // The save goes on when the form is closed meanwhile; its end is then told through this.
    const SpendLateResultHandler late = m_lateResult;
    const SpendAnswerLostHandler answerLost = m_answerLost;
    const FinanceCreateOutcome outcome = submit ? FinanceCreateOutcome::submitted : FinanceCreateOutcome::draftSaved;
    // Carries the lost answer out of the catch block, since C++ doesn't allow co_await inside a
    // handler.
    bool lostSave = false;
    try {
        // The check and saveRequest run inside the try, so a MoneyOverflow thrown by either
        // becomes a message.
        if (const auto failed = checkBeforeSave(submit)) {
            Q_EMIT changed();  // line marks may have changed
            Q_EMIT message(*failed);
            co_return;
        }
        SpendSaveRequest request = saveRequest();
        const SpendRepositoryPtr repository = m_inputs.repository;
        // Given once and kept, so a repeated save of the same new form goes under the same key. A
        // re-opened document already has its key from loadDraft.
        if (m_changeKey.isEmpty())
            m_changeKey = spendChangeKey(request.scene, QStringLiteral("new-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The scene and outcome are stored before sending, because a later check needs them if the
        // answer is lost.
        m_savedScene = request.scene;
        m_lostOutcome = outcome;
        const SpendChange change{m_changeKey,
                                 (submit ? QStringLiteral("提交") : QStringLiteral("保存")) + spendSceneTitle(request.scene),
                                 this, !m_inputs.draftId};
        // Set only after the checks pass, which is why the early returns above have nothing to
        // clear.
        m_saving = true;
        Q_EMIT changed();
        if (request.attachmentsKey) {
            const char *key = request.attachmentsKey;
            // From here to the test of self only locals are used, so closing the form doesn't stop
            // the uploads or the create, and edits made meanwhile don't reach the request.
            Json attachments = co_await uploadedAttachments(repository, request);
            request.body[key] = std::move(attachments);
        }
        request.body["submit"] = submit;
        co_await repository->createSpendDocument(request.scene, std::move(request.body), change);
        // The form closed during the save: the late handler gets the outcome with an empty text,
        // and no page is popped.
        if (!self) {
            if (late)
                late(outcome, QString());
            co_return;
        }
        co_await finish(outcome);
    } catch (const kestrin::ui::MoneyOverflow &) {
        // The specific handlers must stand before the catch-all, which would otherwise take these
        // errors too.
        if (self)
            Q_EMIT message(failurePrefix + QStringLiteral("金额超出可处理的范围，请检查金额"), kestrin::ui::SnackTone::error);
    } catch (const kestrin::backend::ChangeHeldError &held) {
        if (self)
            Q_EMIT message(kestrin::backend::userErrorText(held), kestrin::ui::SnackTone::error);
    } catch (...) {
        if (kestrin::backend::isAnswerLost(std::current_exception())) {
            // The document may have been made: the ledger holds the save until a check settles it.
            const QString notice = kestrin::business::kAnswerLostNotice;
            if (self) {
                Q_EMIT message(notice, kestrin::ui::SnackTone::error);
                lostSave = true;
            } else if (late) {
                late(std::nullopt, notice);
            }
            // Called whether or not the form still exists, because the document may now be in the
            // lists either way.
            if (answerLost)
                answerLost();
        } else {
            const QString failure = failurePrefix + kestrin::backend::errorTextForm(std::current_exception());
            if (self)
                Q_EMIT message(failure, kestrin::ui::SnackTone::error);
            else if (late)
                late(std::nullopt, failure);
        }
    }
    // Reached after success and failure alike. The self test comes first because finish may have
    // ended the form.
    if (self && m_saving) {
        m_saving = false;
        Q_EMIT changed();
    }
    // The first check starts by itself; the button is needed only if it stays undecided. It runs
    // after m_saving is cleared, so the form shows as checking and not as saving.
    if (self && lostSave)
        co_await checkLostSave();
}

QCoro::Task<> SpendFormState::finish(FinanceCreateOutcome outcome)
{
    // An embedding page takes over entirely: its handler is awaited and this form's own page isn't
    // popped.
    if (m_inputs.onOutcome) {
        // The embedding page may end this form while it handles the outcome.
        const SpendOutcomeHandler handler = m_inputs.onOutcome;
        co_await handler(outcome);
        co_return;
    }
    // The page pointer turns null when the page is destroyed, and a page outside any stack has
    // none to pop from; in both cases nothing is closed.
    if (QWidget *page = m_page.data())
        if (auto *stack = kestrin::ui::PageStack::of(page))
            stack->pop(page, QVariant::fromValue(outcome));
}

void SpendFormState::startWithTypeOrDraft(QString &type, FinanceSpendScene scene, const QString &failurePrefix)
{
    if (m_inputs.draftId) {
        // Not awaited: it runs to its first suspension and continues on its own. The type isn't
        // cleared on this path, as the draft supplies the form's values.
        loadDraft(scene, failurePrefix);
        return;
    }
    type.clear();
    Q_EMIT changed();
    checkEarlierCreate();
}

QCoro::Task<> SpendFormState::loadDraft(FinanceSpendScene scene, QString failurePrefix)
{
    const QPointer<SpendFormState> self(this);
    const SpendRepositoryPtr repository = m_inputs.repository;
    const qint64 id = m_inputs.draftId.value_or(0);
    // Its retry reads the same document and names the same read when it fails.
    m_draftScene = scene;
    m_draftFailurePrefix = failurePrefix;
    // A document opened again is held under its id: a save of it from any form holds it here too.
    m_changeKey = spendChangeKey(scene, QString::number(id));
    m_savedScene = scene;
    m_loading = true;
    m_draftLoadError.reset();
    Q_EMIT changed();
    try {
        const Json document = co_await repository->fetchSpendDraft(scene, id);
        if (self) {
            // Set even when the reply is empty or not an object: the read succeeded, so the form
            // counts as read and keeps its starting values.
            m_draftRead = true;
            if (document.is_object() && !document.empty())
                applyDraft(document);
        }
    } catch (...) {
        if (self) {
            m_draftLoadError = failurePrefix + kestrin::backend::errorTextForm(std::current_exception());
            Q_EMIT message(*m_draftLoadError, kestrin::ui::SnackTone::error);
        }
    }
    if (self) {
        m_loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> SpendFormState::retryDraftLoad()
{
    // Works only after a failed load; a second call during a load or after a good read does
    // nothing, so typed changes aren't overwritten.
    if (!m_inputs.draftId || m_draftRead || m_loading)
        co_return;
    co_await loadDraft(m_draftScene, m_draftFailurePrefix);
}

}  // namespace kestrin::finance
