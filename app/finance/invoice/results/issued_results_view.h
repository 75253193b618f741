// "已开出的发票": summary cards, the filter bar (keyword, issue-date range, status), one page of
// results at a time and the pager. The filters change the state only; "查询", Enter in the keyword
// field, "重置", the pager and the error card's retry load.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/finance/invoice/results/issued_results_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::finance {

class IssuedResultsView : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-invoice-result-page". Starts its first load at once; until it ends the
    // initial results (and total, else their number) are shown.
    IssuedResultsView(InvoiceRepositoryPtr repository, QList<IssuedInvoiceResult> initialResults, std::optional<qint64> initialTotal,
                      QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    qint64 total() const { return m_total; }
    int pageIndex() const { return m_pageIndex; }
    const QList<IssuedInvoiceResult> &rows() const { return m_rows; }
    const QString &statusFilter() const { return m_statusFilter; }
    const ResultDateRange &dateRange() const { return m_range; }

    QCoro::Task<> loadIssuedResultsPage(bool reset = false);
    void goToResultsPage(int index);
    void resetResultFilters();
    void setStatusFilter(const QString &status);
    QCoro::Task<> pickResultDate(bool start);
    void openIssuedResult(const IssuedInvoiceResult &result);

private:
    void showState();
    QWidget *buildContent();

    InvoiceRepositoryPtr m_repository;
    QString m_statusFilter;
    ResultDateRange m_range;
    int m_pageIndex = 0;
    qint64 m_total = 0;
    QList<IssuedInvoiceResult> m_rows;
    bool m_loading = false;
    std::optional<QString> m_error;
    quint64 m_generation = 0;

    ui::ColumnGrid *m_summary;
    QLabel *m_statusCaption;
    QLineEdit *m_keyword;
    QPushButton *m_startDate;
    QPushButton *m_endDate;
    QComboBox *m_status;
    QPushButton *m_search;
    QPushButton *m_reset;
    QVBoxLayout *m_contentSlot;
    QPointer<QWidget> m_content;
    QLabel *m_pagerText;
    QPushButton *m_previous;
    QPushButton *m_next;
};

}  // namespace kestrin::finance
