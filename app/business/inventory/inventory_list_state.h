// The state of a bill or return list: filters, rows and total of the latest load, the row whose
// delete or audit runs. Every load carries a serial; only the latest started one writes.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_repository.h"

#include <QObject>

namespace kestrin::business {

// Which of the four lists: bills or returns, sale or purchase side.
struct InventoryListKind
{
    bool returns = false;
    bool sale = false;

    InventoryDocumentKind documentKind() const { return sale ? InventoryDocumentKind::sale : InventoryDocumentKind::purchase; }
    InventoryReturnKind returnKind() const { return sale ? InventoryReturnKind::sale : InventoryReturnKind::purchase; }
    // "销售出库" / "采购入库" / "销售退货" / "采购退货"
    QString kindWord() const;
    QString newLabel() const;
    QString noBackendText() const;
    QString detailTitle() const;
    QString auditSentence() const;
    QString partnerLabel() const { return sale ? QStringLiteral("客户") : QStringLiteral("供应商"); }
    QString detailPath(qint64 id) const;
    // The kind its documents are held under in the space's ledger ("inventory-sale-bill").
    QString changeKind() const;
};

class InventoryListState : public QObject {
    Q_OBJECT
public:
    explicit InventoryListState(InventoryListKind kind, QObject *parent = nullptr) : QObject(parent), m_kind(kind) {}

    const InventoryListKind &kind() const { return m_kind; }
    // The client's space's ledger holds the rows' changes: the list follows it.
    void setApiClient(backend::ApiClientPtr client);
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    InventoryListFilters &filters() { return m_filters; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QList<Json> &rows() const { return m_rows; }
    qint64 total() const { return m_total; }
    std::optional<qint64> busyRowId() const { return m_busyRowId; }
    void setBusyRowId(std::optional<qint64> id);
    // "处理中" / "结果未知，正在核对" while the ledger holds a change of the row, else empty.
    QString heldText(qint64 id) const;

    // Loads with the current filters; never fails.
    QCoro::Task<> load();
    // Deletes or audits the record; the error of a failure.
    QCoro::Task<> runRowAction(qint64 id, bool audit);

Q_SIGNALS:
    void changed();

private:
    InventoryListKind m_kind;
    backend::ApiClientPtr m_client;
    InventoryListFilters m_filters;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    QList<Json> m_rows;
    qint64 m_total = 0;
    std::optional<qint64> m_busyRowId;
    int m_serial = 0;
    QMetaObject::Connection m_followedChanges;
};

}  // namespace kestrin::business
