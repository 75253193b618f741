#include "app/approval/start/start_approval_form_state.h"

#include "app/approval/approval_change_keys.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/clock.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace kestrin::approval {

using kestrin::backend::userErrorText;

namespace {

constexpr int kStartDateYearsAround = 5;

QString extensionOfFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

}  // namespace

StartApprovalFormState::StartApprovalFormState(WorkflowRepositoryPtr repository, WorkflowDefinition definition,
                                               StartApprovalServices &services, SubmittedCallback onSubmitted, QObject *parent)
    : QObject(parent)
    , title(definition.name)
    , m_repository(std::move(repository))
    , m_definition(std::move(definition))
    , m_services(services)
    , m_onSubmitted(std::move(onSubmitted))
    , m_startKey(newApprovalStartKey())
{
    if (const auto changes = m_repository->changes())
        connect(changes.get(), &kestrin::backend::ChangeLedger::changed, this, &StartApprovalFormState::changed);
    loadStartForm();  // runs on
    if (!heldNotice().isEmpty())
        checkEarlierStart();  // runs on
}

QString StartApprovalFormState::heldNotice() const
{
    const auto changes = m_repository->changes();
    if (m_submitting || !changes)
        return {};
    const std::optional<kestrin::backend::ChangeStatus> status = changes->statusOf(approvalStartProcessKey(m_definition.id));
    if (status != kestrin::backend::ChangeStatus::outcomeUnknown)
        return {};
    return m_checking ? QStringLiteral("正在核对上次发起的结果…")
                      : QStringLiteral("上次发起的该流程未收到答复，结果未知，正在核对。请点击“重新核对”，核对前不能提交");
}

QCoro::Task<> StartApprovalFormState::checkEarlierStart()
{
    const QPointer<StartApprovalFormState> self(this);
    const WorkflowRepositoryPtr repository = m_repository;
    if (m_checking || heldNotice().isEmpty())
        co_return;
    m_checking = true;
    Q_EMIT changed();
    co_await repository->checkLostStarts();
    if (!self)
        co_return;
    m_checking = false;
    Q_EMIT changed();
    m_services.showMessage(heldNotice().isEmpty() ? QStringLiteral("已核对上次发起的结果，可以提交")
                                                  : QStringLiteral("核对未能确定上次发起的结果，请稍后点击“重新核对”"));
}

QCoro::Task<> StartApprovalFormState::loadStartForm()
{
    const QPointer<StartApprovalFormState> self(this);
    const WorkflowRepositoryPtr repository = m_repository;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    try {
        WorkflowDefinitionDetail detail = co_await repository->fetchDefinitionDetail(m_definition.id);
        QList<ApproverCandidate> candidates;
        if (detail.requiresNextApprover)
            candidates = co_await repository->fetchApproverCandidates();
        if (!self)
            co_return;
        initStartFormValues(form, detail.formFields);
        m_detail = detail;
        m_candidates = candidates;
    } catch (...) {
        if (!self)
            co_return;
        m_errorText = userErrorText(std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> StartApprovalFormState::pickFieldFiles(WorkflowFormField field)
{
    const QPointer<StartApprovalFormState> self(this);
    // A limit beyond the 64-bit range (or no finite number) is one no file reaches.
    const double bytes = field.maxSizeMB * 1024 * 1024;
    const qint64 limit = std::isfinite(bytes) && std::fabs(bytes) < 9e18 ? std::llround(bytes) : std::numeric_limits<qint64>::max();
    const std::optional<QList<PickedFile>> picked =
        co_await m_services.pickFiles(field.multiple, allowedUploadExtensions(field.accept), limit);
    if (!self || !picked || picked->isEmpty())
        co_return;
    QList<PickedFile> accepted;
    for (const PickedFile &file : *picked) {
        // The size comes first: a file over the limit arrives unread.
        if (limit > 0 && file.size > limit) {
            m_services.showMessage(file.name + QStringLiteral(" 超出 ") + formatUploadSizeLimit(field.maxSizeMB) + QStringLiteral(" 限制"));
            continue;
        }
        if (!file.bytes)
            continue;
        accepted.append(file);
    }
    if (accepted.isEmpty())
        co_return;
    QList<PickedFile> candidates = field.multiple ? form.pendingFiles.value(field.key) + accepted : QList<PickedFile>{accepted.last()};
    const qint64 room = field.maxFiles - form.uploaded.value(field.key).size();
    const QString tooMany = field.label + QStringLiteral(" 最多上传 ") + QString::number(field.maxFiles) + QStringLiteral(" 个文件");
    if (room <= 0) {
        m_services.showMessage(tooMany);
        co_return;
    }
    if (candidates.size() > room) {
        candidates = candidates.mid(0, room);
        m_services.showMessage(tooMany);
    }
    form.pendingFiles[field.key] = candidates;
    Q_EMIT changed();
}

QCoro::Task<> StartApprovalFormState::uploadFieldFiles(WorkflowFormField field)
{
    const QPointer<StartApprovalFormState> self(this);
    const WorkflowRepositoryPtr repository = m_repository;
    const QList<PickedFile> pending = form.pendingFiles.value(field.key);
    if (pending.isEmpty()) {
        m_services.showMessage(QStringLiteral("请先选择要上传的文件"));
        co_return;
    }
    form.uploading[field.key] = true;
    Q_EMIT changed();
    QList<UploadedFileRecord> records;
    try {
        for (const PickedFile &file : pending) {
            if (!file.bytes)
                continue;
            WorkflowUploadRequest request{file.name, *file.bytes, field.uploadPath, uploadContentTypeOf(extensionOfFileName(file.name))};
            records.append(co_await repository->uploadWorkflowFile(request));  // one after the other
        }
        if (self) {
            form.uploaded[field.key] = form.uploaded.value(field.key) + records;
            form.pendingFiles[field.key] = {};
            m_services.showMessage(QStringLiteral("附件已上传"));
        }
    } catch (...) {
        if (self)
            m_services.showMessage(userErrorText(std::current_exception()));  // nothing of this run is kept
    }
    if (!self)
        co_return;
    form.uploading[field.key] = false;
    Q_EMIT changed();
}

QCoro::Task<> StartApprovalFormState::pickFieldDate(WorkflowFormField field)
{
    const QPointer<StartApprovalFormState> self(this);
    const QDate today = kestrin::ui::currentDateTime().date();
    const QString stored = kestrin::backend::jsonTextForm(form.values.value(field.key)).value_or(QString()).trimmed();
    QDate initial = today;
    if (!stored.isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(stored, Qt::ISODate);
        const QDate parsedDate = parsed.isValid() ? parsed.date() : QDate::fromString(stored, Qt::ISODate);
        if (parsedDate.isValid())
            initial = parsedDate;
    }
    const std::optional<QDate> picked = co_await m_services.pickDate(
        QDate(today.year() - kStartDateYearsAround, 1, 1), initial, QDate(today.year() + kStartDateYearsAround, 1, 1));
    if (!picked || !self)
        co_return;
    form.values[field.key] = picked->toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    Q_EMIT changed();
}

QCoro::Task<> StartApprovalFormState::chooseNextApprovers()
{
    const QPointer<StartApprovalFormState> self(this);
    const std::optional<QStringList> chosen = co_await m_services.pickApprovers(m_candidates, nextApprovers);
    if (!chosen || !self)
        co_return;
    nextApprovers = *chosen;
    Q_EMIT changed();
}

QCoro::Task<> StartApprovalFormState::submitStartForm()
{
    const QPointer<StartApprovalFormState> self(this);
    const WorkflowRepositoryPtr repository = m_repository;
    if (!m_detail || m_submitting)
        co_return;
    if (const QString held = heldNotice(); !held.isEmpty()) {
        m_services.showMessage(held);
        co_return;
    }
    if (title.trimmed().isEmpty()) {
        m_services.showMessage(QStringLiteral("请填写流程标题"));
        co_return;
    }
    for (const WorkflowFormField &field : m_detail->formFields) {
        if (field.required && isStartFieldEmpty(form, field)) {
            m_services.showMessage(QStringLiteral("请完善 ") + field.label);
            co_return;
        }
        if (const auto problem = startFieldProblem(form, field)) {
            m_services.showMessage(*problem);
            co_return;
        }
    }
    if (m_detail->requiresNextApprover && nextApprovers.isEmpty()) {
        m_services.showMessage(QStringLiteral("请选择下一审批人"));
        co_return;
    }
    StartApprovalRequest request;
    request.flowDefId = m_definition.id;
    request.title = title.trimmed();
    if (!comment.trimmed().isEmpty())
        request.comment = comment.trimmed();
    request.formData = buildStartFormData(form, m_detail->formFields);  // uploaded records only
    if (m_detail->requiresNextApprover)
        request.nextApprovers = nextApprovers;
    request.changeKey = m_startKey;
    request.owner = this;
    m_submitting = true;
    Q_EMIT changed();
    bool answerLost = false;
    try {
        co_await repository->startApprovalInstance(request);
        if (self && m_onSubmitted)
            co_await m_onSubmitted(StartOutcome::started);
    } catch (const kestrin::backend::AnswerLostError &) {
        answerLost = true;
    } catch (...) {
        if (self)
            m_services.showMessage(userErrorText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (answerLost) {
        // It may have started: the form stays locked and what shows the outcome takes over.
        if (m_onSubmitted)
            co_await m_onSubmitted(StartOutcome::unknown);
        co_return;
    }
    m_submitting = false;
    Q_EMIT changed();
}

}  // namespace kestrin::approval
