#include "app/finance/spending/spend_form_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/ui/controls/page_stack.h"

namespace kestrin::finance {

namespace {

// Uploads the picked files one after another and lists every attachment the body keeps.
QCoro::Task<Json> uploadedAttachments(SpendRepositoryPtr repository, SpendSaveRequest request)
{
    Json list = Json::array();
    for (const SpendSaveAttachment &attachment : request.attachments) {
        Json entry;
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
        for (const auto &[key, value] : attachment.tail.items())
            entry[key] = value;
        list.push_back(std::move(entry));
    }
    co_return list;
}

}  // namespace

SpendFormState::SpendFormState(SpendFormInputs inputs, QObject *parent) : QObject(parent), m_inputs(std::move(inputs)) {}

SpendFormState::~SpendFormState() = default;

QCoro::Task<> SpendFormState::save(bool submit)
{
    if (m_loading || m_saving)
        co_return;
    if (m_sendLocked) {
        Q_EMIT message(kestrin::business::kAnswerLostNotice);
        co_return;
    }
    if (draftUnread()) {
        // A form that never showed the stored draft would save its blanks over it.
        Q_EMIT message(QStringLiteral("草稿未加载，无法保存，请重新加载"));
        co_return;
    }
    const QPointer<SpendFormState> self(this);
    const QString failurePrefix = saveFailurePrefix();
    // The save goes on when the form is closed meanwhile; its end is then told through this.
    const SpendLateResultHandler late = m_lateResult;
    const SpendAnswerLostHandler answerLost = m_answerLost;
    const FinanceCreateOutcome outcome = submit ? FinanceCreateOutcome::submitted : FinanceCreateOutcome::draftSaved;
    try {
        if (const auto failed = checkBeforeSave(submit)) {
            Q_EMIT changed();  // line marks may have changed
            Q_EMIT message(*failed);
            co_return;
        }
        SpendSaveRequest request = saveRequest();
        const SpendRepositoryPtr repository = m_inputs.repository;
        m_saving = true;
        Q_EMIT changed();
        if (request.attachmentsKey) {
            const char *key = request.attachmentsKey;
            Json attachments = co_await uploadedAttachments(repository, request);
            request.body[key] = std::move(attachments);
        }
        request.body["submit"] = submit;
        co_await repository->createSpendDocument(request.scene, std::move(request.body));
        if (!self) {
            if (late)
                late(outcome, QString());
            co_return;
        }
        co_await finish(outcome);
    } catch (const kestrin::ui::MoneyOverflow &) {
        if (self)
            Q_EMIT message(failurePrefix + QStringLiteral("金额超出可处理的范围，请检查金额"));
    } catch (...) {
        if (kestrin::backend::isAnswerLost(std::current_exception())) {
            // The document may have been made: a second press could make it twice.
            const QString notice = kestrin::business::kAnswerLostNotice;
            if (self) {
                m_sendLocked = true;
                Q_EMIT message(notice);
            } else if (late) {
                late(std::nullopt, notice);
            }
            if (answerLost)
                answerLost();
        } else {
            const QString failure = failurePrefix + kestrin::backend::errorTextForm(std::current_exception());
            if (self)
                Q_EMIT message(failure);
            else if (late)
                late(std::nullopt, failure);
        }
    }
    if (self && m_saving) {
        m_saving = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> SpendFormState::finish(FinanceCreateOutcome outcome)
{
    if (m_inputs.onOutcome) {
        // The embedding page may end this form while it handles the outcome.
        const SpendOutcomeHandler handler = m_inputs.onOutcome;
        co_await handler(outcome);
        co_return;
    }
    if (QWidget *page = m_page.data())
        if (auto *stack = kestrin::ui::PageStack::of(page))
            stack->pop(page, QVariant::fromValue(outcome));
}

void SpendFormState::startWithTypeOrDraft(QString &type, FinanceSpendScene scene, const QString &failurePrefix)
{
    if (m_inputs.draftId) {
        m_draftScene = scene;
        m_draftFailurePrefix = failurePrefix;
        loadDraft(scene, failurePrefix);
        return;
    }
    type.clear();
    Q_EMIT changed();
}

QCoro::Task<> SpendFormState::loadDraft(FinanceSpendScene scene, QString failurePrefix)
{
    const QPointer<SpendFormState> self(this);
    const SpendRepositoryPtr repository = m_inputs.repository;
    const qint64 id = m_inputs.draftId.value_or(0);
    m_loading = true;
    m_draftLoadError.reset();
    Q_EMIT changed();
    try {
        const Json document = co_await repository->fetchSpendDraft(scene, id);
        if (self) {
            m_draftRead = true;
            if (document.is_object() && !document.empty())
                applyDraft(document);
        }
    } catch (...) {
        if (self) {
            m_draftLoadError = failurePrefix + kestrin::backend::errorTextForm(std::current_exception());
            Q_EMIT message(*m_draftLoadError);
        }
    }
    if (self) {
        m_loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> SpendFormState::retryDraftLoad()
{
    if (!m_inputs.draftId || m_draftRead || m_loading)
        co_return;
    co_await loadDraft(m_draftScene, m_draftFailurePrefix);
}

}  // namespace kestrin::finance
