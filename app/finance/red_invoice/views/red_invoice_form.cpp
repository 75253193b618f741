#include "app/finance/red_invoice/views/red_invoice_form.h"

#include <QLabel>

namespace kestrin::finance {

QWidget *buildRedInvoiceForm(RedInvoicePageState *, QWidget *parent)
{
    auto *placeholder = new QLabel(QStringLiteral("已选发票"), parent);
    placeholder->setObjectName(QStringLiteral("desktop-red-invoice-form"));
    return placeholder;
}

}  // namespace kestrin::finance
