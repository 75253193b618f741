// The cashier workbench, tab "出纳" of the finance centre: the toolbar with the cut-off date, four
// figure cards, the accounts panel and the recent journals panel (side by side 6 : 5 from 880 wide,
// else stacked), or the error panel. Opens the journal screen on the finance navigator and the
// entry dialog, and reloads after them.
#pragma once

#include "app/finance/cashier/cashier_workbench_state.h"

#include <QCoroTask>
#include <QScrollArea>

class QBoxLayout;
class QProgressBar;

namespace kestrin::finance {

class CashierToolbar;

// Key "desktop-cashier-workbench"; the figure cards "desktop-cashier-metric-0" … "-3", the progress
// line "desktop-cashier-progress". Starts the first load.
class CashierWorkbench : public QScrollArea
{
    Q_OBJECT
public:
    explicit CashierWorkbench(CashierRepositoryPtr repository, QWidget *parent = nullptr);

    CashierWorkbenchState *state() const { return m_state; }
    bool panelsSideBySide() const { return m_sideBySide; }

    QCoro::Task<> pickCutoffDate();
    // The journal screen for all accounts or one; the workbench reloads when it closes.
    QCoro::Task<> openJournal(std::optional<qint64> accountId, std::optional<QString> accountLabel);
    // The entry dialog; the workbench reloads when it closes after a save.
    QCoro::Task<> openEntry(std::optional<qint64> accountId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState();
    void arrangePanels();

    CashierWorkbenchState *m_state;
    CashierToolbar *m_toolbar;
    QProgressBar *m_progress;
    QWidget *m_content = nullptr;  // the cards and panels, or the error panel
    QBoxLayout *m_panels = nullptr;
    bool m_sideBySide = false;
    // What the content shows, so that a load that changed nothing leaves it alone.
    struct Shown
    {
        std::optional<QString> error;
        QList<FundBalanceRow> balances;
        QList<FundJournalEntry> journals;
        QList<FundAccount> accounts;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> m_shown;
};

}  // namespace kestrin::finance
