// The read a form runs for its own write whose answer was lost.
#pragma once

#include "app/business/shared/held_write_check.h"

namespace kestrin::business {

// Decides key's write: checkHeldWrite, which settles the ledger entry; when another read settled
// it first, the same read once more, so this form still learns what the server holds. None when
// a read failed: the entry stays held. listedBefore: the ids the list showed before a create was
// sent, which the second read passes over (held_write_check.h).
QCoro::Task<std::optional<HeldWriteCheck>> readLostWrite(backend::ApiClientPtr client, QString key, Json sent,
                                                         StoredDocumentReads reads,
                                                         std::optional<QSet<QString>> listedBefore = std::nullopt);

}  // namespace kestrin::business
