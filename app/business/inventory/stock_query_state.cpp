/*
 * Fetches the stock query's data in pairs of requests and announces the start and the outcome
 * through changed(). An option load fetches warehouses and categories and then runs the stock load
 * itself, so m_loading stays true across both. Two counters tell a resumed coroutine whether a
 * newer load has taken over, and a QPointer tells it whether the object still exists.
 */
#include "app/business/inventory/stock_query_state.h"

#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/ui/format/clock.h"

#include <QPointer>

namespace kestrin::business {

StockQueryState::StockQueryState(QObject *parent) : QObject(parent)
{
    m_filters.asOfDate = ui::currentDateTime().date();
}

void StockQueryState::resetFilters()
{
    // This replaces the date as well, so today is set after it. Nothing is emitted or loaded here;
    // that is left to the caller.
    m_filters = {};
    m_filters.asOfDate = ui::currentDateTime().date();
}

QCoro::Task<> StockQueryState::loadInventoryFilterOptions()
{
    const int serial = ++m_optionSerial;
    ++m_serial;  // a data load still running writes nothing
    QPointer<StockQueryState> self = this;
    if (!m_client) {
        m_errorText = kStockNoBackendText;
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    const InventoryRepository repository(m_client);
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.warehouses());
    requests.push_back(repository.categories());
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    const std::vector<Json> &replies = result.replies;
    // self is tested first, because the serial lives in the object that may be gone.
    if (!self || self->m_optionSerial != serial)
        co_return;
    if (failure) {
        m_loading = false;
        m_errorText = failure;
        Q_EMIT changed();
        co_return;
    }
    // Replies are read by position, so these indexes must follow the push order above.
    m_warehouses = inventoryOptionsOf(readDataList(replies[0]), inventoryOptionFromJson);
    m_categories = inventoryOptionsOf(readDataList(replies[1]), inventoryOptionFromJson);
    co_await loadInventoryStocks();
}

QCoro::Task<> StockQueryState::loadInventoryStocks()
{
    if (!m_client)
        co_return;
    const int serial = ++m_serial;
    QPointer<StockQueryState> self = this;
    const InventoryRepository repository(m_client);
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.stockSummary(m_filters));
    requests.push_back(repository.stockRows(m_filters));
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    const std::vector<Json> &replies = result.replies;
    if (!self || self->m_serial != serial)
        co_return;
    m_loading = false;
    if (failure) {
        m_errorText = failure;
        // Rows of an earlier load would not match the filters just asked for.
        m_rows.clear();
    } else {
        m_summary = unwrapDataMap(replies[0]);
        m_rows = readRecordsFromResponse(replies[1]);
    }
    Q_EMIT changed();
}

}  // namespace kestrin::business
