// Fetching the business document behind an approval and building its card.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/card/business_card.h"
#include "app/backend/api_client.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::approval {

// The openable address of a business attachment. With a file id of at least 1 only the backend's
// access address counts (GET "/file/business-access-url/" + id), and only as an http or https
// address; any failure gives none. Without one, the link resolved by resolveCardLink.
QCoro::Task<std::optional<QString>> resolveAttachmentUrl(kestrin::backend::ApiClient &client,
                                                         std::optional<qint64> fileId, std::optional<QString> link);

// The card of the document the instance detail links to; none without a scene, and none for the
// document kinds that need a source id when there is none (contracts, projects and sales orders
// are then built from the link alone, without a request). Request and reading failures propagate.
QCoro::Task<std::optional<ApprovalBusinessCard>> fetchBusinessCard(kestrin::backend::ApiClient &client, Json instance);

}  // namespace kestrin::approval
