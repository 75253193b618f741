// The spend endpoints of the backend over one client, kept for the repository's life.
#pragma once

#include "app/backend/api_client.h"
#include "app/finance/spending/spend_repository.h"

namespace kestrin::finance {

// Serves the spend operations through one API client held for the object's whole life. Each
// operation copies the client pointer before it waits and touches no member afterwards, so a
// request already under way does not reach back into the repository.
class HttpSpendRepository final : public SpendRepository
{
public:
    explicit HttpSpendRepository(kestrin::backend::ApiClientPtr client);

    QCoro::Task<SpendDocumentList> fetchSpendDocuments() override;
    QCoro::Task<kestrin::backend::CreateReadOutcome> readLostCreate(FinanceSpendScene scene, Json sent,
                                                                  std::optional<QSet<QString>> listedBefore,
                                                                     std::optional<qint64> sentAtMs) override;
    QCoro::Task<SpendDocumentDetail> fetchSpendDocumentDetail(qint64 id, FinanceSpendScene scene) override;
    QCoro::Task<Json> fetchSpendDraft(FinanceSpendScene scene, qint64 id) override;
    QCoro::Task<QList<OffsettableAdvance>> fetchOffsettableAdvances() override;
    // Leaving out the change means a new document: the implementation then makes a unique key
    // itself. To repeat or update an earlier change, the caller has to name its key.
    QCoro::Task<> createSpendDocument(FinanceSpendScene scene, Json body, SpendChange change = {}) override;
    QCoro::Task<SpendAttachmentFile> uploadSpendAttachment(LocalSpendFile file, QString fileName, QString folder) override;

    const kestrin::backend::ApiClientPtr &client() const { return m_client; }

private:
    kestrin::backend::ApiClientPtr m_client;
};

}  // namespace kestrin::finance
