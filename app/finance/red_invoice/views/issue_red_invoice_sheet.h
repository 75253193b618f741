// The sheet that issues the red invoice of a confirmed form: the chosen form, its numbers and the
// blue invoice's in fields (the first three read-only), the recipient and a free text, and
// "提交开具". The page runs the submit; the sheet only holds the fields and its submitting look.
#pragma once

#include "app/finance/red_invoice/red_invoice_payloads.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kestrin::finance {

class IssueRedInvoiceSheet : public QWidget
{
    Q_OBJECT
public:
    IssueRedInvoiceSheet(const RedConfirmationRecord &record, const IssueRedInvoiceFields &fields, QWidget *parent = nullptr);

    IssueRedInvoiceFields fields() const;
    bool isSubmitting() const { return m_submitting; }
    void setSubmitting(bool submitting);

Q_SIGNALS:
    void submitRequested();
    void closeRequested();

private:
    QList<QLineEdit *> m_fields;  // in IssueRedInvoiceFields order
    QPushButton *m_submit = nullptr;
    QPushButton *m_close = nullptr;
    bool m_submitting = false;
};

}  // namespace kestrin::finance
