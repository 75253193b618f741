// One record's pay broken down: the amount section, the three sections side by side from 760 wide
// (else stacked), and the detail dialog, which sums what it shows.
#pragma once

#include "app/finance/payroll/views/payroll_view_rules.h"

#include <QWidget>

class QBoxLayout;

namespace kestrin::finance {

struct PayrollAmountSectionLook
{
    QString title;
    QColor accent;
    QColor background;
};

PayrollAmountSectionLook grossSectionLook();
PayrollAmountSectionLook deductionSectionLook();
PayrollAmountSectionLook paymentSectionLook();

// Title and total, then the lines ("暂无明细" without any).
QWidget *payrollAmountSection(const PayrollAmountSectionLook &look, Money total,
                              const QList<PayrollCompositionLine> &lines, QWidget *parent = nullptr);

class PayrollCompositionSections : public QWidget
{
    Q_OBJECT
public:
    PayrollCompositionSections(const PayrollRecord &record, const QList<PayrollCompositionLine> &grossLines,
                               const QList<PayrollCompositionLine> &deductionLines, QWidget *parent = nullptr);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
};

inline constexpr const char *kPayrollDetailDialogKey = "desktop-payroll-detail-dialog";

// Opens the detail dialog over parent's window (a click outside closes it); a snapshot of inputs.
void openPayrollDetailDialog(QWidget *parent, const PayrollDetailInputs &inputs);

}  // namespace kestrin::finance
