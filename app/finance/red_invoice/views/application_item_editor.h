// The editor of one red line of a confirmation application: "明细 n" with "删除", the goods name, the
// tax code (presets shown as code and category), the red amount and the rate. Each change sends
// the whole edited line; the editor then shows the line it is given back, keeping the amount as
// typed while that field is being edited.
#pragma once

#include "app/finance/invoice/invoice_item_rows.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrin::ui {
class NumberField;
}

namespace kestrin::finance {

class ApplicationItemEditor : public QWidget
{
    Q_OBJECT
public:
    ApplicationItemEditor(int index, const InvoiceItemRow &row, QWidget *parent = nullptr);

    // The position shown ("明细 " + index + 1) and in the view key "desktop-red-application-line-<index>".
    void setIndex(int index);
    void setRow(const InvoiceItemRow &row);
    const InvoiceItemRow &row() const { return m_row; }

Q_SIGNALS:
    void changed(const kestrin::finance::InvoiceItemRow &row);
    void deleteRequested();

private:
    InvoiceItemRow m_row;
    QLabel *m_title;
    QLineEdit *m_goodsName;
    QComboBox *m_taxCode;
    ui::NumberField *m_amount;
    QComboBox *m_rate;
};

}  // namespace kestrin::finance
