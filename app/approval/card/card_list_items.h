// List entries of project and sales-order cards: receivable plans, milestones and order lines.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/card/business_card.h"
#include "app/backend/api_client.h"

namespace kestrin::approval {

BusinessCardItem receivablePlanItem(const Json &plan);
BusinessCardItem milestoneItem(const Json &milestone);
BusinessCardItem orderLineItem(const Json &line);

// The query with "pageNumber" "0" and "pageSize" "50" (replacing equal keys).
kestrin::backend::QueryMap relatedPageQuery(kestrin::backend::QueryMap query);

}  // namespace kestrin::approval
