// Attachment entries of business cards before their links are resolved.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/card/business_card.h"

#include <optional>

namespace kestrin::approval {

// An entry and the raw link it carries ("fileUrl", else "url").
struct CardAttachment
{
    BusinessCardItem item;
    std::optional<QString> link;
};

CardAttachment readPreApplyAttachment(const Json &entry);
CardAttachment readPaymentEvidence(const Json &entry);
CardAttachment readExpenseInvoice(const Json &entry);

}  // namespace kestrin::approval
