// The state of the start workspace: the launchable definitions and what a chosen one opens (the
// item-application workspace, a spend document form or the dynamic start form), and the outcomes
// those views report back.
#pragma once

#include "app/approval/start/start_approval_services.h"
#include "app/approval/start/start_definition_routing.h"

#include <QObject>

#include <functional>

namespace kestrin::approval {

class StartApprovalPageState : public QObject
{
    Q_OBJECT

public:
    using SubmittedCallback = std::function<QCoro::Task<>()>;

    // Loads the definitions at once.
    StartApprovalPageState(WorkflowRepositoryPtr repository, StartApprovalServices &services, SubmittedCallback onSubmitted,
                           QObject *parent = nullptr);

    const WorkflowRepositoryPtr &repository() const { return m_repository; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QList<WorkflowDefinitionGroup> &groups() const { return m_groups; }
    const std::optional<WorkflowDefinition> &chosenDefinition() const { return m_chosenDefinition; }
    const std::optional<FinanceSpendScene> &financeScene() const { return m_financeScene; }
    bool preApplyOpen() const { return m_preApplyOpen; }
    const std::optional<QString> &preApplyType() const { return m_preApplyType; }

    QCoro::Task<> loadLaunchableDefinitions();
    void chooseStartDefinition(const WorkflowDefinition &definition);
    // The back and close callbacks of the opened views.
    void closeStartForm();
    QCoro::Task<> onFinanceCreateOutcome(std::optional<kestrin::ui::FinanceCreateOutcome> outcome);
    QCoro::Task<> onPreApplyOutcome(std::optional<kestrin::ui::PreApplySaveOutcome> outcome);

Q_SIGNALS:
    void changed();

private:
    WorkflowRepositoryPtr m_repository;
    StartApprovalServices &m_services;
    SubmittedCallback m_onSubmitted;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    QList<WorkflowDefinitionGroup> m_groups;
    std::optional<WorkflowDefinition> m_chosenDefinition;
    std::optional<FinanceSpendScene> m_financeScene;
    bool m_preApplyOpen = false;
    std::optional<QString> m_preApplyType;
};

}  // namespace kestrin::approval
