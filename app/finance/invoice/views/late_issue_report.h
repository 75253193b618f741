// The issuing form after its page was left while the issue request ran (by the back arrow, or with
// every page of its stack): it holds the form until the request ends, tells the outcome in snack
// bars over the window, and then lets the opener's wait end with true, so that its reload comes
// after the answer. A request that failed brings the form back as a page on reopenOn, so that the
// opener's wait ends when that page closes (also after a tab switch cleared it); without that stack
// (gone, none given, or its space left) the failure is only told. It belongs to the
// application, as the stack may go before the answer comes.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/ui/controls/page_stack.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace kestrin::finance {

class LateIssueReport : public QObject, public BlueInvoiceFormHost
{
    Q_OBJECT
public:
    // Takes the form over (it becomes this object's child); goes once the request has ended.
    LateIssueReport(BlueInvoiceFormState *form, QWidget *window, std::function<void(const QVariant &)> settle,
                    ui::PageStack *reopenOn);

    void showFormMessage(const QString &text) override;
    QCoro::Task<bool> showIssueAcceptedDialog(ProviderInvokeResult result) override;
    QCoro::Task<> showIssueNotCompletedDialog(ProviderInvokeResult result) override;
    QCoro::Task<std::optional<TaxClassificationRecord>> pickTaxCode(QString currentCode,
                                                                     QList<TaxClassificationRecord> records) override;
    QCoro::Task<std::optional<GoodsTemplate>> pickGoodsTemplate(QList<GoodsTemplate> templates) override;
    void closeForm(bool result) override;
    void leaveWhileSubmitting() override {}
    void reopenForm() override;

private:
    QPointer<BlueInvoiceFormState> m_form;
    QPointer<QWidget> m_anchor;
    QPointer<ui::PageStack> m_reopenOn;
    std::function<void(const QVariant &)> m_settle;
    QStringList m_told;
};

}  // namespace kestrin::finance
