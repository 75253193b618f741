// The start form of a workflow from the backend.
#pragma once

#include "app/approval/workflow/workflow_form_schema.h"
#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QList>

namespace kestrin::approval {

// GET "/workflow/form/" + id; the fields of its "formJson". Request and envelope errors propagate.
QCoro::Task<QList<WorkflowFormField>> fetchFormFields(kestrin::backend::ApiClient &client, qint64 formId);

}  // namespace kestrin::approval
