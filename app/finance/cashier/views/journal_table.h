// The journal table, model and view: all accounts (日期, 资金账户, 对方名称, 摘要, 收入, 支出) or one
// account's ledger (日期, 对方名称, 摘要, 收入, 支出, 余额), one line per row cut with an ellipsis, "-"
// for a zero income or expense, the balance always; the counterparty's whole text as a tooltip
// (after 350 ms) only when its cell cuts it.
#pragma once

#include "app/finance/cashier/cashier_journal_state.h"

#include <QAbstractTableModel>
#include <QTableView>

class QTimer;

namespace kestrin::finance {

class JournalTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit JournalTableModel(QObject *parent = nullptr);

    // A refresh with the same rows and mode changes nothing.
    void setRows(const QList<JournalTableRow> &rows, bool allAccounts);
    bool allAccounts() const { return m_allAccounts; }
    // The flex widths of the columns of the mode.
    QList<int> columnFlex() const;
    int counterpartyColumn() const { return m_allAccounts ? 2 : 1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<JournalTableRow> m_rows;
    bool m_allAccounts = true;
};

// Key "desktop-cashier-journal-responsive-table".
class JournalTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kToolTipDelayMs = 350;

    explicit JournalTableView(QWidget *parent = nullptr);
    JournalTableModel *journalModel() const { return m_model; }
    void setRows(const QList<JournalTableRow> &rows, bool allAccounts);
    // The counterparty's whole text when the cell at the viewport point cuts it, else nothing.
    QString cutTextAt(QPoint viewportPoint) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void fitColumns();
    void fitHeight();

    JournalTableModel *m_model;
    QTimer *m_toolTipTimer;
    QPoint m_hoverPoint;
};

}  // namespace kestrin::finance
