// The issuing form after its page was left while the issue request ran: it holds the form until
// the request ends, tells the outcome in snack bars over the page stack the form was in, and then
// lets the opener's wait end with true, so that its reload comes after the answer.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace kestrin::ui {
class PageStack;
}

namespace kestrin::finance {

class LateIssueReport : public QObject, public BlueInvoiceFormHost
{
    Q_OBJECT
public:
    // Takes the form over (it becomes this object's child) and lives in the stack.
    LateIssueReport(BlueInvoiceFormState *form, ui::PageStack *stack, std::function<void(const QVariant &)> settle);

    void showFormMessage(const QString &text) override;
    QCoro::Task<bool> showIssueAcceptedDialog(ProviderInvokeResult result) override;
    QCoro::Task<> showIssueNotCompletedDialog(ProviderInvokeResult result) override;
    QCoro::Task<std::optional<TaxClassificationRecord>> pickTaxCode(QString currentCode,
                                                                     QList<TaxClassificationRecord> records) override;
    QCoro::Task<std::optional<GoodsTemplate>> pickGoodsTemplate(QList<GoodsTemplate> templates) override;
    void closeForm(bool result) override;
    void leaveWhileSubmitting() override {}

private:
    QPointer<QWidget> m_anchor;
    std::function<void(const QVariant &)> m_settle;
    QStringList m_told;
};

}  // namespace kestrin::finance
