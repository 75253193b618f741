// The cashier source without a backend outside production: four sample accounts with their
// balances and four sample journals, shared by the whole process and made on first use (at the
// clock's "now"). Reads answer after 120 ms, a create after 180 ms; a created journal goes first
// and moves its account's figures. Nothing is written to disk.
#pragma once

#include "app/finance/cashier/cashier_repository.h"

namespace kestrin::finance {

struct DemoCashierData
{
    QList<FundAccount> accounts;
    QList<FundBalanceRow> balances;
    QList<FundJournalEntry> journals;  // created ones first, newest first
};

// The process-wide samples, made on first use.
DemoCashierData &demoCashierData();
// Forgets the samples and what was created, so the next use makes them afresh (tests).
void resetDemoCashierData();

// Journals passing the dates (as yyyy-MM-dd texts), the status and the keyword (in counterparty and
// remark), greatest business-date text first (ties: greatest id), then the requested page.
FundJournalPage demoJournalPage(const QList<FundJournalEntry> &journals, const JournalQuery &query);
// One account's journals between the dates (first ten characters of the business date) matching
// the keyword in counterparty, remark or journal number, oldest first, with the running balance
// from the account's opening balance over all of them; then the requested page.
AccountLedgerPage demoAccountLedger(const DemoCashierData &data, qint64 cashAccountId, const JournalQuery &query);
// Puts the draft's journal first and moves its account's balance row.
void addDemoJournal(DemoCashierData &data, const FundJournalDraft &draft);

class DemoCashierRepository final : public CashierRepository
{
public:
    static constexpr int kReadDelayMs = 120;
    static constexpr int kCreateDelayMs = 180;

    QCoro::Task<> createFundJournal(FundJournalDraft draft, QPointer<const QObject> owner = {}) override;
    QCoro::Task<FundJournalPage> fetchFundJournalPage(JournalQuery query) override;
    QCoro::Task<QList<FundJournalEntry>> fetchRecentFundJournals(int limit) override;
    QCoro::Task<QList<FundBalanceRow>> fetchFundBalances(bool enabledOnly, QString endDate, int pageSize) override;
    QCoro::Task<QList<FundAccount>> fetchFundAccounts(bool enabledOnly, int pageSize) override;
    QCoro::Task<AccountLedgerPage> fetchAccountLedger(qint64 cashAccountId, JournalQuery query) override;
};

}  // namespace kestrin::finance
