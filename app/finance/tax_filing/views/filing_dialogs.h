// The workbench's question dialogs: the confirmation of a submission, the payment start and the
// period picker. Each ends with the user's choice, or none when dismissed.
#pragma once

#include "app/finance/tax_filing/filing_workbench_prompts.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <optional>

namespace kestrin::finance::tax_filing {

// Content key "desktop-tax-filing-confirm-dialog": the box "iit-declaration-data-confirmation"
// (only for individual income tax), "desktop-tax-filing-confirm-cancel" and "-confirm".
QCoro::Task<std::optional<DeclarationConfirmation>> askDeclarationConfirmation(QWidget *context, DeclarationConfirmationTexts texts);

// Content key "desktop-tax-filing-payment-dialog": "desktop-tax-filing-agreement-no",
// "desktop-tax-filing-arrears-confirmed", "desktop-tax-filing-payment-cancel" and "-confirm".
QCoro::Task<std::optional<PaymentConfirmation>> askPaymentConfirmation(QWidget *context, FilingTask task, Quantity amountDue);

// The picker's content, for the dialog and for tests: key "desktop-tax-filing-period-picker",
// "desktop-tax-filing-period-year", "-previous-year", "-next-year", "-close" and the month cells
// "desktop-tax-filing-month-<1..12>" (property "look": "selected", "current" or "other").
class FilingPeriodPicker : public QWidget
{
    Q_OBJECT
public:
    explicit FilingPeriodPicker(QDate initial, QWidget *parent = nullptr);
    int shownYear() const { return m_shownYear; }

Q_SIGNALS:
    void chosen(QDate firstDay);
    void closeRequested();

private:
    void render();

    QDate m_initial;
    int m_shownYear;
    class QLabel *m_year;
    QList<class QPushButton *> m_months;
};

QCoro::Task<std::optional<QDate>> askFilingPeriod(QWidget *context, QDate initial);

}  // namespace kestrin::finance::tax_filing
