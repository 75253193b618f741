// Reading an approval instance's detail from the backend.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_value_readers.h"
#include "app/backend/api_client.h"

#include <QCoroTask>

namespace kestrin::approval {

// The detail of a detail document and its already fetched card. Never fails on content.
ApprovalDetail readApprovalDetail(const Json &document, std::optional<ApprovalBusinessCard> businessCard);

// GET "/workflow/instance/" + id + "/detail". The business card is best effort: any failure
// while fetching or building it leaves the card empty. Request and envelope errors propagate.
QCoro::Task<ApprovalDetail> fetchApprovalDetail(kestrin::backend::ApiClient &client, qint64 instanceId);

}  // namespace kestrin::approval
