// The state of the dynamic start form of one definition: loading the form and candidates,
// picking and uploading files, picking dates, validating and sending the start request.
#pragma once

#include "app/approval/start/start_approval_services.h"
#include "app/approval/start/start_form_values.h"

#include <QObject>

#include <functional>

namespace kestrin::approval {

// How a sent start ended: started, or its answer was lost, so it may have started.
enum class StartOutcome { started, unknown };

class StartApprovalFormState : public QObject
{
    Q_OBJECT

public:
    using SubmittedCallback = std::function<QCoro::Task<>(StartOutcome)>;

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
    // Also true for good after a start whose answer was lost: it is not sent again.
    bool submitting() const { return m_submitting; }
    // While a start of this process sent by another form (closed since) has an unknown outcome:
    // what the form says with its "重新核对"; the form sends nothing meanwhile. Empty otherwise.
    QString heldNotice() const;
    // "重新核对": reads the initiated instances; a start it decides frees the form.
    QCoro::Task<> checkEarlierStart();
    const std::optional<QString> &errorText() const { return m_errorText; }
    // Where the form's refusals are told.
    StartApprovalServices &services() const { return m_services; }

    QCoro::Task<> loadStartForm();
    QCoro::Task<> pickFieldFiles(WorkflowFormField field);
    QCoro::Task<> uploadFieldFiles(WorkflowFormField field);
    QCoro::Task<> pickFieldDate(WorkflowFormField field);
    // The picker over the candidates from the present choice; a returned list, while the form is
    // still there, becomes nextApprovers.
    QCoro::Task<> chooseNextApprovers();
    QCoro::Task<> submitStartForm();
    // A refusal the view makes before a start (a field marked as typed), told as the form tells its own.
    void refuse(const QString &text) { m_services.showMessage(text); }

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
    bool m_checking = false;
    // The form's own identity in the space's ledger: a second press or a lost answer cannot start it twice.
    const QString m_startKey;
    std::optional<QString> m_errorText;
};

}  // namespace kestrin::approval
