// Where the party, contract, project and sales-order documents are read back, to decide a write
// whose answer was lost: the kind's list and one document by id.
#pragma once

#include "app/business/shared/held_write_check.h"

namespace kestrin::business {

// kind: "party", "contract", "project" or "sales-order" ("/biz/<kind>/page", "/biz/<kind>/<id>").
StoredDocumentReads businessDocumentReads(QStringView kind);

}  // namespace kestrin::business
