// The pieces of the cashier workbench page: the toolbar, a figure card, the accounts panel with
// one row per balance row, and the recent journals panel showing as many rows as fit.
#pragma once

#include "app/finance/cashier/cashier_records.h"

#include <QFrame>

#include <functional>

class QPushButton;

namespace kestrin::finance {

class CashierPanel;

// Key "desktop-cashier-toolbar": wallet tile, title, "截止 " + date ("desktop-cashier-balance-date"),
// "刷新" ("desktop-cashier-refresh"), "日记账" ("desktop-cashier-open-journal") and "收支录入"
// ("desktop-cashier-add-entry"). The date button and "刷新" are disabled while loading.
class CashierToolbar : public QFrame
{
    Q_OBJECT
public:
    explicit CashierToolbar(QWidget *parent = nullptr);
    void setState(bool loading, const QDateTime &cutoffDate);

Q_SIGNALS:
    void pickCutoffDate();
    void refresh();
    void openJournal();
    void addEntry();

private:
    QPushButton *m_date;
    QPushButton *m_refresh;
};

struct CashierMetricLook
{
    QString label;
    QString value;
    QString caption;
    QString icon;
    QRgb accent;
    QRgb ground;
};

// A white card: the icon tile, the label, the value (bold, cut) and the caption (keys
// "desktop-cashier-metric-value" and "-caption").
QFrame *cashierMetricCard(const CashierMetricLook &look, const QString &key);

struct CashierAccountActions
{
    std::function<void(const FundBalanceRow &)> recordEntry;
    std::function<void(const FundBalanceRow &)> viewJournal;
};

// Key "desktop-cashier-account-panel": one row per balance row (key
// "desktop-cashier-account-row-" + id, its buttons "desktop-cashier-account-record-" + id and
// "desktop-cashier-account-journal-" + id), or "当前暂无资金账户数据".
CashierPanel *cashierAccountPanel(const QList<FundBalanceRow> &rows, const CashierAccountActions &actions);

// Key "desktop-cashier-recent-panel": "最近 n 笔资金变动", "查看全部"
// ("desktop-cashier-recent-open-all"), and the rows that fit the body's height (column
// "desktop-cashier-recent-visible-list", rows "desktop-cashier-recent-row-" + id), or
// "当前暂无资金流水".
CashierPanel *cashierRecentPanel(const QList<FundJournalEntry> &journals, int panelHeight, std::function<void()> openAll);

}  // namespace kestrin::finance
