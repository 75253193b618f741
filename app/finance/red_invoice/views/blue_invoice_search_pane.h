// The quick red invoice's search pane: the current subject, the digital invoice number and the
// blue invoice's date with "查询" and "重置", the validation text, and the matching blue invoices
// (the tax bureau's first) each with "开始红冲". It follows the page state by itself and is kept
// across state changes, so the number being typed keeps its focus and text.
#pragma once

#include "app/finance/red_invoice/red_invoice_page_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class BlueInvoiceSearchPane : public QWidget
{
    Q_OBJECT
public:
    explicit BlueInvoiceSearchPane(RedInvoicePageState *state, QWidget *parent = nullptr);

    // The date field: opens the date picker (not while a search runs) and writes the picked day.
    QCoro::Task<> pickBlueInvoiceDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *searchBox();
    void follow();
    void showResults();
    QWidget *buildResults();

    QPointer<RedInvoicePageState> m_state;
    QLabel *m_subjectBanner = nullptr;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_date = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_reset = nullptr;
    QWidget *m_validation = nullptr;
    QLabel *m_validationText = nullptr;
    QVBoxLayout *m_resultsColumn = nullptr;
    QWidget *m_resultsContent = nullptr;
    QStringList m_shownResults;
    bool m_picking = false;
};

}  // namespace kestrin::finance
