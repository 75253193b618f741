/*
 * Decides whether a write whose answer was lost reached the server, by comparing the body that was
 * sent with what the server shows now. checkHeldCreates gathers the open keys under a prefix and
 * hands them one by one to checkHeldWrite, which runs readWriteOutcome and settles the ledger
 * entry only after that read succeeded. readWriteOutcome either reads one document by id or walks
 * the list, where heldRowShows judges a row. Ledger data is copied before a read suspends, because
 * the entry may be settled elsewhere in the meantime.
 */
#include "app/business/shared/held_write_check.h"

#include "app/backend/json_readers.h"
#include "app/business/shared/record_readers.h"

namespace kestrin::business {

namespace {

// Every member the row carries agrees with what was sent: the row is worth reading in full.
bool heldRowAgrees(const Json &sent, const Json &row)
{
    if (!sent.is_object() || !row.is_object())
        return false;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        const auto found = row.find(it.key());
        // A row may carry fewer members than the document, so a missing one does not speak against
        // it. With {"name":"A","note":"x"} sent, the row {"id":7,"name":"A"} still agrees, and
        // record 7 decides about the note.
        if (found == row.cend() || it.value().is_null())
            continue;
        if (it.value().is_structured() != found->is_structured())
            continue;  // a row may carry a name where the body sent rows, or the other way round
        if (!storedDocumentShows(it.value(), *found))
            return false;
    }
    return true;
}

Json heldStoredRecord(const Json &reply)
{
    return backend::asStringKeyedMap(backend::jsonAt(reply, "data"));
}

// Whether a listed row shows sent: the row itself, or the stored record of a row that agrees.
QCoro::Task<bool> heldRowShows(backend::ApiClientPtr client, Json sent, StoredDocumentReads reads, Json row)
{
    if (!reads.recordPath)
        co_return reads.rowShows ? reads.rowShows(sent, row) : storedDocumentShows(sent, row);
    const std::optional<qint64> id = parseIntOrNull(readMapField(row, "id"));
    // The comparison with the row comes before the request, so a row that already contradicts the
    // body costs no read of its record.
    if (!id || !heldRowAgrees(sent, row))
        co_return false;
    co_return storedDocumentShows(sent, heldStoredRecord(co_await backend::getJson(*client, reads.recordPath(*id))));
}

}  // namespace

bool storedDocumentShows(const Json &sent, const Json &stored)
{
    if (sent.is_object()) {
        if (!stored.is_object())
            return false;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            const auto found = stored.find(it.key());
            if (found == stored.cend()) {
                if (it.value().is_null())
                    continue;
                return false;
            }
            if (!storedDocumentShows(it.value(), *found))
                return false;
        }
        return true;
    }
    if (sent.is_array()) {
        // Arrays must match in length and position, while objects may hold members that were not
        // sent. Two rows sent against three stored fail here before any element is compared.
        if (!stored.is_array() || stored.size() != sent.size())
            return false;
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (!storedDocumentShows(sent[i], stored[i]))
                return false;
        return true;
    }
    return backend::recordShows(sent, stored);
}

QCoro::Task<HeldWriteCheck> readWriteOutcome(backend::ApiClientPtr client, Json sent, StoredDocumentReads reads,
                                             std::optional<qint64> documentId, std::optional<QSet<QString>> listedBefore)
{
    if (sent.is_object()) {
        for (const QString &instruction : std::as_const(reads.instructions))
            sent.erase(instruction.toStdString());
        // A create leaves the members it sends as null to the server, which may fill them (its id,
        // a code, a default); an edit's null clears the field, so the document must show none.
        if (!documentId)
            for (auto it = sent.begin(); it != sent.end();)
                it = it.value().is_null() ? sent.erase(it) : std::next(it);
    }
    if (documentId) {
        if (!reads.recordPath)
            throw backend::ApiException(QStringLiteral("无法读取该单据"));
        const Json record = heldStoredRecord(co_await backend::getJson(*client, reads.recordPath(*documentId)));
        if (storedDocumentShows(sent, record))
            co_return HeldWriteCheck{HeldWriteVerdict::written, documentId};
        co_return HeldWriteCheck{};
    }
    // Replaces what the caller knew with a set that is present but empty, so no listed id is
    // passed over.
    if (reads.matchingRowIsProof)
        listedBefore = QSet<QString>{};
    backend::CreatedList list = listOfReads(reads);
    // Client, body and reads are captured by value and passed by value, so each row's coroutine
    // owns what it uses while it waits for a record.
    const backend::RowShowsSent shows = [client, sent, reads](Json row) { return heldRowShows(client, sent, reads, std::move(row)); };
    const backend::CreateReadOutcome outcome =
        co_await backend::readWhetherCreated(client, std::move(list), shows, std::move(listedBefore));
    // A failed read is raised before the finding is looked at; otherwise it could end below as a
    // write that was not made.
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if (outcome.finding == backend::CreateFinding::undecided)
        throw backend::ApiException(backend::kEarlierTwinText);
    if (outcome.finding == backend::CreateFinding::written) {
        const std::optional<qint64> id = parseIntOrNull(Json(outcome.id.toStdString()));
        // The verdict stands without a usable id: text that does not parse, or a number that is
        // not above zero, leaves documentId empty.
        co_return HeldWriteCheck{HeldWriteVerdict::written, id && *id > 0 ? id : std::nullopt};
    }
    co_return HeldWriteCheck{};
}

backend::CreatedList listOfReads(const StoredDocumentReads &reads)
{
    backend::CreatedList list = reads.list;
    if (!list.rowsOf)
        list.rowsOf = [](const Json &reply) { return readResponseRecords(reply); };
    return list;
}

std::optional<QSet<QString>> listedBeforeOf(const backend::ChangeLedger &ledger, const QString &key)
{
    const backend::ChangeEntry *entry = ledger.entryFor(key);
    // A key without an entry and an entry without a recorded list both give none.
    return entry ? entry->listedBefore : std::nullopt;
}

QCoro::Task<std::optional<HeldWriteCheck>> checkHeldWrite(backend::ApiClientPtr client, QString key,
                                                          StoredDocumentReads reads, std::optional<qint64> documentId)
{
    const std::shared_ptr<backend::ChangeLedger> ledger = client->changes();
    const backend::ChangeEntry *entry = ledger->entryFor(key);
    if (!entry || entry->status != backend::ChangeStatus::outcomeUnknown || !entry->sent)
        co_return std::nullopt;
    // Copied now because entry points into the ledger, which other reads may change while this one
    // waits; entry is not used after the await.
    const Json sent = *entry->sent;
    const std::optional<QSet<QString>> listedBefore = entry->listedBefore;
    const quint64 begunAt = ledger->readBegins();
    HeldWriteCheck check;
    try {
        check = co_await readWriteOutcome(client, sent, std::move(reads), documentId, listedBefore);
    } catch (...) {
        // This also takes in a create left undecided, so the entry is not settled and a later
        // check can try again.
        co_return std::nullopt;
    }
    if (!ledger->settle(key, begunAt))
        co_return std::nullopt;  // another read decided it, or the space ended it
    co_return check;
}

QCoro::Task<> checkHeldCreates(backend::ApiClientPtr client, QString prefix, StoredDocumentReads reads)
{
    // The keys are collected before the first await, since each check may settle entries of the
    // same ledger. A key settled meanwhile does no harm: checkHeldWrite looks at its status again
    // and returns nothing.
    QStringList keys;
    for (const backend::ChangeEntry &entry : client->changes()->entriesWithPrefix(prefix))
        if (entry.status == backend::ChangeStatus::outcomeUnknown)
            for (const QString &key : entry.keys)
                if (key.startsWith(prefix))
                    keys.append(key);
    for (const QString &key : std::as_const(keys))
        co_await checkHeldWrite(client, key, reads);
}

}  // namespace kestrin::business
