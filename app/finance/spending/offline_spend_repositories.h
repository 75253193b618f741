// The spend sources without a backend: built-in samples outside production, and the unavailable
// source of a production build, which refuses every call at once and sends nothing.
#pragma once

#include "app/finance/spending/spend_repository.h"

namespace kestrin::finance {

// Answers from demoSpendDocuments; keeps nothing that is created through it.
class DemoSpendRepository final : public SpendRepository
{
public:
    QCoro::Task<SpendDocumentList> fetchSpendDocuments() override;
    QCoro::Task<SpendDocumentDetail> fetchSpendDocumentDetail(qint64 id, FinanceSpendScene scene) override;
    QCoro::Task<Json> fetchSpendDraft(FinanceSpendScene scene, qint64 id) override;
    QCoro::Task<QList<OffsettableAdvance>> fetchOffsettableAdvances() override;
    QCoro::Task<> createSpendDocument(FinanceSpendScene scene, Json body, SpendChange change = {}) override;
    QCoro::Task<SpendAttachmentFile> uploadSpendAttachment(LocalSpendFile file, QString fileName, QString folder) override;
};

// Every call fails with sessionUnavailableError.
class UnavailableSpendRepository final : public SpendRepository
{
public:
    QCoro::Task<SpendDocumentList> fetchSpendDocuments() override;
    QCoro::Task<SpendDocumentDetail> fetchSpendDocumentDetail(qint64 id, FinanceSpendScene scene) override;
    QCoro::Task<Json> fetchSpendDraft(FinanceSpendScene scene, qint64 id) override;
    QCoro::Task<QList<OffsettableAdvance>> fetchOffsettableAdvances() override;
    QCoro::Task<> createSpendDocument(FinanceSpendScene scene, Json body, SpendChange change = {}) override;
    QCoro::Task<SpendAttachmentFile> uploadSpendAttachment(LocalSpendFile file, QString fileName, QString folder) override;
};

}  // namespace kestrin::finance
