// The data of the inventory home: the dashboard summary and the first pending documents, loaded
// together. Loads carry a serial: only the latest started load writes.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/inventory/inventory_values.h"

#include <QObject>

#include <optional>

namespace kestrin::business {

inline const QString kInventoryHomeNoBackendText = QStringLiteral("当前未配置可用接口地址，存货模块无法读取真实数据。");

// The eight overview cards of a summary (missing fields show 0 or 0.00).
QList<InventoryMetricCard> inventoryHomeMetricCards(const Json &summary);

class InventoryHomeState : public QObject {
    Q_OBJECT
public:
    explicit InventoryHomeState(QObject *parent = nullptr) : QObject(parent) {}

    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const Json &summary() const { return m_summary; }
    const QList<Json> &pendingRows() const { return m_pendingRows; }

    // Never fails; completes once the result is written or dropped.
    QCoro::Task<> loadInventorySummary();

Q_SIGNALS:
    void changed();

private:
    backend::ApiClientPtr m_client;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    Json m_summary = Json::object();
    QList<Json> m_pendingRows;
    int m_serial = 0;
};

}  // namespace kestrin::business
