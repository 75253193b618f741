// The cashier endpoints of the backend over one client, kept for the repository's life.
#pragma once

#include "app/backend/api_client.h"
#include "app/finance/cashier/cashier_repository.h"

#include <QHash>
#include <QSet>

namespace kestrin::finance {

class HttpCashierRepository final : public CashierRepository
{
public:
    explicit HttpCashierRepository(kestrin::backend::ApiClientPtr client);

    QCoro::Task<> createFundJournal(FundJournalDraft draft, QPointer<const QObject> owner = {}) override;
    QCoro::Task<FundJournalPage> fetchFundJournalPage(JournalQuery query) override;
    QCoro::Task<QList<FundJournalEntry>> fetchRecentFundJournals(int limit) override;
    QCoro::Task<QList<FundBalanceRow>> fetchFundBalances(bool enabledOnly, QString endDate, int pageSize) override;
    QCoro::Task<QList<FundAccount>> fetchFundAccounts(bool enabledOnly, int pageSize) override;
    QCoro::Task<AccountLedgerPage> fetchAccountLedger(qint64 cashAccountId, JournalQuery query) override;
    QCoro::Task<kestrin::backend::CreateReadOutcome> readLostJournal(FundJournalDraft draft) override;

private:
    kestrin::backend::ApiClientPtr m_client;
    // What each lost journal's list showed before it was sent, kept past its ledger entry: a page
    // read may settle the entry before the form checks again.
    QHash<QString, QSet<QString>> m_journalsListedBefore;
};

}  // namespace kestrin::finance
