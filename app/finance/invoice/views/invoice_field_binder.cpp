/*
 * Keeps text editors and form fields equal in both directions. Binding sets the length limit,
 * shows the present text and then starts listening; from there an edit goes to the form, and the
 * form's signals bring the text to the editors registered for that field. The form must be alive
 * when an editor is bound, while later calls check for it.
 */
#include "app/finance/invoice/views/invoice_field_binder.h"

#include "app/finance/invoice/views/blue_invoice_form_texts.h"
#include "app/finance/invoice/blue_invoice_text_limits.h"
#include "app/ui/controls/text_length_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrin::finance {

InvoiceFieldBinder::InvoiceFieldBinder(BlueInvoiceFormState *form, QObject *parent) : QObject(parent), m_form(form)
{
    connect(form, &BlueInvoiceFormState::textChanged, this, &InvoiceFieldBinder::sync);
    connect(form, &BlueInvoiceFormState::changed, this, &InvoiceFieldBinder::syncAll);
}

void InvoiceFieldBinder::bind(QLineEdit *editor, InvoiceFormText field)
{
    // A multi-hash, so several editors can share a field.
    m_editors.insert(int(field), editor);
    ui::limitTextLength(editor, invoiceFormTextMaxLength(field), invoiceFormTextLabel(field));
    editor->setText(m_form->text(field));
    // textEdited fires for the user's edits but not for setText, so a sync does not write back.
    connect(editor, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        if (m_form)
            m_form->setText(field, text);
    });
}

void InvoiceFieldBinder::bind(QPlainTextEdit *editor, InvoiceFormText field)
{
    m_editors.insert(int(field), editor);
    ui::limitTextLength(editor, invoiceFormTextMaxLength(field), invoiceFormTextLabel(field));
    editor->setPlainText(m_form->text(field));
    // This editor has no such signal: textChanged also fires when a sync sets the text. Connecting
    // after the first setPlainText keeps the initial text from being written back.
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, field] {
        if (m_form)
            m_form->setText(field, editor->toPlainText());
    });
}

void InvoiceFieldBinder::sync(InvoiceFormText field)
{
    if (!m_form)
        return;
    const QString text = m_form->text(field);
    for (const QPointer<QWidget> &editor : m_editors.values(int(field))) {
        // A deleted editor leaves a null pointer here; both casts then fail and it is skipped.
        if (auto *line = qobject_cast<QLineEdit *>(editor.data()))
            syncEditorText(line, text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor.data()))
            syncEditorText(plain, text);
    }
}

void InvoiceFieldBinder::syncAll()
{
    for (int field = 0; field < kInvoiceFormTextCount; ++field)
        sync(InvoiceFormText(field));
}

}  // namespace kestrin::finance
