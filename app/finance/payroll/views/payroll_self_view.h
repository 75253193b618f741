// "我的工资": the month bar, the month's tiles and composition (or the empty state), the trend card
// and the history of the 12 newest months. Updated in place from the state: parts whose inputs
// did not change stay as they are (the trend chart keeps its picture).
#pragma once

#include "app/finance/payroll/views/payroll_view_rules.h"

#include <QWidget>

class QVBoxLayout;

namespace kestrin::finance {

class PayrollTrendCard;

struct PayrollSelfViewActions
{
    std::function<void()> previousMonth;
    std::function<void()> nextMonth;
    std::function<void()> pickMonth;
    std::function<void()> reload;
    std::function<void(const PayrollRecord &)> openDetail;
};

// Tiles, composition card and remark of one record.
QWidget *payrollCompositionCard(const PayrollRecord &record, const QList<PayrollItem> &items,
                                std::function<void()> openDetail, QWidget *parent = nullptr);
// "工资历史": the 12 newest months, newest first; the selected month's row tinted.
QWidget *payrollHistoryTable(const QList<PayrollRecord> &history, const QString &selectedMonth,
                             std::function<void(const PayrollRecord &)> open, QWidget *parent = nullptr);

class PayrollSelfView : public QWidget
{
    Q_OBJECT
public:
    explicit PayrollSelfView(PayrollSelfViewActions actions, QWidget *parent = nullptr);
    void showState(const PayrollPageState &state, QDate today);
    PayrollTrendCard *trendCard() const { return m_trend; }

private:
    PayrollSelfViewActions m_actions;
    QVBoxLayout *m_column;
    QWidget *m_monthBar = nullptr;
    QWidget *m_month = nullptr;
    PayrollTrendCard *m_trend = nullptr;
    QWidget *m_history = nullptr;
    QString m_shownMonth;
    bool m_nextShown = false;
    QList<PayrollRecord> m_shownHistory;
    QList<PayrollItem> m_shownItems;
    bool m_built = false;
};

}  // namespace kestrin::finance
