/*
 * Lets a form learn the fate of its own lost write even when another read settles the ledger entry
 * first.
 */
#include "app/business/shared/lost_write_read.h"

namespace kestrin::business {

QCoro::Task<std::optional<HeldWriteCheck>> readLostWrite(backend::ApiClientPtr client, QString key, Json sent,
                                                         StoredDocumentReads reads,
                                                         std::optional<QSet<QString>> listedBefore)
{
    // The ids listed before the send go with the entry that the check may settle.
    if (!listedBefore)
        listedBefore = listedBeforeOf(*client->changes(), key);
    std::optional<HeldWriteCheck> check = co_await checkHeldWrite(client, key, reads);
    // No check while the key is still held means the read failed, so it is not repeated; a key no
    // longer held was settled elsewhere, and only then is the second read worth making.
    if (!check && !client->changes()->isHeld(key)) {
        try {
            check = co_await readWriteOutcome(client, std::move(sent), std::move(reads), std::nullopt,
                                             std::move(listedBefore));
        } catch (...) {
            check.reset();
        }
    }
    co_return check;
}

}  // namespace kestrin::business
