// The detail page of a project or sales order: loads the record with its related pages, keeps the
// chosen collaboration tab and the busy flags of its actions (submit, customer acceptance,
// milestone reports), and shows either the wide scaffold or the compact scrolling list.
#pragma once
#include "app/business/sales/business_detail_rules.h"
#include "app/backend/api_client.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_page_registry.h"
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kestrin::business {

class BusinessSession;
class DetailPageScaffold;
enum class SalesOrderCollaborationKind;

class BusinessDetailPage : public QWidget
{
    Q_OBJECT

public:
    BusinessDetailPage(BusinessDetailKind kind, qint64 id, QString title, BusinessSession *session, bool wide,
                       QWidget *parent = nullptr);

    BusinessDetailKind kind() const { return m_kind; }
    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    const BusinessDetailData &data() const { return m_data; }
    bool loading() const { return m_loading; }
    const QString &errorText() const { return m_errorText; }
    const QString &selectedTab() const { return m_kind == BusinessDetailKind::project ? m_projectTab : m_orderTab; }
    // A submission runs here, or the space's ledger holds a change of the document (sent from this
    // page or one that has gone): 提交审批 is not offered.
    bool submitting() const;
    // "处理中" / "结果未知，正在核对" while the ledger holds a change of the document, else empty.
    QString heldText() const;
    bool acceptanceUpdating() const { return m_acceptanceUpdating; }

    QCoro::Task<> reload();
    QCoro::Task<> editFromDetail();
    QCoro::Task<> submitForApproval();
    QCoro::Task<> setSalesOrderAccepted(bool accepted);
    QCoro::Task<> openProjectCollaborationKind(QString key, bool startTask = false);
    QCoro::Task<> openSalesOrderCollaborationKind(SalesOrderCollaborationKind kind, bool startTask = false);
    QCoro::Task<> viewMilestoneLog(Json milestone);
    QCoro::Task<> updateMilestoneProgress(Json milestone);

private:
    BusinessPageId editFormPage() const;
    void render();
    void renderWide();
    void renderCompact();
    QWidget *flowBoard(bool wideBoard);
    QWidget *collaborationPanel();
    QWidget *basicInformation(bool grid);
    QWidget *productLines();
    void setTab(const QString &key);
    void showFailure(const std::exception_ptr &error, const QString &otherText);
    // The ledger changed: the page shows it; a change answered meanwhile reloads the record.
    void followChanges();

    BusinessDetailKind m_kind;
    qint64 m_id;
    QString m_title;
    BusinessSession *m_session;
    bool m_wide;
    backend::ApiClientPtr m_client;
    BusinessDetailData m_data;
    bool m_loading = false;
    QString m_errorText;
    QString m_orderTab = QStringLiteral("receivable");
    QString m_projectTab = QStringLiteral("acceptance");
    bool m_projectSubmitting = false;
    bool m_orderSubmitting = false;
    bool m_acceptanceUpdating = false;
    HeldKeyWatch m_heldWatch;
    int m_loadSerial = 0;
    QVBoxLayout *m_column;
    DetailPageScaffold *m_scaffold = nullptr;
    QPointer<QWidget> m_compact;
    QList<QPointer<QWidget>> m_wideViews;
};

}  // namespace kestrin::business
