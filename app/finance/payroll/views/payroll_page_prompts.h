// The payroll page's answers to its state's questions: the shared confirmation and leave dialogs,
// the month picker and the payroll dialogs, shown over the page's window. The file save dialog can
// be replaced (tests answer it with a path).
#pragma once

#include "app/finance/payroll/payroll_prompts.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kestrin::finance {

using PayrollSavePathChooser =
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString title, QString name, QString extension)>;

// An empty chooser puts the system dialog back.
void setPayrollSavePathChooser(PayrollSavePathChooser chooser);

class PayrollPagePrompts final : public PayrollPrompts
{
public:
    explicit PayrollPagePrompts(QWidget *page) : m_page(page) {}

    QCoro::Task<bool> confirm(PayrollConfirmation question) override;
    QCoro::Task<std::optional<DesktopPayrollLeaveAction>> askLeave(QString text, bool saveEnabled) override;
    QCoro::Task<std::optional<QString>> pickMonth(QString month, bool wideLayout) override;
    QCoro::Task<std::optional<QList<PayrollEmployee>>> chooseEmployees(QList<PayrollEmployee> employees,
                                                                       QSet<qint64> onSheet) override;
    QCoro::Task<std::optional<QList<PayrollItem>>> configureItems(QList<PayrollItem> items) override;
    QCoro::Task<std::optional<TaxAdjustment>> editCumulativeValues(QList<TaxAdjustment> adjustments) override;
    QCoro::Task<> showTaxRateTable() override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName, QString extension) override;

private:
    QPointer<QWidget> m_page;
};

}  // namespace kestrin::finance
