#include "app/finance/payroll/views/payroll_page_prompts.h"

#include "app/finance/payroll/views/payroll_dialogs.h"
#include "app/finance/payroll/views/payroll_editing_dialogs.h"
#include "app/finance/payroll/views/payroll_tax_dialogs.h"
#include "app/finance/payroll/views/payroll_month_picker_dialog.h"
#include "app/ui/controls/dialog_end.h"

#include <QFileDialog>

#include <memory>

namespace kestrin::finance {

namespace {

QCoro::Task<std::optional<QString>> chooseWithSystemDialog(QWidget *context, QString title, QString name,
                                                           QString extension)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(name);
    dialog->setNameFilter(QStringLiteral("*.") + extension);
    dialog->setDefaultSuffix(extension);
    auto chosen = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &file) { *chosen = file; });
    QPointer<QFileDialog> guard = dialog;
    dialog->open();
    const int result = co_await kestrin::ui::dialogEnd(dialog);
    if (guard)
        guard->deleteLater();
    if (result != QDialog::Accepted || chosen->isEmpty())
        co_return std::nullopt;
    co_return *chosen;
}

PayrollSavePathChooser &currentChooser()
{
    static PayrollSavePathChooser chooser = chooseWithSystemDialog;
    return chooser;
}

}  // namespace

void setPayrollSavePathChooser(PayrollSavePathChooser chooser)
{
    currentChooser() = chooser ? std::move(chooser) : PayrollSavePathChooser(chooseWithSystemDialog);
}

QCoro::Task<bool> PayrollPagePrompts::confirm(PayrollConfirmation question)
{
    co_return co_await askPayrollConfirmation(m_page, std::move(question));
}

QCoro::Task<std::optional<DesktopPayrollLeaveAction>> PayrollPagePrompts::askLeave(QString text, bool saveEnabled)
{
    co_return co_await askPayrollLeave(m_page, std::move(text), saveEnabled);
}

QCoro::Task<std::optional<QString>> PayrollPagePrompts::pickMonth(QString month, bool wideLayout)
{
    co_return co_await showPayrollMonthPicker(m_page, std::move(month), wideLayout);
}

QCoro::Task<std::optional<QList<PayrollEmployee>>> PayrollPagePrompts::chooseEmployees(QList<PayrollEmployee> employees,
                                                                                       QSet<qint64> onSheet)
{
    co_return co_await showAddPayrollEmployeeDialog(m_page, std::move(employees), std::move(onSheet));
}

QCoro::Task<std::optional<QList<PayrollItem>>> PayrollPagePrompts::configureItems(QList<PayrollItem> items)
{
    co_return co_await showPayrollItemConfigDialog(m_page, std::move(items));
}

QCoro::Task<std::optional<TaxAdjustment>> PayrollPagePrompts::editCumulativeValues(QList<TaxAdjustment> adjustments)
{
    co_return co_await showCumulativeValuesDialog(m_page, std::move(adjustments));
}

QCoro::Task<> PayrollPagePrompts::showTaxRateTable()
{
    co_await showPayrollTaxRateDialog(m_page);
}

QCoro::Task<std::optional<QString>> PayrollPagePrompts::chooseSavePath(QString title, QString suggestedName,
                                                                       QString extension)
{
    const PayrollSavePathChooser chooser = currentChooser();
    co_return co_await chooser(m_page, std::move(title), std::move(suggestedName), std::move(extension));
}

}  // namespace kestrin::finance
