/*
 * Turns the dashboard summary into metric cards and loads that summary together with the pending
 * documents. A load raises the serial, announces the loading state, awaits both replies and writes
 * them in one step, with changed() telling listeners when to read again. When loads overlap, the
 * older one ends without writing.
 */
#include "app/business/inventory/inventory_home_state.h"

#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/business/inventory/inventory_repository.h"
#include "app/business/shared/business_values.h"

#include <QPointer>

namespace kestrin::business {

// Counts print as whole numbers, amounts with two decimals. The cards that carry sub figures leave
// their main value empty.
QList<InventoryMetricCard> inventoryHomeMetricCards(const Json &summary)
{
    auto count = [&](const char *key) { return QString::number(toIntOrZero(backend::jsonAt(summary, key))); };
    auto amount = [&](const char *key) { return formatTwoDecimals(inventoryNumber(backend::jsonAt(summary, key))); };
    const StockShares shares = stockShares(toIntOrZero(backend::jsonAt(summary, "normalStockCount")),
                                           toIntOrZero(backend::jsonAt(summary, "abnormalStockCount")));
    const QColor amber(0xF5, 0x9E, 0x0B);
    return {
        {QStringLiteral("库存商品数量"), count("stockProductCount"), {}, QColor(0x25, 0x63, 0xEB), {}},
        {QStringLiteral("库存总金额"), amount("stockTotalAmount"), {}, QColor(0x16, 0xA3, 0x4A), {}},
        {QStringLiteral("库存状态"), {}, {}, QColor(0x25, 0x63, 0xEB),
         {{QStringLiteral("正常库存"), QString::number(shares.normal) + QLatin1Char('%'), QColor(0x16, 0xA3, 0x4A)},
          {QStringLiteral("异常库存"), QString::number(shares.abnormal) + QLatin1Char('%'), amber}}},
        {QStringLiteral("库存风险"), {}, {}, amber,
         {{QStringLiteral("低于安全库存"), count("lowStockCount"), amber},
          {QStringLiteral("超储商品"), count("overStockCount"), amber}}},
        {QStringLiteral("本月采购"), amount("monthPurchaseAmount"),
         QStringLiteral("采购单 ") + count("monthPurchaseCount") + QStringLiteral(" 张"), QColor(0xEA, 0x58, 0x0C), {}},
        {QStringLiteral("本月销售"), amount("monthSaleAmount"),
         QStringLiteral("销售单 ") + count("monthSaleCount") + QStringLiteral(" 张"), QColor(0xE1, 0x1D, 0x48), {}},
        {QStringLiteral("应收账款"), amount("receivableAmount"), {}, QColor(0x7C, 0x3A, 0xED), {}},
        {QStringLiteral("应付账款"), amount("payableAmount"), {}, QColor(71, 84, 103), {}},
    };
}

QCoro::Task<> InventoryHomeState::loadInventorySummary()
{
    const int serial = ++m_serial;
    QPointer<InventoryHomeState> self = this;
    // The serial is already raised, so a load still waiting on an earlier client gets dropped.
    // That load will no longer clear m_loading, which is why this branch does.
    if (!m_client) {
        m_loading = false;
        m_summary = Json::object();
        m_pendingRows.clear();
        m_errorText = kInventoryHomeNoBackendText;
        Q_EMIT changed();
        co_return;
    }
    const InventoryRepository repository(m_client);
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.dashboardSummary());
    requests.push_back(repository.pendingDocuments());
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    // self is tested first, as the object may be gone after the wait. A superseded load leaves
    // m_loading alone because the newer load still relies on it.
    if (!self || self->m_serial != serial)
        co_return;
    m_loading = false;
    // One failed request empties both parts, so figures are not shown beside rows of another load.
    if (result.failure) {
        m_summary = Json::object();
        m_pendingRows.clear();
        m_errorText = result.failure;
    } else {
        // Replies follow the order of the pushes above: summary first, then pending documents.
        m_summary = unwrapDataMap(result.replies[0]);
        m_pendingRows = readRecordsFromResponse(result.replies[1]);
    }
    Q_EMIT changed();
}

}  // namespace kestrin::business
