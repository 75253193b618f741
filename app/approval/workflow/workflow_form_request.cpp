#include "app/approval/workflow/workflow_form_request.h"

namespace kestrin::approval {

QCoro::Task<QList<WorkflowFormField>> fetchFormFields(kestrin::backend::ApiClient &client, qint64 formId)
{
    const Json reply = co_await kestrin::backend::getJson(client, QStringLiteral("/workflow/form/%1").arg(formId));
    const Json data = kestrin::backend::asStringKeyedMap(jsonAt(reply, "data"));
    co_return parseFormFields(kestrin::backend::jsonTextForm(jsonAt(data, "formJson")));
}

}  // namespace kestrin::approval
