// The paged counterparty list "往来方管理" and contract list "合同列表": filters, ten rows a page,
// the detail page of a row and the create form.
#pragma once

#include "app/business/parties/party_list_rows.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/paged_list_state.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kestrin::business {

class BusinessListPage;
class BusinessSession;

class PartyContractListPage : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-business-list-page" (the frame's).
    PartyContractListPage(BusinessEntryListKind kind, BusinessSession *session, QWidget *parent = nullptr);

    BusinessEntryListKind kind() const { return m_kind; }
    const PagedListState &listState() const { return m_state; }
    const QList<PartyContractRow> &rows() const { return m_rows; }

    QCoro::Task<> reloadPartyContractList();
    // Ignored while loading, outside 1…page count and for the current page.
    QCoro::Task<> goToPartyContractPage(int page) { return m_state.goToPage(page); }
    QCoro::Task<> resetPartyContractFilters();
    QCoro::Task<> createFromPartyContractList();
    QCoro::Task<> openPartyContractRow(int index);

private:
    BusinessPageId formPage() const;
    PartyContractFilters currentFilters() const;
    void render();

    BusinessEntryListKind m_kind;
    BusinessSession *m_session;
    PagedListState m_state;
    QList<PartyContractRow> m_rows;
    BusinessListPage *m_frame = nullptr;
    QComboBox *m_role = nullptr;
    QComboBox *m_status = nullptr;
    QLineEdit *m_keyword = nullptr;
};

}  // namespace kestrin::business
