// The one road of the inventory screens to the backend: every request of the home, the lists, the
// stock query, the reports and the two forms, with their paths and queries. Each call keeps its
// own reference to the client, so a screen may drop the repository while a request runs.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_values.h"
#include "app/business/shared/held_write_check.h"

#include <QCoroTask>
#include <QPointer>

namespace kestrin::business {

// What an audit and a delete of a bill or return are, in the ledger: a list read shows each otherwise.
inline const QString kInventoryAuditChange = QStringLiteral("inventory-audit");
inline const QString kInventoryDeleteChange = QStringLiteral("inventory-delete");

struct InventoryListFilters
{
    QString keyword;
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    std::optional<int> status;  // 1 draft, 2 audited
};
// current, size "50", keyword, startDate, endDate, status (blank ones are left out by the client).
backend::QueryMap inventoryListQuery(const InventoryListFilters &filters);

struct StockQueryFilters
{
    QString keyword;
    QString groupBy = QStringLiteral("warehouse");
    std::optional<QDate> asOfDate;
    std::optional<QString> warehouseId;
    std::optional<QString> categoryId;
};
// current, size, keyword, groupBy, warehouseId, categoryId, asOf (only for a day other than today).
backend::QueryMap stockQuery(const StockQueryFilters &filters);

struct ReportFilters
{
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    std::optional<QString> partnerId;
    std::optional<QString> productId;
    std::optional<QString> warehouseId;
    std::optional<QString> bizType;
};
backend::QueryMap reportQuery(const ReportFilters &filters);

// The replies of requests sent together (in their order), or the user text of the first failure.
struct InventoryReplies
{
    std::vector<Json> replies;
    std::optional<QString> failure;
};
// Waits for all the requests (already running); never fails.
QCoro::Task<InventoryReplies> fetchTogether(std::vector<QCoro::Task<Json>> requests);

// The keys of the inventory documents in the space's ledger (see business_change_keys.h).
QString inventoryBillKind(InventoryDocumentKind kind);    // "inventory-sale-bill"
QString inventoryReturnKind(InventoryReturnKind kind);    // "inventory-sale-return"
// Where a bill or return is read back to decide a write whose answer was lost.
StoredDocumentReads inventoryBillReads(InventoryDocumentKind kind);
StoredDocumentReads inventoryReturnReads(InventoryReturnKind kind);

class InventoryRepository
{
public:
    explicit InventoryRepository(backend::ApiClientPtr client) : m_client(std::move(client)) {}
    const backend::ApiClientPtr &client() const { return m_client; }

    QCoro::Task<Json> dashboardSummary() const;
    QCoro::Task<Json> pendingDocuments() const;

    QCoro::Task<Json> billPage(InventoryDocumentKind kind, InventoryListFilters filters) const;
    QCoro::Task<Json> returnPage(InventoryReturnKind kind, InventoryListFilters filters) const;
    // The changes name the page waiting for them (owner); each is held under the document's key.
    QCoro::Task<Json> deleteBill(InventoryDocumentKind kind, qint64 id, QPointer<const QObject> owner) const;
    QCoro::Task<Json> auditBill(InventoryDocumentKind kind, qint64 id, QPointer<const QObject> owner) const;
    QCoro::Task<Json> deleteReturn(InventoryReturnKind kind, qint64 id, QPointer<const QObject> owner) const;
    QCoro::Task<Json> auditReturn(InventoryReturnKind kind, qint64 id, QPointer<const QObject> owner) const;
    // A GET of a path with a query (detail and breakdown dialogs, single records).
    QCoro::Task<Json> get(QString path, backend::QueryMap query = {}) const;

    QCoro::Task<Json> partners(bool saleSide) const;
    QCoro::Task<Json> warehouses() const;
    QCoro::Task<Json> categories() const;
    QCoro::Task<Json> products() const;

    QCoro::Task<Json> stockSummary(StockQueryFilters filters) const;
    QCoro::Task<Json> stockRows(StockQueryFilters filters) const;
    QCoro::Task<Json> report(InventoryReportKind kind, ReportFilters filters) const;

    QCoro::Task<Json> salesOrder(qint64 id) const;
    // POST for a new bill, PUT when editing (the id travels in the body). key: the bill's, or for a
    // new one the create key of its form.
    QCoro::Task<Json> saveBill(InventoryDocumentKind kind, Json body, bool editing, QString key,
                               QPointer<const QObject> owner) const;
    QCoro::Task<Json> bindSaleToSalesOrder(qint64 salesOrderId, Json body, QPointer<const QObject> owner) const;

    // Audited bills of the kind, page 1 of 100.
    QCoro::Task<Json> returnSourceBills(InventoryReturnKind kind) const;
    QCoro::Task<Json> availableQuantities(InventoryReturnKind kind, QString sourceBillId,
                                          std::optional<qint64> editedReturnId) const;
    QCoro::Task<Json> saveReturn(InventoryReturnKind kind, Json body, bool editing, QString key,
                                 QPointer<const QObject> owner) const;

private:
    backend::ApiClientPtr m_client;
};

}  // namespace kestrin::business
