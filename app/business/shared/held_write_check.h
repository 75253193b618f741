// The read that decides a business write whose answer was lost. The write may have been made, so
// its ledger entry stays until a read begun after the loss shows the document as the server holds
// it: the document by id for an edit; for a create, every page of its kind's list (through
// backend::readWhetherCreated), and the stored record of each listed document whose row agrees with
// what was sent and that the list did not show before the send. Written means such a stored
// document shows every field of the body that was sent.
#pragma once

#include "app/backend/api_client.h"
#include "app/backend/change_ledger.h"
#include "app/backend/written_reader.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace kestrin::business {

using backend::Json;

// Where the documents of one kind are read back.
struct StoredDocumentReads
{
    // The kind's list; its rows are read as business lists carry them unless it says otherwise.
    backend::CreatedList list;
    std::function<QString(qint64)> recordPath;     // one stored document; none when a list row is the whole record
    // Members of a body that ask for something rather than name a field of the document (an
    // application's "submit"): the document does not carry them, so they are not compared.
    QStringList instructions;
    // For a list whose rows are all there is to read and carry the document under other names:
    // whether a row shows what was sent. Unset, a row shows it when it shows every sent field.
    std::function<bool(const Json &sent, const Json &row)> rowShows;
    // A row that shows the write is its proof, never an earlier twin: the write changes a row the
    // list already shows (a bind, a started task), or the list's rows carry no id to tell an
    // earlier identical one by (a milestone's progress log).
    bool matchingRowIsProof = false;
};

enum class HeldWriteVerdict { written, notWritten };

struct HeldWriteCheck
{
    HeldWriteVerdict verdict = HeldWriteVerdict::notWritten;
    std::optional<qint64> documentId;  // the document that shows the write
};

// Whether a stored document shows every field of a sent body. A member sent as null counts as
// shown by a document that leaves it out.
bool storedDocumentShows(const Json &sent, const Json &stored);

// Reads, as the server holds it now, whether a stored document shows sent: the document of
// documentId, else the list, passing over the ids listedBefore (backend::readWhetherCreated). A
// failed read reaches the caller, and so does a create left undecided (kEarlierTwinText).
QCoro::Task<HeldWriteCheck> readWriteOutcome(backend::ApiClientPtr client, Json sent, StoredDocumentReads reads,
                                             std::optional<qint64> documentId = std::nullopt,
                                             std::optional<QSet<QString>> listedBefore = std::nullopt);

// The list of reads as the read before a create and the check after a lost one both read it: its
// rows as business lists carry them unless the list says otherwise.
backend::CreatedList listOfReads(const StoredDocumentReads &reads);

// The ids key's create listed before it was sent, while the ledger holds it: what a form keeps for
// its own later checks, since another read may settle the entry first.
std::optional<QSet<QString>> listedBeforeOf(const backend::ChangeLedger &ledger, const QString &key);

// When key's write has an unknown outcome: reads, begun now, whether it was made (the document of
// documentId for an edit, the list for a create), settles the entry and says what it found.
// Nothing, and the entry stays, when key holds no unknown outcome or a read failed.
QCoro::Task<std::optional<HeldWriteCheck>> checkHeldWrite(backend::ApiClientPtr client, QString key,
                                                          StoredDocumentReads reads,
                                                          std::optional<qint64> documentId = std::nullopt);

// Runs checkHeldWrite for every create under prefix ("create:project:") whose outcome is unknown:
// what a list read calls once it has shown its rows. Failed reads leave their entries held.
QCoro::Task<> checkHeldCreates(backend::ApiClientPtr client, QString prefix, StoredDocumentReads reads);

}  // namespace kestrin::business
