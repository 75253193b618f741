/*
 * Switches one column between the search pane, the loading card and the form, going by the page
 * state's selection. The constructor adds the first two, ties follow() to the state's changed
 * signal and calls it once for the present state. From then on follow() does all the switching, so
 * it must stay harmless when it runs again with nothing new.
 */
#include "app/finance/red_invoice/views/red_quick_mode_view.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/blue_invoice_search_pane.h"
#include "app/finance/red_invoice/views/red_invoice_form.h"

#include <QVBoxLayout>

namespace kestrin::finance {

RedQuickModeView::RedQuickModeView(RedInvoicePageState *state, QWidget *parent)
    : QWidget(parent), m_state(state), m_column(new QVBoxLayout(this)), m_searchPane(new BlueInvoiceSearchPane(state, this)),
      m_loading(InvoiceLoadingCard(QStringLiteral("正在加载发票详情..."), this))
{
    setObjectName(QStringLiteral("desktop-invoice-red-flush-quick"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_searchPane);
    m_loading->setObjectName(QStringLiteral("desktop-invoice-red-flush-detail-loading"));
    m_column->addWidget(m_loading);
    connect(state, &RedInvoicePageState::changed, this, &RedQuickModeView::follow);
    follow();
}

void RedQuickModeView::follow()
{
    if (!m_state)
        return;
    const std::optional<IssuedInvoiceResult> &selected = m_state->selectedBlueInvoice();
    // A form belongs to one chosen invoice; it may be going away from inside one of its own controls.
    if (m_form && (!selected || selected->invoiceReqSerialNo != m_formInvoice)) {
        // Hidden at once because deleteLater() only deletes after control is back in the event
        // loop; clearing m_form lets a new form be built below in the same pass.
        m_form->hide();
        m_form->deleteLater();
        m_form = nullptr;
    }
    const bool loading = selected && m_state->detailLoading();
    if (selected && !loading && !m_form) {
        m_form = buildRedInvoiceForm(m_state, this);
        m_formInvoice = selected->invoiceReqSerialNo;
        m_column->addWidget(m_form);
    }
    m_searchPane->setVisible(!selected);
    m_loading->setVisible(loading);
    // When the same invoice loads again, its form is only hidden, not rebuilt.
    if (m_form)
        m_form->setVisible(!loading);
}

}  // namespace kestrin::finance
