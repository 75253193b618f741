// 库存报表: three tabs (采购统计, 销售统计, 库存流水), each a report view of its own with its
// period, counterparty or warehouse and business type, product, and the first 50 rows.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_repository.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace kestrin::business {

class BusinessSession;
class CompactTabStrip;
class InventoryDateField;
class InventoryDataTable;
class InventoryFilterBar;
class InventorySectionCard;

inline const QString kReportNoBackendText = QStringLiteral("当前未配置可用接口地址，无法读取报表数据。");

// The report state of one tab. Loads carry a serial; only the latest started one writes.
class InventoryReportState : public QObject {
    Q_OBJECT
public:
    explicit InventoryReportState(InventoryReportKind kind, QObject *parent = nullptr);

    InventoryReportKind kind() const { return m_kind; }
    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    ReportFilters &filters() { return m_filters; }
    // The period of the current month (first day 00:00 to now), no other choice.
    void resetFilters();
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QList<Json> &rows() const { return m_rows; }
    const QList<InventoryOption> &partnerOptions() const { return m_partners; }
    const QList<InventoryOption> &productOptions() const { return m_products; }
    const QList<InventoryOption> &warehouseOptions() const { return m_warehouses; }

    QCoro::Task<> loadInventoryReportOptions();
    QCoro::Task<> loadInventoryReport();

Q_SIGNALS:
    void changed();

private:
    InventoryReportKind m_kind;
    backend::ApiClientPtr m_client;
    ReportFilters m_filters;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    QList<Json> m_rows;
    QList<InventoryOption> m_partners;
    QList<InventoryOption> m_products;
    QList<InventoryOption> m_warehouses;
    int m_serial = 0;        // data loads
    int m_optionSerial = 0;  // option loads
};

class InventoryReportView : public QWidget {
    Q_OBJECT
public:
    InventoryReportView(InventoryReportKind kind, BusinessSession *session, QWidget *parent = nullptr);
    InventoryReportState &state() { return m_state; }
    InventoryDataTable *table() const { return m_table; }

private:
    void render();

    BusinessSession *m_session;
    InventoryReportState m_state;
    InventoryFilterBar *m_filters;
    InventoryDateField *m_start;
    InventoryDateField *m_end;
    QComboBox *m_partner = nullptr;
    QComboBox *m_warehouse = nullptr;
    QComboBox *m_bizType = nullptr;
    QComboBox *m_product;
    InventorySectionCard *m_card;
    QPushButton *m_refresh;
    InventoryDataTable *m_table;
    int m_optionsShown = -1;
};

class InventoryReportPage : public QWidget {
    Q_OBJECT
public:
    explicit InventoryReportPage(BusinessSession *session, QWidget *parent = nullptr);
    int selectedTab() const { return m_selected; }
    InventoryReportView *view() const { return m_view; }
    void selectTab(int index);

private:
    BusinessSession *m_session;
    CompactTabStrip *m_tabs;
    QWidget *m_host;
    InventoryReportView *m_view = nullptr;
    int m_selected = -1;
};

}  // namespace kestrin::business
