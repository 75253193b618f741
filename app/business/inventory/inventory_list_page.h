// The bill and return lists (采购入库, 销售出库, 采购退货, 销售退货): filters, the first 50 records
// with their actions by status, detail dialog, forms for new and edited records.
#pragma once

#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_list_state.h"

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
class InventoryPageFrame;
class InventorySectionCard;

class InventoryListPage : public QWidget {
    Q_OBJECT
public:
    InventoryListPage(InventoryListKind kind, BusinessSession *session, QWidget *parent = nullptr);

    InventoryListState &state() { return m_state; }
    InventoryDataTable *table() const { return m_table; }

    QCoro::Task<> openForm(std::optional<qint64> id);
    QCoro::Task<> openDetail(Json row);
    QCoro::Task<> runRowAction(Json row, bool audit);

private:
    void render();
    void search();
    void reset();
    QList<InventoryTableRow> tableRows();

    BusinessSession *m_session;
    InventoryListState m_state;
    InventoryPageFrame *m_frame;
    InventoryFilterBar *m_filters;
    QLineEdit *m_keyword;
    InventoryDateField *m_start;
    InventoryDateField *m_end;
    QComboBox *m_status;
    InventorySectionCard *m_card;
    QPushButton *m_refresh;
    InventoryDataTable *m_table;
};

}  // namespace kestrin::business
