// The dialog "同步记录": the taxpayer's synchronisation log, ten rows to a page in the backend's
// order, with a refresh button, the pager, and the loading, empty and error states.
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTableWidget;

namespace kestrin::finance {

class ReceivedInvoiceSyncLogDialogContent : public QWidget
{
    Q_OBJECT
public:
    ReceivedInvoiceSyncLogDialogContent(InvoiceRepositoryPtr repository, QString taxpayerNum, std::function<void()> close,
                                        QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    int pageIndex() const { return m_pageIndex; }
    QCoro::Task<> loadReceivedInvoiceSyncLogs();
    void showSyncLogPage(int target);

private:
    void refresh();

    InvoiceRepositoryPtr m_repository;
    QString m_taxpayerNum;
    bool m_loading = true;
    std::optional<QString> m_error;
    ReceivedInvoiceSyncLogPage m_page;
    int m_pageIndex = 0;
    QPushButton *m_refresh;
    QStackedLayout *m_stack;
    QWidget *m_spinner;
    QLabel *m_empty;
    QWidget *m_errorHolder;
    QWidget *m_rowsView;
    QProgressBar *m_progress;
    QTableWidget *m_table;
    QLabel *m_pagerText;
    QPushButton *m_previous;
    QPushButton *m_next;
};

QCoro::Task<> showReceivedInvoiceSyncLogDialog(QWidget *context, InvoiceRepositoryPtr repository, QString taxpayerNum);

}  // namespace kestrin::finance
