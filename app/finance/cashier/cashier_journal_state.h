// The fund journal screen's state: the filters (account, date range, keyword), paging, and the
// result of the last good load: a page of journals across accounts, or one account's ledger.
#pragma once

#include "app/finance/cashier/cashier_repository.h"
#include "app/finance/cashier/journal_date_range.h"

#include <QObject>

#include <optional>

namespace kestrin::finance {

// One line of the journal table, from a ledger line or a journal.
struct JournalTableRow
{
    QString date;
    QString account;  // empty for ledger lines
    QString counterparty;
    QString remark;
    Money income;
    Money expense;
    std::optional<Money> balance;  // ledger lines only

    bool operator==(const JournalTableRow &) const = default;
};

JournalTableRow journalTableRow(const AccountLedgerRow &row);
// The amount under income for "IN", else under expense.
JournalTableRow journalTableRow(const FundJournalEntry &entry);

// total ÷ pageSize rounded up when total > 0, else 1.
int journalPageCount(qint64 total, int pageSize);

inline constexpr int kDefaultJournalPageSize = 20;

class CashierJournalState : public QObject
{
    Q_OBJECT
public:
    // The range starts as this month (by the clock); the first load is the view's to start.
    CashierJournalState(CashierRepositoryPtr repository, QList<FundAccount> accounts, std::optional<qint64> accountId,
                        QObject *parent = nullptr);

    const CashierRepositoryPtr &repository() const { return m_repository; }
    const QList<FundAccount> &accounts() const { return m_accounts; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<qint64> &accountId() const { return m_accountId; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    const kestrin::ui::DateRange &dateRange() const { return m_dateRange; }
    const QString &keyword() const { return m_keyword; }
    const std::optional<FundJournalPage> &journalPage() const { return m_journalPage; }
    const std::optional<AccountLedgerPage> &ledger() const { return m_ledger; }

    // All accounts while no account (or an id below 1) is chosen; the chosen filter decides, not
    // the last query.
    bool allAccountsMode() const { return !m_accountId || *m_accountId < 1; }
    // The total of the current mode's result (0 without one).
    qint64 total() const;
    int pageCount() const { return journalPageCount(total(), m_pageSize); }
    QList<JournalTableRow> rows() const;
    // "共 n 条 · 全部资金账户", "按账户和日期查询资金流水" or "共 n 条 · 收入 … · 支出 …".
    QString subtitle() const;

    // These only store; the next load applies them.
    void setAccountId(std::optional<qint64> accountId);
    void setDateRange(const kestrin::ui::DateRange &range);
    void setKeyword(const QString &keyword);

    // Only the latest load started writes its result and ends loading; a failure keeps the
    // previous result and page.
    QCoro::Task<> load(bool resetPage = false);
    // Ignored while loading or outside 0 … pageCount − 1.
    void goToPage(int page);
    // A size other than the current one goes to page 0 and loads.
    void changePageSize(int size);
    // The opening account, page 0, 20 rows, this month, no keyword; then a load.
    void resetFilters();

Q_SIGNALS:
    void changed();

private:
    CashierRepositoryPtr m_repository;
    QList<FundAccount> m_accounts;
    std::optional<qint64> m_initialAccountId;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::optional<qint64> m_accountId;
    int m_page = 0;
    int m_pageSize = kDefaultJournalPageSize;
    kestrin::ui::DateRange m_dateRange;
    QString m_keyword;
    std::optional<FundJournalPage> m_journalPage;
    std::optional<AccountLedgerPage> m_ledger;
    quint64 m_generation = 0;
};

}  // namespace kestrin::finance
