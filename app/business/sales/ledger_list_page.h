// The paged list of the project ledger or of the sales orders: status, date and keyword filters,
// ten rows a page, the detail page of a row and the create form.
#pragma once
#include "app/business/sales/ledger_rows.h"
#include "app/business/shared/paged_list_state.h"
#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kestrin::business {

class BusinessListDateField;
class BusinessListPage;
class BusinessSession;

class LedgerListPage : public QWidget
{
    Q_OBJECT

public:
    LedgerListPage(BusinessDetailKind kind, BusinessSession *session, QWidget *parent = nullptr);

    BusinessDetailKind kind() const { return m_kind; }
    const LedgerFilters &filters() const { return m_filters; }
    const PagedListState &state() const { return m_state; }

    QCoro::Task<> reloadBusinessListFirstPage();
    // Ignored while loading, outside 1…page count and for the current page.
    QCoro::Task<> goToLedgerPage(int page) { return m_state.goToPage(page); }
    QCoro::Task<> resetLedgerFilters();
    QCoro::Task<> pickLedgerDateFilter(bool start);
    QCoro::Task<> createFromLedgerList();
    QCoro::Task<> openLedgerRow(int index);

private:
    void render();
    void showDates();

    BusinessDetailKind m_kind;
    BusinessSession *m_session;
    LedgerFilters m_filters;
    PagedListState m_state;
    QList<WorkItem> m_items;
    BusinessListPage *m_frame = nullptr;
    QComboBox *m_status = nullptr;
    QLineEdit *m_keyword = nullptr;
    BusinessListDateField *m_start = nullptr;
    BusinessListDateField *m_end = nullptr;
};

}  // namespace kestrin::business
