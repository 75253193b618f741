// The blue-invoice form in the compact layout: a plain title bar and one scrolling list of cards;
// the goods lines as item cards, the pickers as bottom sheets. While the options load only the
// loading card shows, after a failure only the error card.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class InvoiceFieldBinder;

// One goods line as a card: name, variant and model, tax code with its picker button, unit,
// quantity, unit price, rate, amount and tax.
class InvoiceItemCard : public QWidget
{
    Q_OBJECT
public:
    InvoiceItemCard(BlueInvoiceFormState *form, int index, QWidget *parent = nullptr);
    // Brings the editors to the line by the one syncing rule.
    void syncItemCardEditors();
    // Gives the focus to the field the last press could not read, when it is on this line.
    void focusMarkedField();

private:
    QPointer<BlueInvoiceFormState> m_form;
    int m_index;
    QLabel *m_title;
    QList<std::pair<QLineEdit *, QString InvoiceItemRow::*>> m_editors;
    QList<std::pair<QLineEdit *, ItemField>> m_numberEditors;  // amount, quantity, unit price
    QComboBox *m_rate;
    QPushButton *m_pick;
};

class BlueInvoiceCompactPage : public QWidget
{
    Q_OBJECT
public:
    explicit BlueInvoiceCompactPage(BlueInvoiceFormState *form, QWidget *parent = nullptr);

private:
    QWidget *buildContent();
    QWidget *sectionTitle(const QString &title, QWidget *control);
    QPushButton *toggleButton(InvoiceFormSection section);
    void refresh();
    void syncItemCards();

    QPointer<BlueInvoiceFormState> m_form;
    InvoiceFieldBinder *m_binder;
    QLabel *m_barTitle;
    QLabel *m_pageTitle;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QVBoxLayout *m_list;
    QWidget *m_content = nullptr;
    QWidget *m_contextCard = nullptr;
    QLabel *m_contextNote = nullptr;
    QLabel *m_contextText = nullptr;
    QCheckBox *m_natural = nullptr;
    QLabel *m_taxNoLabel = nullptr;
    QList<QWidget *> m_buyerMore, m_sellerMore;
    QWidget *m_naturalSection = nullptr;
    QLabel *m_subjectName = nullptr;
    QLabel *m_taxpayerNum = nullptr;
    QComboBox *m_shops = nullptr;
    QList<std::pair<QLabel *, std::function<QString()>>> m_sellerValues;
    QLabel *m_kindBadge = nullptr;
    QComboBox *m_kind = nullptr;
    QPushButton *m_basis = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QList<InvoiceItemCard *> m_itemCards;
    QLabel *m_totals[3] = {};
    QLabel *m_capitals = nullptr;
    QWidget *m_remarkMore = nullptr;
    QWidget *m_paymentCard = nullptr;
    QComboBox *m_payChannel = nullptr;
    QWidget *m_handlerCard = nullptr;
    QList<std::pair<QPushButton *, InvoiceFormSection>> m_toggles;
    QPushButton *m_submit = nullptr;
};

}  // namespace kestrin::finance
