// "发票查询中心": the issued invoices in tab 0 and the received invoices in tab 1. Both tabs stay
// alive on top of each other; tab 1 is built the first time it is chosen and kept from then on.
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace kestrin::finance {

class IssuedResultsView;

class InvoiceQueryPage : public QWidget
{
    Q_OBJECT
public:
    // View key "invoice-query-center".
    InvoiceQueryPage(InvoiceRepositoryPtr repository, QList<IssuedInvoiceResult> initialResults, std::optional<qint64> initialTotal,
                     QWidget *parent = nullptr);

    int selectedTabIndex() const { return m_selected; }
    bool receivedTabOpened() const { return m_receivedOpened; }
    IssuedResultsView *issuedView() const { return m_issued; }
    // The received invoices view, none before tab 1 was first chosen (or without a builder).
    QWidget *receivedView() const { return m_received; }

    // Choosing the current tab does nothing.
    void selectTab(int index);

private:
    void showTabLook();

    InvoiceRepositoryPtr m_repository;
    int m_selected = 0;
    bool m_receivedOpened = false;
    QPushButton *m_tabs[2];
    QStackedWidget *m_stack;
    IssuedResultsView *m_issued;
    QWidget *m_receivedSlot;
    QWidget *m_received = nullptr;
};

// The page under its title bar "发票查询", as the workbench pushes it.
QWidget *newInvoiceQuerySubPage(InvoiceRepositoryPtr repository, QList<IssuedInvoiceResult> initialResults,
                                std::optional<qint64> initialTotal);

}  // namespace kestrin::finance
