// Ties text editors to the form's text fields both ways: an edit sets the field, a change of the
// field (from a load, a prefill or the twin editor of another section) reaches every editor bound
// to it by the one syncing rule.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"

#include <QMultiHash>
#include <QObject>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;

namespace kestrin::finance {

class InvoiceFieldBinder : public QObject
{
    Q_OBJECT
public:
    InvoiceFieldBinder(BlueInvoiceFormState *form, QObject *parent);

    void bind(QLineEdit *editor, InvoiceFormText field);
    void bind(QPlainTextEdit *editor, InvoiceFormText field);
    // Brings every bound editor to its field (after a load or a reset).
    void syncAll();

private:
    void sync(InvoiceFormText field);

    QPointer<BlueInvoiceFormState> m_form;
    QMultiHash<int, QPointer<QWidget>> m_editors;
};

}  // namespace kestrin::finance
