/*
 * Loads the cashier workbench's three lists and derives its figures and panel sizes. A load
 * announces itself, starts all three requests, collects every outcome and then replaces the lists
 * together or stores one error. A generation counter, raised by each load, decides whose outcome
 * counts when loads overlap. The free functions keep no state and work only from their arguments.
 */
#include "app/finance/cashier/cashier_workbench_state.h"

#include "app/backend/user_error_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QPointer>

#include <algorithm>

namespace kestrin::finance {

CashierMetrics cashierMetrics(const QList<FundAccount> &accounts, const QList<FundBalanceRow> &balances)
{
    CashierMetrics metrics;
    metrics.accounts = int(accounts.size());
    metrics.enabledAccounts = int(std::count_if(accounts.begin(), accounts.end(), [](const FundAccount &a) { return a.enable; }));
    // The member pointer lets one loop serve three figures. Each overflows on its own: an inflow
    // out of range leaves the other two sums intact.
    const auto sum = [&balances](Money FundBalanceRow::*figure) -> std::optional<Money> {
        Money total;
        try {
            for (const FundBalanceRow &row : balances)
                total += row.*figure;
        } catch (const kestrin::ui::MoneyOverflow &) {
            return std::nullopt;
        }
        return total;
    };
    metrics.endingBalance = sum(&FundBalanceRow::periodEndingBalance);
    metrics.inflow = sum(&FundBalanceRow::periodInAmount);
    metrics.outflow = sum(&FundBalanceRow::periodOutAmount);
    return metrics;
}

int cashierPanelHeight(int balanceRows)
{
    const int n = std::max(balanceRows, 0);
    // Up to three rows the minimum holds (3 rows: 210 + 58 + 2 = 270, so 322); four give 280 + 58
    // + 3 = 341.
    return std::max(322, 70 * n + 58 + std::max(n - 1, 0));
}

int visibleRecentRows(int bodyHeight, int journals)
{
    // A height of 319 gives 320 / 64 = 5 rows, 318 gives 4. The outer min comes last, so no
    // journals means 0 rows despite the floor of 1.
    return std::min(std::max((bodyHeight + 1) / 64, 1), std::max(journals, 0));
}

CashierWorkbenchState::CashierWorkbenchState(CashierRepositoryPtr repository, QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_cutoffDate(kestrin::ui::currentDateTime())
{
}

void CashierWorkbenchState::setCutoffDate(const QDateTime &date)
{
    m_cutoffDate = date;
    Q_EMIT changed();
}

QCoro::Task<> CashierWorkbenchState::load()
{
    // This object may be destroyed while a request is awaited, so the generation, the repository
    // and a guarded pointer are held as locals.
    const quint64 generation = ++m_generation;
    const CashierRepositoryPtr repository = m_repository;
    QPointer<CashierWorkbenchState> self = this;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    // Started together, awaited together.
    auto balances = repository->fetchFundBalances(true, kestrin::ui::formatDateYmd(m_cutoffDate), kCashierAccountPageSize);
    auto recent = repository->fetchRecentFundJournals(kRecentJournalLimit);
    auto accounts = repository->fetchFundAccounts(true, kCashierAccountPageSize);
    std::optional<QList<FundBalanceRow>> loadedBalances;
    std::optional<QList<FundJournalEntry>> loadedRecent;
    std::optional<QList<FundAccount>> loadedAccounts;
    std::exception_ptr failure;
    // Each is awaited even after one failed, so none is left running.
    try {
        loadedBalances = co_await std::move(balances);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        loadedRecent = co_await std::move(recent);
    } catch (...) {
        // The first failure in await order is the one shown, whichever request failed first in
        // time.
        failure = failure ? failure : std::current_exception();
    }
    try {
        loadedAccounts = co_await std::move(accounts);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    // From here members are reached only through self. An overtaken load leaves m_loading alone
    // too, since the newer load ends it.
    if (!self || generation != self->m_generation)
        co_return;
    if (failure) {
        self->m_errorText = kestrin::backend::userErrorText(failure);
    } else {
        // No failure means all three optionals are filled, so dereferencing them is sound.
        sortCashierAccounts(*loadedBalances);
        sortCashierAccounts(*loadedAccounts);
        self->m_balances = std::move(*loadedBalances);
        self->m_recentJournals = std::move(*loadedRecent);
        self->m_accounts = std::move(*loadedAccounts);
    }
    self->m_loading = false;
    Q_EMIT self->changed();
}

}  // namespace kestrin::finance
