// The blue-invoice form as a page: builds its form state over a repository, shows the desktop or
// compact layout, answers the form's dialogs and pickers, and pops off its PageStack with the
// form's result (true once an invoice was accepted).
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"
#include "app/ui/controls/page_stack.h"

#include <QPointer>
#include <QWidget>

namespace kestrin::business {
struct BusinessPageRequest;
}

namespace kestrin::finance {

class IssueInvoicePage : public QWidget, public BlueInvoiceFormHost, public ui::PageWithLateWork
{
    Q_OBJECT
public:
    IssueInvoicePage(BlueInvoiceFormInputs inputs, QWidget *parent = nullptr);
    // Shows a form that already runs (one brought back after it was left), as it stands.
    explicit IssueInvoicePage(BlueInvoiceFormState *form, QWidget *parent = nullptr);
    ~IssueInvoicePage() override;

    BlueInvoiceFormState *form() const { return m_form; }

    void showFormMessage(const QString &text) override;
    QCoro::Task<bool> showIssueAcceptedDialog(ProviderInvokeResult result) override;
    QCoro::Task<> showIssueNotCompletedDialog(ProviderInvokeResult result) override;
    QCoro::Task<std::optional<TaxClassificationRecord>> pickTaxCode(QString currentCode,
                                                                     QList<TaxClassificationRecord> records) override;
    QCoro::Task<std::optional<GoodsTemplate>> pickGoodsTemplate(QList<GoodsTemplate> templates) override;
    void closeForm(bool result) override;
    // The page goes; the form lives on until its issue request ends and tells the outcome.
    void leaveWhileSubmitting() override;
    // Only a left form is brought back; this page still shows it.
    void reopenForm() override {}
    // The stack closes every page (a tab, section or space switch, or the stack goes): the form
    // closes as by the back arrow, a running issue kept and told later, an issued one with true.
    void leaveKeepingWork() override;

private:
    void buildLayout();
    QPointer<BlueInvoiceFormState> m_form;
    bool m_spaceEnded = false;  // the changes of the form's space ended (a space switch, a sign-out)
};

// The name the business pages know the issuing page by.
using InvoiceIssuePage = IssueInvoicePage;

// The page for BusinessPageId::invoiceIssue: the prefill from the payload, a repository of the
// request's session; none without a session.
QWidget *createIssueInvoicePage(const business::BusinessPageRequest &request);
// Registers it with the business page registry (called once by the frame).
void registerInvoicePages();

}  // namespace kestrin::finance
