// The sections of each kind of business card, from the fetched document (an empty map when the
// card is built from the link alone) and its already resolved list entries.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/business_source_link.h"
#include "app/approval/card/business_card.h"

#include <QList>

namespace kestrin::approval {

QList<BusinessCardSection> preApplyCardSections(const Json &document, const BusinessSourceLink &link,
                                                const QList<BusinessCardItem> &attachments);
QList<BusinessCardSection> personalAdvanceCardSections(const Json &document, const BusinessSourceLink &link);
QList<BusinessCardSection> paymentRequestCardSections(const Json &document, const QList<BusinessCardItem> &evidence);
QList<BusinessCardSection> expenseReimbursementCardSections(const Json &document, const BusinessSourceLink &link,
                                                            const QList<BusinessCardItem> &invoices);
QList<BusinessCardSection> projectCardSections(const Json &document, const BusinessSourceLink &link, const Json &plans);
QList<BusinessCardSection> contractCardSections(const Json &document, const BusinessSourceLink &link);
QList<BusinessCardSection> salesOrderCardSections(const Json &document, const BusinessSourceLink &link, const Json &plans);

}  // namespace kestrin::approval
