// The cashier screens' one road to their data: fund accounts with their balances, recent journals,
// pages of journals across accounts, one account's ledger, and manual journals. Live over the
// backend, demonstration from built-in samples, or unavailable; chosen once by
// createCashierRepository, by the same rule as the spend repository.
#pragma once

#include "app/backend/api_url.h"
#include "app/backend/written_reader.h"
#include "app/finance/cashier/cashier_records.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance {

// The filters of a journal page or a ledger page. Dates are yyyy-MM-dd (empty: no bound); the
// keyword comes trimmed; status only filters the journal page (empty: any).
struct JournalQuery
{
    QString startDate;
    QString endDate;
    QString keyword;
    int pageNumber = 0;
    int pageSize = 20;
    QString status;
};

inline constexpr int kRecentJournalLimit = 8;
inline constexpr int kCashierAccountPageSize = 100;

// A journal entry being recorded is held in the space's change ledger under
// "fund-journal:new:<digest of the entry>": the same entry cannot go twice while its outcome is
// unknown; another one can. The newest journals read afterwards settle it.
QString fundJournalChangeKey(const FundJournalDraft &draft);
// Whether a journal read back shows every field of the entry body that was sent (status and
// source aside, which the server sets).
bool journalShowsSentEntry(const Json &sent, const FundJournalEntry &journal);

class CashierRepository
{
public:
    virtual ~CashierRepository() = default;

    // owner waits for the outcome; once it has gone, the outcome is told over the window.
    virtual QCoro::Task<> createFundJournal(FundJournalDraft draft, QPointer<const QObject> owner = {}) = 0;
    virtual QCoro::Task<FundJournalPage> fetchFundJournalPage(JournalQuery query) = 0;
    // The latest journals of any status, in the order received.
    virtual QCoro::Task<QList<FundJournalEntry>> fetchRecentFundJournals(int limit) = 0;
    virtual QCoro::Task<QList<FundBalanceRow>> fetchFundBalances(bool enabledOnly, QString endDate, int pageSize) = 0;
    virtual QCoro::Task<QList<FundAccount>> fetchFundAccounts(bool enabledOnly, int pageSize) = 0;
    virtual QCoro::Task<AccountLedgerPage> fetchAccountLedger(qint64 cashAccountId, JournalQuery query) = 0;
    // Whether a journal whose answer was lost was recorded: the newest journals, read now, less
    // those listed before it was sent, compared with every field sent. Here: undecided.
    virtual QCoro::Task<kestrin::backend::CreateReadOutcome> readLostJournal(FundJournalDraft draft);
};

using CashierRepositoryPtr = std::shared_ptr<CashierRepository>;

// Every call fails at once with sessionUnavailableError and sends nothing.
class UnavailableCashierRepository final : public CashierRepository
{
public:
    QCoro::Task<> createFundJournal(FundJournalDraft draft, QPointer<const QObject> owner = {}) override;
    QCoro::Task<FundJournalPage> fetchFundJournalPage(JournalQuery query) override;
    QCoro::Task<QList<FundJournalEntry>> fetchRecentFundJournals(int limit) override;
    QCoro::Task<QList<FundBalanceRow>> fetchFundBalances(bool enabledOnly, QString endDate, int pageSize) override;
    QCoro::Task<QList<FundAccount>> fetchFundAccounts(bool enabledOnly, int pageSize) override;
    QCoro::Task<AccountLedgerPage> fetchAccountLedger(qint64 cashAccountId, JournalQuery query) override;
};

// Live when the session has a base URL; without one, the demonstration source outside production
// and the unavailable one in production.
CashierRepositoryPtr createCashierRepository(const kestrin::backend::SessionStore &store,
                                             bool production = kestrin::backend::isProductionBuild());

}  // namespace kestrin::finance
