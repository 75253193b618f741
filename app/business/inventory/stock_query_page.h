// 库存查询: filters (grouping, as-of day, warehouse, category, keyword), four figures and the first
// 50 stock rows with their level; a row opens its breakdown.
#pragma once

#include "app/business/inventory/stock_query_state.h"

#include <QCoroTask>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestrin::business {

class BusinessSession;
class InventoryDateField;
class InventoryDataTable;
class InventoryFilterBar;
class InventoryMetricGrid;
class InventoryPageFrame;
class InventorySectionCard;

struct InventoryTableRow;

// The table rows of stock records: texts, computed amount, level tag and 查看 (running open).
QList<InventoryTableRow> stockTableRows(const QList<Json> &records, bool byProduct,
                                        const std::function<void(const Json &)> &open);

class InventoryStockQueryPage : public QWidget {
    Q_OBJECT
public:
    explicit InventoryStockQueryPage(BusinessSession *session, QWidget *parent = nullptr);

    StockQueryState &state() { return m_state; }
    InventoryDataTable *table() const { return m_table; }
    QCoro::Task<> openStockBreakdown(Json row);

private:
    void render();
    void search();
    QCoro::Task<> pickAsOfDate();

    BusinessSession *m_session;
    StockQueryState m_state;
    InventoryPageFrame *m_frame;
    InventoryFilterBar *m_filters;
    QComboBox *m_group;
    InventoryDateField *m_asOf;
    QComboBox *m_warehouse;
    QComboBox *m_category;
    QLineEdit *m_keyword;
    InventoryMetricGrid *m_metrics;
    InventorySectionCard *m_card;
    QPushButton *m_refresh;
    InventoryDataTable *m_table;
    int m_optionsShown = -1;
};

}  // namespace kestrin::business
