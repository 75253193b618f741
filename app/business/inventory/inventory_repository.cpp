/*
 * Turns the calls of the inventory screens into requests: filters become query maps, kinds and ids
 * become paths, and the reply comes back as Json for the caller to read. Reads go through
 * invRepoGet, writes through invRepoPost or invRepoPut with a ChangeRequest that carries a key, a
 * label and the waiting owner. The repository methods are plain functions that hand back the task
 * of one of these helpers, so a running request lives on the helper's own copies. fetchTogether
 * joins several such tasks into one result.
 */
#include "app/business/inventory/inventory_repository.h"

#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/business/shared/business_change_keys.h"
#include "app/backend/when_all.h"
#include "app/ui/format/date_format.h"

namespace kestrin::business {

namespace {

const QString kInvRepoRoot = QStringLiteral("/financial/inventory/");

std::optional<QString> invRepoDate(const std::optional<QDate> &date)
{
    return date ? std::optional<QString>(ui::formatDateYmd(*date)) : std::nullopt;
}

// The parameters are values because a coroutine keeps them in its frame: callers pass temporaries
// and the member m_client, and references to those could dangle once the request suspends. The
// client is dereferenced at once, so it must not be null.
QCoro::Task<Json> invRepoGet(backend::ApiClientPtr client, QString path, backend::QueryMap query)
{
    co_return co_await backend::getJson(*client, path, std::move(query));
}

QCoro::Task<Json> invRepoPost(backend::ApiClientPtr client, backend::ChangeRequest change, QString path,
                              std::optional<Json> body)
{
    co_return co_await backend::postChange(*client, std::move(change), path, {}, std::move(body));
}

QCoro::Task<Json> invRepoPut(backend::ApiClientPtr client, backend::ChangeRequest change, QString path, Json body)
{
    co_return co_await backend::putChange(*client, std::move(change), path, std::move(body));
}

QString invBillText(InventoryDocumentKind kind)
{
    return kind == InventoryDocumentKind::sale ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单");
}

QString invReturnText(InventoryReturnKind kind)
{
    return kind == InventoryReturnKind::sale ? QStringLiteral("销售退货单") : QStringLiteral("采购退货单");
}

}  // namespace

// The tasks are moved into this frame, which keeps them alive until whenAll is done. An exception
// ends here as text in failure and replies then stays empty, so a caller has to look at failure
// before it indexes replies.
QCoro::Task<InventoryReplies> fetchTogether(std::vector<QCoro::Task<Json>> requests)
{
    InventoryReplies result;
    try {
        result.replies = co_await backend::whenAll(std::move(requests));
    } catch (...) {
        result.failure = backend::userErrorText(std::current_exception());
    }
    co_return result;
}

// Asks for the first page of 50 whatever the filters are. Keyword " A1 " with status 2 gives
// keyword=A1 and status=2, while unset dates stay empty optionals.
backend::QueryMap inventoryListQuery(const InventoryListFilters &filters)
{
    return {{QStringLiteral("current"), QStringLiteral("1")},
            {QStringLiteral("size"), QStringLiteral("50")},
            {QStringLiteral("keyword"), filters.keyword.trimmed()},
            {QStringLiteral("startDate"), invRepoDate(filters.startDate)},
            {QStringLiteral("endDate"), invRepoDate(filters.endDate)},
            {QStringLiteral("status"),
             filters.status ? std::optional<QString>(QString::number(*filters.status)) : std::nullopt}};
}

backend::QueryMap stockQuery(const StockQueryFilters &filters)
{
    std::optional<QString> asOf;
    // The dereference below needs isStockDateToday to be true for an unset date as well. For
    // another day asOf carries the result of stockAsOfMillis as decimal text.
    if (!isStockDateToday(filters.asOfDate))
        asOf = QString::number(stockAsOfMillis(*filters.asOfDate));
    return {{QStringLiteral("current"), QStringLiteral("1")},
            {QStringLiteral("size"), QStringLiteral("50")},
            {QStringLiteral("keyword"), filters.keyword.trimmed()},
            {QStringLiteral("groupBy"), filters.groupBy},
            {QStringLiteral("warehouseId"), filters.warehouseId},
            {QStringLiteral("categoryId"), filters.categoryId},
            {QStringLiteral("asOf"), asOf}};
}

// One map serves the different report kinds; the kind only picks the path in report(). A filter
// that is unset stays an empty optional here.
backend::QueryMap reportQuery(const ReportFilters &filters)
{
    return {{QStringLiteral("current"), QStringLiteral("1")},
            {QStringLiteral("size"), QStringLiteral("50")},
            {QStringLiteral("startDate"), invRepoDate(filters.startDate)},
            {QStringLiteral("endDate"), invRepoDate(filters.endDate)},
            {QStringLiteral("partnerId"), filters.partnerId},
            {QStringLiteral("productId"), filters.productId},
            {QStringLiteral("warehouseId"), filters.warehouseId},
            {QStringLiteral("bizType"), filters.bizType}};
}

QCoro::Task<Json> InventoryRepository::dashboardSummary() const
{
    return invRepoGet(m_client, kInvRepoRoot + QStringLiteral("dashboard/summary"), {});
}

QCoro::Task<Json> InventoryRepository::pendingDocuments() const
{
    return invRepoGet(m_client, kInvRepoRoot + QStringLiteral("dashboard/todo/page"),
                   {{QStringLiteral("current"), QStringLiteral("1")}, {QStringLiteral("size"), QStringLiteral("4")}});
}

QCoro::Task<Json> InventoryRepository::billPage(InventoryDocumentKind kind, InventoryListFilters filters) const
{
    return invRepoGet(m_client, inventoryBillPagePath(kind), inventoryListQuery(filters));
}

QCoro::Task<Json> InventoryRepository::returnPage(InventoryReturnKind kind, InventoryListFilters filters) const
{
    return invRepoGet(m_client, inventoryReturnPagePath(kind), inventoryListQuery(filters));
}

QString inventoryBillKind(InventoryDocumentKind kind)
{
    return kind == InventoryDocumentKind::sale ? QStringLiteral("inventory-sale-bill") : QStringLiteral("inventory-purchase-bill");
}

QString inventoryReturnKind(InventoryReturnKind kind)
{
    return kind == InventoryReturnKind::sale ? QStringLiteral("inventory-sale-return")
                                             : QStringLiteral("inventory-purchase-return");
}

// Pairs the list path with a function from an id to the path of one record. The kind is captured
// by value, because the function can be called after this call has returned.
StoredDocumentReads inventoryBillReads(InventoryDocumentKind kind)
{
    return {{inventoryBillPagePath(kind)}, [kind](qint64 id) { return inventoryBillPath(kind, id); }};
}

StoredDocumentReads inventoryReturnReads(InventoryReturnKind kind)
{
    return {{inventoryReturnPagePath(kind)}, [kind](qint64 id) { return inventoryReturnPath(kind, id); }};
}

// Builds the key from the document kind and the id, as auditBill does, so a delete and an audit of
// one bill meet under one key and change.kind tells them apart. Sale bill 7 and purchase bill 7
// differ in the kind part.
QCoro::Task<Json> InventoryRepository::deleteBill(InventoryDocumentKind kind, qint64 id, QPointer<const QObject> owner) const
{
    backend::ChangeRequest change{{businessChangeKey(inventoryBillKind(kind), id)}, QStringLiteral("删除") + invBillText(kind), owner};
    change.kind = kInventoryDeleteChange;
    return invRepoPost(m_client, std::move(change), inventoryBillDeletePath(kind, id), std::nullopt);
}

QCoro::Task<Json> InventoryRepository::auditBill(InventoryDocumentKind kind, qint64 id, QPointer<const QObject> owner) const
{
    backend::ChangeRequest change{{businessChangeKey(inventoryBillKind(kind), id)}, QStringLiteral("审核") + invBillText(kind), owner};
    change.kind = kInventoryAuditChange;
    return invRepoPost(m_client, std::move(change), inventoryBillAuditPath(kind, id), std::nullopt);
}

// Works as deleteBill does, with the kind of the return in the key. The return form saves an
// edited return under the same key, so both changes count for one document.
QCoro::Task<Json> InventoryRepository::deleteReturn(InventoryReturnKind kind, qint64 id, QPointer<const QObject> owner) const
{
    backend::ChangeRequest change{{businessChangeKey(inventoryReturnKind(kind), id)}, QStringLiteral("删除") + invReturnText(kind), owner};
    change.kind = kInventoryDeleteChange;
    return invRepoPost(m_client, std::move(change), inventoryReturnDeletePath(kind, id), std::nullopt);
}

QCoro::Task<Json> InventoryRepository::auditReturn(InventoryReturnKind kind, qint64 id, QPointer<const QObject> owner) const
{
    backend::ChangeRequest change{{businessChangeKey(inventoryReturnKind(kind), id)}, QStringLiteral("审核") + invReturnText(kind), owner};
    change.kind = kInventoryAuditChange;
    return invRepoPost(m_client, std::move(change), inventoryReturnAuditPath(kind, id), std::nullopt);
}

QCoro::Task<Json> InventoryRepository::get(QString path, backend::QueryMap query) const
{
    return invRepoGet(m_client, std::move(path), std::move(query));
}

QCoro::Task<Json> InventoryRepository::partners(bool saleSide) const
{
    return invRepoGet(m_client, kInvRepoRoot + QStringLiteral("partners/array"),
                   {{QStringLiteral("type"), inventoryPartnerType(saleSide)}});
}

QCoro::Task<Json> InventoryRepository::warehouses() const
{
    return invRepoGet(m_client, kInvRepoRoot + QStringLiteral("warehouses/list"), {});
}

QCoro::Task<Json> InventoryRepository::categories() const
{
    return invRepoGet(m_client, kInvRepoRoot + QStringLiteral("categories/list"), {});
}

QCoro::Task<Json> InventoryRepository::products() const
{
    return invRepoGet(m_client, kInvRepoRoot + QStringLiteral("products/array"), {});
}

QCoro::Task<Json> InventoryRepository::stockSummary(StockQueryFilters filters) const
{
    // The same test decides asOf in stockQuery, and the two have to agree: another day reads
    // stocks/balance/summary with asOf, a day counted as today reads stocks/summary without it.
    // stockRows follows the same rule, so summary and rows match for equal filters.
    const bool dated = !isStockDateToday(filters.asOfDate);
    return invRepoGet(m_client, kInvRepoRoot + (dated ? QStringLiteral("stocks/balance/summary") : QStringLiteral("stocks/summary")),
                   stockQuery(filters));
}

QCoro::Task<Json> InventoryRepository::stockRows(StockQueryFilters filters) const
{
    const bool dated = !isStockDateToday(filters.asOfDate);
    return invRepoGet(m_client, kInvRepoRoot + (dated ? QStringLiteral("stocks/balance/page") : QStringLiteral("stocks/page")),
                   stockQuery(filters));
}

QCoro::Task<Json> InventoryRepository::report(InventoryReportKind kind, ReportFilters filters) const
{
    return invRepoGet(m_client, inventoryReportPath(kind), reportQuery(filters));
}

QCoro::Task<Json> InventoryRepository::salesOrder(qint64 id) const
{
    return invRepoGet(m_client, QStringLiteral("/biz/sales-order/") + QString::number(id), {});
}

// Both ways go to the same collection path, and editing decides between PUT and POST. The caller
// supplies the key because a new bill has no id to build one from.
QCoro::Task<Json> InventoryRepository::saveBill(InventoryDocumentKind kind, Json body, bool editing, QString key,
                                                QPointer<const QObject> owner) const
{
    backend::ChangeRequest change{{std::move(key)}, QStringLiteral("保存") + invBillText(kind), owner};
    if (editing)
        return invRepoPut(m_client, std::move(change), inventoryBillCollectionPath(kind), std::move(body));
    // Set for a new bill only: it has no id under which it could be read back, so the change names
    // the list where it would turn up.
    change.listedIn = listOfReads(inventoryBillReads(kind));
    return invRepoPost(m_client, std::move(change), inventoryBillCollectionPath(kind), std::move(body));
}

// Keys the change by the sales order whose path is posted to, so it does not share a key with the
// save of the bill.
QCoro::Task<Json> InventoryRepository::bindSaleToSalesOrder(qint64 salesOrderId, Json body, QPointer<const QObject> owner) const
{
    return invRepoPost(m_client,
                       {{businessChangeKey(u"sales-order", salesOrderId)}, QStringLiteral("关联销售协同"), owner},
                       QStringLiteral("/biz/sales-order/%1/bind-sale").arg(salesOrderId), std::move(body));
}

QCoro::Task<Json> InventoryRepository::returnSourceBills(InventoryReturnKind kind) const
{
    // A return comes from a bill of its own side, so a sale return lists sale bills. Status 2
    // keeps drafts out of the choice.
    const auto billKind = kind == InventoryReturnKind::sale ? InventoryDocumentKind::sale : InventoryDocumentKind::purchase;
    return invRepoGet(m_client, inventoryBillPagePath(billKind),
                   {{QStringLiteral("current"), QStringLiteral("1")},
                    {QStringLiteral("size"), QStringLiteral("100")},
                    {QStringLiteral("status"), QStringLiteral("2")}});
}

QCoro::Task<Json> InventoryRepository::availableQuantities(InventoryReturnKind kind, QString sourceBillId,
                                                           std::optional<qint64> editedReturnId) const
{
    const bool sale = kind == InventoryReturnKind::sale;
    backend::QueryMap query{{sale ? QStringLiteral("sourceSaleId") : QStringLiteral("sourcePurchaseId"), sourceBillId}};
    // An edited return sends its own id too, so that the quantity it already took can be left out
    // of the count. Editing sale return 7 of bill 12 sends sourceSaleId=12 and
    // excludeSaleReturnId=7; a new return sends sourceSaleId=12 alone.
    if (editedReturnId)
        query.push_back({sale ? QStringLiteral("excludeSaleReturnId") : QStringLiteral("excludePurchaseReturnId"),
                         QString::number(*editedReturnId)});
    return invRepoGet(m_client, inventoryReturnCollectionPath(kind) + QStringLiteral("/available-qty"), std::move(query));
}

// Splits into PUT and POST as saveBill does. The return form passes the key it made when it was
// built, so a second try of that form runs under the same key.
QCoro::Task<Json> InventoryRepository::saveReturn(InventoryReturnKind kind, Json body, bool editing, QString key,
                                                  QPointer<const QObject> owner) const
{
    backend::ChangeRequest change{{std::move(key)}, QStringLiteral("保存") + invReturnText(kind), owner};
    if (editing)
        return invRepoPut(m_client, std::move(change), inventoryReturnCollectionPath(kind), std::move(body));
    change.listedIn = listOfReads(inventoryReturnReads(kind));
    return invRepoPost(m_client, std::move(change), inventoryReturnCollectionPath(kind), std::move(body));
}

}  // namespace kestrin::business
