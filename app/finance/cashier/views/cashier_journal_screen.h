// The fund journal screen, pushed over the finance centre: all accounts' journals or one account's
// ledger over a date range, with the filter bar, the table and the pagination bar, and "新增流水".
#pragma once

#include "app/finance/cashier/cashier_journal_state.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class CashierPanel;
class JournalPagination;
class JournalTableView;

// Key "desktop-cashier-journal-page". Header: back "desktop-cashier-journal-back" (pops the
// screen), title "desktop-cashier-journal-title", "刷新" "desktop-cashier-journal-refresh", "新增流水"
// "desktop-cashier-journal-add". Filters "desktop-cashier-journal-filters": the range button
// "desktop-cashier-journal-date-range", the account choice "desktop-cashier-account-" + id (0 for
// all), the keyword "desktop-cashier-journal-keyword", "查询" "desktop-cashier-journal-search",
// "重置" "desktop-cashier-journal-reset". The panel's subtitle "desktop-cashier-journal-subtitle".
class CashierJournalScreen : public QWidget
{
    Q_OBJECT
public:
    // Starts the first load.
    CashierJournalScreen(CashierRepositoryPtr repository, QList<FundAccount> accounts, std::optional<qint64> accountId,
                         std::optional<QString> accountLabel, QWidget *parent = nullptr);

    CashierJournalState *state() const { return m_state; }
    QComboBox *accountChoice() const { return m_account; }

    QCoro::Task<> pickDateRange();
    // The entry dialog on the selected account; the current page reloads after a save.
    QCoro::Task<> openEntryDialog();

private:
    // An account the list does not offer (disabled or gone), by its name where known.
    QString unlistedAccountText(qint64 id) const;
    void showState();
    void showBody();

    CashierJournalState *m_state;
    qint64 m_openedAccountId;
    std::optional<QString> m_openedAccountLabel;
    QPushButton *m_refresh;
    QProgressBar *m_progress;
    QPushButton *m_dateRange;
    QComboBox *m_account;
    QLineEdit *m_keyword;
    QPushButton *m_search;
    QPushButton *m_reset;
    CashierPanel *m_panel;
    QWidget *m_body = nullptr;
    JournalTableView *m_table = nullptr;
    JournalPagination *m_pagination = nullptr;
};

}  // namespace kestrin::finance
