#include "app/approval/card/card_attachments.h"

#include "app/approval/card/card_value_texts.h"

namespace kestrin::approval {

namespace {

CardAttachment attachmentOf(const Json &entry, BusinessCardItem item)
{
    item.fileId = parseOptionalId(jsonAt(entry, "fileId"));
    return {std::move(item), firstTextOf(entry, {"fileUrl", "url"})};
}

}  // namespace

CardAttachment readPreApplyAttachment(const Json &entry)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(entry, "fileName"), QStringLiteral("-"));
    item.subtitle = textOrDefault(jsonAt(entry, "category"), QStringLiteral("附件"));
    return attachmentOf(entry, std::move(item));
}

CardAttachment readPaymentEvidence(const Json &entry)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(entry, "name"), QStringLiteral("-"));
    item.value = textOrDefault(jsonAt(entry, "status"));
    item.subtitle = textOrDefault(jsonAt(entry, "type"), QStringLiteral("附件"));
    return attachmentOf(entry, std::move(item));
}

CardAttachment readExpenseInvoice(const Json &entry)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(entry, "fileName"), QStringLiteral("-"));
    item.value = cardAmountTextOrDash(jsonAt(entry, "amount"));
    item.subtitle = textOrDefault(jsonAt(entry, "status"), QStringLiteral("附件"));
    return attachmentOf(entry, std::move(item));
}

}  // namespace kestrin::approval
