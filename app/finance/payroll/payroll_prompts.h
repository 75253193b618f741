// The questions and dialogs the payroll actions wait for, behind one interface so that the state
// runs without widgets: the page answers them with its dialogs, tests with scripted answers.
#pragma once

#include "app/finance/payroll/payroll_records.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

namespace kestrin::finance {

enum class DesktopPayrollLeaveAction { save, discard, cancel };

// A yes-or-no question: "取消" answers no, the filled confirm button yes; a click outside the
// dialog closes it without an answer (no).
struct PayrollConfirmation
{
    QString title;
    QString text;
    QString confirmLabel;
    bool danger = false;

    bool operator==(const PayrollConfirmation &) const = default;
};

class PayrollPrompts
{
public:
    virtual ~PayrollPrompts() = default;

    virtual QCoro::Task<bool> confirm(PayrollConfirmation question) = 0;
    // The unsaved-change prompt; none when it closed without an answer.
    virtual QCoro::Task<std::optional<DesktopPayrollLeaveAction>> askLeave(QString text, bool saveEnabled) = 0;
    virtual QCoro::Task<std::optional<QString>> pickMonth(QString month, bool wideLayout) = 0;
    virtual QCoro::Task<std::optional<QList<PayrollEmployee>>> chooseEmployees(QList<PayrollEmployee> employees,
                                                                               QSet<qint64> onSheet) = 0;
    virtual QCoro::Task<std::optional<QList<PayrollItem>>> configureItems(QList<PayrollItem> items) = 0;
    virtual QCoro::Task<std::optional<TaxAdjustment>> editCumulativeValues(QList<TaxAdjustment> adjustments) = 0;
    virtual QCoro::Task<> showTaxRateTable() = 0;
    // The system save dialog; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName,
                                                               QString extension) = 0;
};

}  // namespace kestrin::finance
