#include "app/finance/invoice/views/issue_invoice_page.h"

#include "app/backend/change_ledger.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/finance/invoice/views/blue_invoice_compact_page.h"
#include "app/finance/invoice/views/blue_invoice_desktop_page.h"
#include "app/finance/invoice/views/invoice_form_dialogs.h"
#include "app/finance/invoice/views/late_issue_report.h"
#include "app/finance/invoice/views/tax_code_picker.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::finance {

IssueInvoicePage::IssueInvoicePage(BlueInvoiceFormInputs inputs, QWidget *parent)
    : QWidget(parent), m_form(new BlueInvoiceFormState(std::move(inputs), this))
{
    m_form->setHost(this);
    // Started first: the layouts open on the loading state.
    m_form->start();
    buildLayout();
}

IssueInvoicePage::IssueInvoicePage(BlueInvoiceFormState *form, QWidget *parent) : QWidget(parent), m_form(form)
{
    m_form->setParent(this);
    m_form->setHost(this);
    buildLayout();
}

void IssueInvoicePage::buildLayout()
{
    setObjectName(QStringLiteral("invoice-issue-page"));
    // The form belongs to the space it was opened in: once that space is left, a running
    // issue that fails no longer brings it back.
    if (m_form->inputs().repository)
        connect(m_form->inputs().repository->changes().get(), &backend::ChangeLedger::setAsideNow, this,
                [this] { m_spaceEnded = true; });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_form->desktopLayout())
        column->addWidget(new BlueInvoiceDesktopPage(m_form, this));
    else
        column->addWidget(new BlueInvoiceCompactPage(m_form, this));
}

IssueInvoicePage::~IssueInvoicePage()
{
    if (m_form && m_form->parent() == this)
        m_form->setHost(nullptr);
}

void IssueInvoicePage::showFormMessage(const QString &text) { ui::showSnackText(this, text, 4000); }

QCoro::Task<bool> IssueInvoicePage::showIssueAcceptedDialog(ProviderInvokeResult result)
{
    return finance::showIssueAcceptedDialog(this, std::move(result));
}

QCoro::Task<> IssueInvoicePage::showIssueNotCompletedDialog(ProviderInvokeResult result)
{
    return finance::showIssueNotCompletedDialog(this, std::move(result));
}

QCoro::Task<std::optional<TaxClassificationRecord>> IssueInvoicePage::pickTaxCode(QString currentCode,
                                                                                   QList<TaxClassificationRecord> records)
{
    if (m_form->desktopLayout())
        return showTaxCodePickerDialog(this, std::move(currentCode), std::move(records));
    return showTaxCodePickerSheet(this, std::move(currentCode), std::move(records));
}

QCoro::Task<std::optional<GoodsTemplate>> IssueInvoicePage::pickGoodsTemplate(QList<GoodsTemplate> templates)
{
    if (m_form->desktopLayout())
        return showGoodsTemplatePickerDialog(this, std::move(templates));
    return showGoodsTemplatePickerSheet(this, std::move(templates));
}

void IssueInvoicePage::closeForm(bool result)
{
    if (auto *stack = ui::PageStack::of(this))
        stack->pop(this, result ? QVariant(true) : QVariant());
}

void IssueInvoicePage::leaveWhileSubmitting()
{
    if (auto *stack = ui::PageStack::of(this))
        new LateIssueReport(m_form, stack->window(), stack->popAndSettleLater(this), m_spaceEnded ? nullptr : stack);
}

void IssueInvoicePage::leaveKeepingWork()
{
    if (!m_form)
        return;
    // The stack is being cleared for something else: a running issue comes back to it after a
    // failure only within its own space (a tab switch). A form that issued (or whose answer was
    // lost) closes as accepted, as by the back arrow, so that its opener reloads.
    m_form->close();
}

QWidget *createIssueInvoicePage(const business::BusinessPageRequest &request)
{
    if (!request.session)
        return nullptr;
    BlueInvoiceFormInputs inputs;
    inputs.repository = invoiceRepositoryForScreen(*request.session);
    if (const auto *prefill = std::any_cast<InvoiceIssuePrefill>(&request.payload))
        inputs.prefill = *prefill;
    inputs.desktopLayout = request.desktop;
    return new IssueInvoicePage(std::move(inputs));
}

void registerInvoicePages()
{
    static const bool registered = [] {
        business::registerBusinessPage(business::BusinessPageId::invoiceIssue, createIssueInvoicePage);
        return true;
    }();
    (void)registered;
}

}  // namespace kestrin::finance
