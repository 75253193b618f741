// The spend tab's one road to its data: the merged document list, one document's detail, the saved
// data of a document re-opened in its form, the advances open for offset, the three creates and
// the attachment upload. Live over the backend, demonstration from built-in samples, or
// unavailable; chosen once by createSpendRepository.
#pragma once

#include "app/backend/api_url.h"
#include "app/backend/written_reader.h"
#include "app/finance/spending/spend_records.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>

namespace kestrin::backend {
class ChangeLedger;
class SessionStore;
}

namespace kestrin::finance {

// One kind's list that failed while others loaded.
struct SpendListFailure
{
    FinanceSpendScene scene;
    std::exception_ptr error;
};

// The merged list, newest first, and the error of each kind that failed to load.
struct SpendDocumentList
{
    QList<SpendDocument> documents;
    QList<SpendListFailure> failures;
};

// A picked file, streamed from disk when uploaded.
struct LocalSpendFile
{
    QString path;
    qint64 size = 0;

    bool operator==(const LocalSpendFile &) const = default;
};

// The server's record of an uploaded attachment.
struct SpendAttachmentFile
{
    Json id;  // as the server sent it
    QString url;
    QString name;
};

inline constexpr const char *kPaymentEvidenceFolder = "financial/payment/evidence";
inline constexpr const char *kReimbursementInvoiceFolder = "financial/expense-reimbursement/invoice";

// "/financial/expense-reimbursement", "/financial/payment", "/financial/personal-advance".
QString spendEndpoint(FinanceSpendScene scene);

// The key a spend save is held under in the space's change ledger: "spend:<kind path>:<id>" for a
// saved document opened again, "spend:<kind path>:new-<form>" for a new one (one per open form).
QString spendChangeKey(FinanceSpendScene scene, const QString &document);
// "spend:<kind path>:create": what every create of scene is held under besides its form's key, so
// that a form of the kind opened later sees a create of unknown outcome and does not send its twin.
QString spendCreateKindKey(FinanceSpendScene scene);

// What a save names for the ledger: the key, the action as the window names it, and the form
// waiting for the outcome.
struct SpendChange
{
    QString key;
    QString action;
    QPointer<const QObject> owner;
    bool newDocument = false;  // a create: its kind's ids are read before it is sent
};

// Whether a document read back shows every field a save sent. "submit" is what the save asked
// for, not a field; members sent empty (null) may be left out of the record.
bool spendDocumentShows(Json sent, const Json &read);

class SpendRepository
{
public:
    SpendRepository();
    virtual ~SpendRepository();

    // The ledger the saves are held in: the signed-in space's for the live repository.
    const std::shared_ptr<kestrin::backend::ChangeLedger> &changes() const { return m_changes; }

    // Fails only when nothing loaded and a kind failed: with the first failure in the order
    // reimbursement, payment, advance.
    virtual QCoro::Task<SpendDocumentList> fetchSpendDocuments() = 0;
    // Whether a new document of scene whose answer was lost was made: its kind's list read newest
    // first, down to the documents from before sentAtMs, passing over the ids listedBefore; a row
    // whose list fields show the sent ones has its document compared with sent (spendDocumentShows).
    // Here, with no list to read: undecided.
    virtual QCoro::Task<kestrin::backend::CreateReadOutcome> readLostCreate(FinanceSpendScene scene, Json sent,
                                                                          std::optional<QSet<QString>> listedBefore,
                                                                          std::optional<qint64> sentAtMs);
    virtual QCoro::Task<SpendDocumentDetail> fetchSpendDocumentDetail(qint64 id, FinanceSpendScene scene) = 0;
    // The document as saved; an answer whose data is no object, or an empty one, fails ("未读取到单据内容").
    virtual QCoro::Task<Json> fetchSpendDraft(FinanceSpendScene scene, qint64 id) = 0;
    virtual QCoro::Task<QList<OffsettableAdvance>> fetchOffsettableAdvances() = 0;
    // Saves (body "submit" false) or submits the document; reads nothing of the answer.
    virtual QCoro::Task<> createSpendDocument(FinanceSpendScene scene, Json body, SpendChange change = {}) = 0;
    virtual QCoro::Task<SpendAttachmentFile> uploadSpendAttachment(LocalSpendFile file, QString fileName, QString folder) = 0;

    QCoro::Task<Json> fetchPersonalAdvanceDraft(qint64 id) { return fetchSpendDraft(FinanceSpendScene::personalAdvance, id); }
    QCoro::Task<Json> fetchPaymentRequestDraft(qint64 id) { return fetchSpendDraft(FinanceSpendScene::paymentRequest, id); }
    QCoro::Task<Json> fetchExpenseReimbursementDraft(qint64 id)
    {
        return fetchSpendDraft(FinanceSpendScene::expenseReimbursement, id);
    }
    QCoro::Task<> createPersonalAdvance(Json body) { return createSpendDocument(FinanceSpendScene::personalAdvance, std::move(body)); }
    QCoro::Task<> createPaymentRequest(Json body) { return createSpendDocument(FinanceSpendScene::paymentRequest, std::move(body)); }
    QCoro::Task<> createExpenseReimbursement(Json body)
    {
        return createSpendDocument(FinanceSpendScene::expenseReimbursement, std::move(body));
    }

protected:
    std::shared_ptr<kestrin::backend::ChangeLedger> m_changes;
};

using SpendRepositoryPtr = std::shared_ptr<SpendRepository>;

// Live when the session has a base URL; without one, the demonstration source outside production
// and the unavailable one in production.
SpendRepositoryPtr createSpendRepository(const kestrin::backend::SessionStore &store,
                                         bool production = kestrin::backend::isProductionBuild());

}  // namespace kestrin::finance
