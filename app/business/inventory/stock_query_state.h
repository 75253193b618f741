// The data of the stock query: filters, warehouse and category options, the summary and rows of
// the latest stock load. Loads carry a serial; only the latest started one writes.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_repository.h"

#include <QObject>

namespace kestrin::business {

inline const QString kStockNoBackendText = QStringLiteral("当前未配置可用接口地址，无法读取库存数据。");

class StockQueryState : public QObject {
    Q_OBJECT
public:
    explicit StockQueryState(QObject *parent = nullptr);

    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    StockQueryFilters &filters() { return m_filters; }
    // Back to "warehouse", today, all warehouses and categories, no keyword.
    void resetFilters();
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const Json &summary() const { return m_summary; }
    const QList<Json> &rows() const { return m_rows; }
    const QList<InventoryOption> &warehouseOptions() const { return m_warehouses; }
    const QList<InventoryOption> &categoryOptions() const { return m_categories; }

    // The option lists, then the stocks.
    QCoro::Task<> loadInventoryFilterOptions();
    QCoro::Task<> loadInventoryStocks();

Q_SIGNALS:
    void changed();

private:
    backend::ApiClientPtr m_client;
    StockQueryFilters m_filters;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    Json m_summary = Json::object();
    QList<Json> m_rows;
    QList<InventoryOption> m_warehouses;
    QList<InventoryOption> m_categories;
    int m_serial = 0;        // data loads
    int m_optionSerial = 0;  // option loads
};

}  // namespace kestrin::business
