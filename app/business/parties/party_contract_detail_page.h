// The wide detail page of one party or one contract: the record, its business (determined and
// hidden items for a party; execution, plans, approvals and quick entries for a contract) and the
// actions the record allows (edit, submit for approval, open related records).
#pragma once

#include "app/business/parties/party_contract_detail_data.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_page_registry.h"
#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace kestrin::business {

class BusinessSession;
class DetailPageScaffold;

class PartyContractDetailPage : public QWidget {
    Q_OBJECT
public:
    // View key "desktop-business-detail-page" (the scaffold's).
    PartyContractDetailPage(ui::BusinessEntryListKind kind, qint64 id, BusinessSession *session, QWidget *parent = nullptr);

    ui::BusinessEntryListKind kind() const { return m_kind; }
    bool loading() const { return m_loading; }
    bool editOpening() const { return m_editOpening; }
    // A submission runs here, or the space's ledger holds a change of the record (from this page
    // or one that has gone): 提交审批 is not offered.
    bool submitting() const { return m_submitting || !heldText().isEmpty(); }
    // "处理中" / "结果未知，正在核对" while the ledger holds a change of the record, else empty.
    QString heldText() const;
    const std::optional<QString> &errorText() const { return m_errorText; }
    const ContractDetailData &data() const { return m_data; }
    const ContractFigures &contractFigures() const { return m_contract; }
    const PartyFigures &partyFigures() const { return m_party; }

    QCoro::Task<> loadPartyOrContractDetail();
    QCoro::Task<> submitContractForApproval();
    QCoro::Task<> editPartyOrContractFromDetail();
    QCoro::Task<> openRelatedRecord(std::optional<RelatedRecordRef> target);
    QCoro::Task<> showRelatedRecordsOrNotice(QString title, QList<RelatedRecordRef> targets);
    QCoro::Task<> openContractCollaborationList(ui::BusinessCollaborationKind kind, QString title);
    QCoro::Task<> showHiddenBusinessItems();

private:
    bool isContract() const { return m_kind == ui::BusinessEntryListKind::contract; }
    BusinessPageId editFormPage() const;
    void applyLoaded(ContractDetailData data);
    void render();
    QString recordKey() const;
    // The ledger changed: the page shows it; a change answered meanwhile reloads the record.
    void followChanges();
    std::function<void()> later(std::function<void()> action);
    QWidget *buildPartyMain();
    QWidget *buildPartySide();
    QWidget *buildContractMain();
    QWidget *buildContractSide();

    ui::BusinessEntryListKind m_kind;
    qint64 m_id;
    BusinessSession *m_session;
    backend::ApiClientPtr m_client;
    bool m_loading = true;
    bool m_editOpening = false;
    bool m_submitting = false;
    HeldKeyWatch m_heldWatch;
    std::optional<QString> m_errorText;
    ContractDetailData m_data;  // a party keeps its record (with related lists) in detail
    ContractFigures m_contract;
    PartyFigures m_party;
    int m_loadSerial = 0;
    DetailPageScaffold *m_scaffold;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_side;
};

}  // namespace kestrin::business
