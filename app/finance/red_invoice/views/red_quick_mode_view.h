// The quick red invoice as the page shows it: the search pane while no blue invoice is chosen, a
// loading view while the chosen invoice's details load, else the red invoice form. The pane is
// kept for the page's life and the form for as long as its invoice stays chosen.
#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kestrin::finance {

class BlueInvoiceSearchPane;
class RedInvoicePageState;

class RedQuickModeView : public QWidget
{
    Q_OBJECT
public:
    explicit RedQuickModeView(RedInvoicePageState *state, QWidget *parent = nullptr);

private:
    void follow();

    QPointer<RedInvoicePageState> m_state;
    QVBoxLayout *m_column;
    BlueInvoiceSearchPane *m_searchPane;
    QWidget *m_loading;
    QPointer<QWidget> m_form;
    QString m_formInvoice;
};

}  // namespace kestrin::finance
