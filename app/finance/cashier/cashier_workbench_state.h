// The cashier workbench's state: the cut-off date, the balance rows, the recent journals and the
// enabled accounts of the last good load, loading and the error of the last failed one; plus the
// figures and panel sizes the page derives from them.
#pragma once

#include "app/finance/cashier/cashier_repository.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace kestrin::finance {

struct CashierMetrics
{
    int enabledAccounts = 0;
    int accounts = 0;
    // None when the sum leaves the range of amounts.
    std::optional<Money> endingBalance;
    std::optional<Money> inflow;
    std::optional<Money> outflow;
};

// Counts over the accounts, sums over the balance rows (0.00 when empty).
CashierMetrics cashierMetrics(const QList<FundAccount> &accounts, const QList<FundBalanceRow> &balances);
// Both panels' height for n balance rows: max(322, 70n + 58 + max(n − 1, 0)).
int cashierPanelHeight(int balanceRows);
// Recent rows shown in a body of this height: floor((H + 1) / 64), at least 1, at most all.
int visibleRecentRows(int bodyHeight, int journals);
inline constexpr int kCashierSideBySideWidth = 880;

class CashierWorkbenchState : public QObject
{
    Q_OBJECT
public:
    explicit CashierWorkbenchState(CashierRepositoryPtr repository, QObject *parent = nullptr);

    const CashierRepositoryPtr &repository() const { return m_repository; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QDateTime &cutoffDate() const { return m_cutoffDate; }
    const QList<FundBalanceRow> &balances() const { return m_balances; }
    const QList<FundJournalEntry> &recentJournals() const { return m_recentJournals; }
    const QList<FundAccount> &accounts() const { return m_accounts; }

    // A new cut-off date (no load of its own).
    void setCutoffDate(const QDateTime &date);
    // The three requests at once. Only the latest load started writes its results and ends
    // loading; a failure keeps the lists of the last good load.
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    CashierRepositoryPtr m_repository;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    QDateTime m_cutoffDate;
    QList<FundBalanceRow> m_balances;
    QList<FundJournalEntry> m_recentJournals;
    QList<FundAccount> m_accounts;
    quint64 m_generation = 0;
};

}  // namespace kestrin::finance
