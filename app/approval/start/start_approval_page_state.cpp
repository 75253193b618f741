#include "app/approval/start/start_approval_page_state.h"

#include "app/backend/user_error_text.h"

#include <QPointer>

namespace kestrin::approval {

StartApprovalPageState::StartApprovalPageState(WorkflowRepositoryPtr repository, StartApprovalServices &services,
                                               SubmittedCallback onSubmitted, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_services(services)
    , m_onSubmitted(std::move(onSubmitted))
{
    loadLaunchableDefinitions();  // runs on
}

QCoro::Task<> StartApprovalPageState::loadLaunchableDefinitions()
{
    const QPointer<StartApprovalPageState> self(this);
    const WorkflowRepositoryPtr repository = m_repository;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    try {
        const QList<WorkflowDefinitionGroup> groups = filterLaunchableGroups(co_await repository->fetchPublishedDefinitions());
        if (!self)
            co_return;
        m_groups = groups;
    } catch (...) {
        if (!self)
            co_return;
        m_errorText = kestrin::backend::userErrorText(std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

void StartApprovalPageState::chooseStartDefinition(const WorkflowDefinition &definition)
{
    if (isPreApplyDefinition(definition)) {
        m_chosenDefinition.reset();
        m_financeScene.reset();
        m_preApplyType = preApplyTypeOfDefinitionCode(definition.code);
        m_preApplyOpen = true;
    } else if (const auto scene = financeSceneOfDefinition(definition)) {
        m_chosenDefinition.reset();
        m_financeScene = scene;
    } else {
        m_chosenDefinition = definition;
    }
    Q_EMIT changed();
}

void StartApprovalPageState::closeStartForm()
{
    m_chosenDefinition.reset();
    Q_EMIT changed();
}

QCoro::Task<> StartApprovalPageState::onFinanceCreateOutcome(std::optional<kestrin::ui::FinanceCreateOutcome> outcome)
{
    if (outcome == kestrin::ui::FinanceCreateOutcome::submitted) {
        if (m_onSubmitted)
            co_await m_onSubmitted();
        co_return;
    }
    m_financeScene.reset();
    Q_EMIT changed();
    if (outcome == kestrin::ui::FinanceCreateOutcome::draftSaved)
        m_services.showMessage(QStringLiteral("草稿已保存，可在“财务-支出”中继续编辑。"));
}

QCoro::Task<> StartApprovalPageState::onPreApplyOutcome(std::optional<kestrin::ui::PreApplySaveOutcome> outcome)
{
    if (outcome == kestrin::ui::PreApplySaveOutcome::submitted) {
        if (m_onSubmitted)
            co_await m_onSubmitted();
        co_return;
    }
    m_preApplyOpen = false;
    m_preApplyType.reset();
    Q_EMIT changed();
    if (outcome == kestrin::ui::PreApplySaveOutcome::draftSaved)
        m_services.showMessage(QStringLiteral("草稿已保存，可在“业务-事项申请”中继续编辑。"));
}

}  // namespace kestrin::approval
