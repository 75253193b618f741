// Where the party, contract, project and sales-order documents are read back, to decide a write
// whose answer was lost: the kind's list and one document by id.
#pragma once

#include "app/business/shared/held_write_check.h"

namespace kestrin::business {

// kind: "party", "contract", "project" or "sales-order" ("/biz/<kind>/page", "/biz/<kind>/<id>").
StoredDocumentReads businessDocumentReads(QStringView kind);
// The list a create of kind joins, for the read before it is sent; none for an edit.
std::optional<backend::CreatedList> createdListOf(QStringView kind, bool creating);

}  // namespace kestrin::business
