// The blue-invoice form on the desktop ("desktop-invoice-issue-page"): a title bar with the
// status line and Submit, then one scrolling column of panels. It draws the form's state and
// calls its actions; the panels are built once and refreshed on every change.
#pragma once

#include "app/finance/invoice/blue_invoice_form_state.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kestrin::finance {

class InvoiceFieldBinder;
class InvoiceItemTable;
class InvoiceSectionPanel;

// Buyer and seller side by side from this width of the column, else stacked.
inline constexpr int kPartyPanelsSideBySideWidth = 680;
inline bool partyPanelsSideBySide(int width) { return width >= kPartyPanelsSideBySideWidth; }

class BlueInvoiceDesktopPage : public QWidget
{
    Q_OBJECT
public:
    explicit BlueInvoiceDesktopPage(BlueInvoiceFormState *form, QWidget *parent = nullptr);

    InvoiceItemTable *itemTable() const { return m_table; }
    // True when the buyer and seller panels stand side by side.
    bool partiesSideBySide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildBuyerPanel();
    QWidget *buildSellerPanel();
    QWidget *buildNaturalPersonPanel();
    QWidget *buildInvoicePanel();
    QWidget *buildRemarkPanel();
    QWidget *buildPaymentPanel();
    QWidget *buildHandlerPanel();
    QPushButton *submitButton(const QString &key, QWidget *parent);
    QPushButton *moreButton(const QString &key, std::function<void()> toggle, QWidget *parent);
    void refresh();
    void layoutParties(int width);

    QPointer<BlueInvoiceFormState> m_form;
    InvoiceFieldBinder *m_binder;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QList<QPushButton *> m_submits;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_reload = nullptr;
    QWidget *m_contextBanner = nullptr;
    QLabel *m_contextText = nullptr;
    QWidget *m_parties = nullptr;
    QBoxLayout *m_partiesLayout = nullptr;
    QCheckBox *m_naturalSwitch = nullptr;
    QLabel *m_buyerTaxLabel = nullptr;
    QLabel *m_buyerTaxRequired = nullptr;
    QList<QWidget *> m_buyerMoreRows;
    QList<QWidget *> m_sellerMoreRows;
    QList<QPushButton *> m_partyMoreButtons;
    QComboBox *m_subjects = nullptr;
    QComboBox *m_shops = nullptr;
    QList<std::pair<QLabel *, std::function<QString()>>> m_sellerValues;
    QWidget *m_sellerLoadingBadge = nullptr;
    QWidget *m_naturalPanel = nullptr;
    QLabel *m_kindBadge = nullptr;
    QComboBox *m_kindChoice = nullptr;
    QLabel *m_basisText = nullptr;
    QCheckBox *m_basisSwitch = nullptr;
    InvoiceItemTable *m_table = nullptr;
    QWidget *m_remarkMore = nullptr;
    QPushButton *m_remarkToggle = nullptr;
    InvoiceSectionPanel *m_paymentPanel = nullptr;
    QWidget *m_paymentBody = nullptr;
    QPushButton *m_paymentToggle = nullptr;
    QComboBox *m_payChannel = nullptr;
    InvoiceSectionPanel *m_handlerPanel = nullptr;
    QWidget *m_handlerBody = nullptr;
    QPushButton *m_handlerToggle = nullptr;
};

}  // namespace kestrin::finance
