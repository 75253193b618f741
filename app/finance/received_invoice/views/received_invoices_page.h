// The page "已取得" of the invoice query page: the invoices suppliers issued to the enterprise's
// default taxpayer subject, with totals, filters, paging, and the starting point of deduction
// selection, tax-bureau synchronisation, its log, the period's deduction statistics and the
// invoice detail. It starts loading as soon as it is made.
#pragma once

#include "app/finance/received_invoice/received_invoices_page_state.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace kestrin::finance {

class ReceivedInvoicesPage : public QWidget, public ReceivedInvoicesPageHost
{
    Q_OBJECT
public:
    explicit ReceivedInvoicesPage(InvoiceRepositoryPtr repository, QWidget *parent = nullptr);
    ~ReceivedInvoicesPage() override;

    ReceivedInvoicesPageState *state() const { return m_state; }

    void showReceivedInvoiceMessage(const QString &text, bool isError) override;
    QCoro::Task<std::optional<bool>> confirmDeductionSelection(QString text) override;
    QCoro::Task<> previewReceivedInvoiceFile(QString name, QString path, QString mimeType) override;

    QCoro::Task<> openReceivedInvoiceSync();
    QCoro::Task<> openReceivedInvoiceSyncLogs();
    QCoro::Task<> openDeductionStatistics();
    QCoro::Task<> openReceivedInvoiceDetail(ReceivedInvoice invoice);
    QCoro::Task<> pickReceivedInvoiceDate(bool isStart);

private:
    QWidget *buildBody();
    QWidget *buildHeader();
    QWidget *buildFilterBar();
    void refresh();
    void refreshHeader();
    void refreshSummary();
    void refreshFilters();
    void refreshList();
    void refreshPagination();

    ReceivedInvoicesPageState *m_state;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_errorHolder;
    QWidget *m_body;
    QString m_shownError;
    // Header
    QLabel *m_subjectName = nullptr;
    QWidget *m_badgeSlot = nullptr;
    QPushButton *m_syncButton = nullptr;
    QPushButton *m_certificationButton = nullptr;
    QPushButton *m_statisticsButton = nullptr;
    QPushButton *m_logsButton = nullptr;
    // Summary
    QWidget *m_summaryRow = nullptr;
    // Filters
    QComboBox *m_category = nullptr;
    QComboBox *m_kind = nullptr;
    QComboBox *m_deduction = nullptr;
    QPushButton *m_startDate = nullptr;
    QPushButton *m_endDate = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_deductionButton = nullptr;
    QString m_kindCategory;
    // List
    QProgressBar *m_thinProgress = nullptr;
    QVBoxLayout *m_listArea = nullptr;
    QWidget *m_listView = nullptr;
    QString m_listKey;
    QLabel *m_listError = nullptr;
    QLabel *m_pageText = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
};

}  // namespace kestrin::finance
