// The state of the dynamic start form of one definition: loading the form and candidates,
// picking and uploading files, picking dates, validating and sending the start request.
#pragma once

#include "app/approval/start/start_approval_services.h"
#include "app/approval/start/start_form_values.h"

#include <QObject>

#include <functional>

namespace kestrin::approval {

class StartApprovalFormState : public QObject
{
    Q_OBJECT

public:
    using SubmittedCallback = std::function<QCoro::Task<>()>;

    // The title starts as the definition's name; the form loads at once.
    StartApprovalFormState(WorkflowRepositoryPtr repository, WorkflowDefinition definition, StartApprovalServices &services,
                           SubmittedCallback onSubmitted, QObject *parent = nullptr);

    const WorkflowDefinition &definition() const { return m_definition; }
    QString title;
    QString comment;
    StartFormValues form;  // the views write typed texts and choices here
    const std::optional<WorkflowDefinitionDetail> &detail() const { return m_detail; }
    const QList<ApproverCandidate> &candidates() const { return m_candidates; }
    QStringList nextApprovers;
    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    QCoro::Task<> loadStartForm();
    QCoro::Task<> pickFieldFiles(WorkflowFormField field);
    QCoro::Task<> uploadFieldFiles(WorkflowFormField field);
    QCoro::Task<> pickFieldDate(WorkflowFormField field);
    QCoro::Task<> submitStartForm();

Q_SIGNALS:
    void changed();

private:
    WorkflowRepositoryPtr m_repository;
    WorkflowDefinition m_definition;
    StartApprovalServices &m_services;
    SubmittedCallback m_onSubmitted;
    std::optional<WorkflowDefinitionDetail> m_detail;
    QList<ApproverCandidate> m_candidates;
    bool m_loading = true;
    bool m_submitting = false;
    std::optional<QString> m_errorText;
};

}  // namespace kestrin::approval
