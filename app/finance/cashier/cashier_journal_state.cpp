#include "app/finance/cashier/cashier_journal_state.h"

#include "app/backend/user_error_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace kestrin::finance {

JournalTableRow journalTableRow(const AccountLedgerRow &row)
{
    return {row.businessDate, QString(), row.counterparty, row.remark, row.incomeAmount, row.expenseAmount, row.balance};
}

JournalTableRow journalTableRow(const FundJournalEntry &entry)
{
    const bool in = entry.direction == QLatin1String(kDirectionIn);
    return {entry.businessDate, entry.accountCode, entry.counterparty, entry.remark,
            in ? entry.amount : Money(), in ? Money() : entry.amount, std::nullopt};
}

int journalPageCount(qint64 total, int pageSize)
{
    return backend::pageCountFor(total, pageSize);
}

CashierJournalState::CashierJournalState(CashierRepositoryPtr repository, QList<FundAccount> accounts,
                                         std::optional<qint64> accountId, QObject *parent)
    : QObject(parent),
      m_repository(std::move(repository)),
      m_accounts(std::move(accounts)),
      m_initialAccountId(accountId),
      m_accountId(accountId),
      m_dateRange(thisMonthRange(kestrin::ui::currentDateTime().date()))
{
}

qint64 CashierJournalState::total() const
{
    if (allAccountsMode())
        return m_journalPage ? m_journalPage->total : 0;
    return m_ledger ? m_ledger->total : 0;
}

QList<JournalTableRow> CashierJournalState::rows() const
{
    QList<JournalTableRow> rows;
    if (allAccountsMode() && m_journalPage)
        for (const FundJournalEntry &entry : m_journalPage->data)
            rows.append(journalTableRow(entry));
    if (!allAccountsMode() && m_ledger)
        for (const AccountLedgerRow &row : m_ledger->rows)
            rows.append(journalTableRow(row));
    return rows;
}

QString CashierJournalState::subtitle() const
{
    if (allAccountsMode())
        return QStringLiteral("共 %1 条 · 全部资金账户").arg(total());
    if (!m_ledger)
        return QStringLiteral("按账户和日期查询资金流水");
    return QStringLiteral("共 %1 条 · 收入 %2 · 支出 %3")
        .arg(m_ledger->total)
        .arg(kestrin::ui::formatAmount(m_ledger->periodIncome), kestrin::ui::formatAmount(m_ledger->periodExpense));
}

void CashierJournalState::setAccountId(std::optional<qint64> accountId)
{
    m_accountId = accountId;
    Q_EMIT changed();
}

void CashierJournalState::setDateRange(const kestrin::ui::DateRange &range)
{
    m_dateRange = range;
    Q_EMIT changed();
}

void CashierJournalState::setKeyword(const QString &keyword)
{
    m_keyword = keyword;
}

QCoro::Task<> CashierJournalState::load(bool resetPage)
{
    const quint64 generation = ++m_generation;
    const CashierRepositoryPtr repository = m_repository;
    QPointer<CashierJournalState> self = this;
    m_errorText.reset();
    m_loading = true;
    if (resetPage)
        m_page = 0;
    Q_EMIT changed();
    JournalQuery query;
    query.startDate = kestrin::ui::formatDateYmd(m_dateRange.start);
    query.endDate = kestrin::ui::formatDateYmd(m_dateRange.end);
    query.keyword = m_keyword.trimmed();
    query.pageNumber = m_page;
    query.pageSize = m_pageSize;
    const bool allAccounts = allAccountsMode();
    std::optional<FundJournalPage> journalPage;
    std::optional<AccountLedgerPage> ledger;
    std::exception_ptr failure;
    try {
        if (allAccounts) {
            query.status = QString::fromLatin1(kApprovedStatus);
            journalPage = co_await repository->fetchFundJournalPage(query);
        } else {
            ledger = co_await repository->fetchAccountLedger(*m_accountId, query);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != self->m_generation)
        co_return;
    if (failure) {
        self->m_errorText = kestrin::backend::userErrorText(failure);
    } else {
        const qint64 answered = journalPage ? journalPage->pageNumber : ledger->pageNumber;
        self->m_page = int(std::clamp<qint64>(answered, 0, std::numeric_limits<int>::max()));
        self->m_journalPage = std::move(journalPage);
        self->m_ledger = std::move(ledger);
    }
    self->m_loading = false;
    Q_EMIT self->changed();
}

void CashierJournalState::goToPage(int page)
{
    if (m_loading || page < 0 || page >= pageCount())
        return;
    m_page = page;
    load();
}

void CashierJournalState::changePageSize(int size)
{
    if (size == m_pageSize || size <= 0)
        return;
    m_pageSize = size;
    m_page = 0;
    load();
}

void CashierJournalState::resetFilters()
{
    m_accountId = m_initialAccountId;
    m_page = 0;
    m_pageSize = kDefaultJournalPageSize;
    m_dateRange = thisMonthRange(kestrin::ui::currentDateTime().date());
    m_keyword.clear();
    load();
}

}  // namespace kestrin::finance
