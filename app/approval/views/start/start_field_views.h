// One input per start-form field kind; each writes what the user enters into the form state and
// redraws itself from the state when the state changes (a picked date, uploaded files).
#pragma once

#include "app/approval/workflow/workflow_form_schema.h"

#include <QWidget>

namespace kestrin::approval {

class StartApprovalFormState;

// View key "desktop-approval-start-field-" + the field key.
QWidget *newStartFieldView(StartApprovalFormState &state, const WorkflowFormField &field, QWidget *parent = nullptr);
// The field label, " *" after it when required.
QString startFieldLabel(const WorkflowFormField &field);

}  // namespace kestrin::approval
